/*
 * Paints a conversation's lines itself through LineRowPainter inside one scroll area, with no
 * widget per line. Row heights live in m_column: rows start with estimates and are measured only
 * as they near the view. An anchor row holds the scroll position, so measuring doesn't make the
 * content jump. Row 0 may be a hint row ahead of the segments, which is why row and segment
 * numbers are converted through hintRows. Mouse, keyboard and accessibility all resolve to a row
 * and a control and hand the action to LineActions. rowsChanged tells the accessible list to
 * resync.
 */
#include "UI/History/LineListView.h"

#include "UI/History/CollectedWords.h"
#include "UI/History/LineListAccessible.h"
#include "UI/History/RevealedLines.h"
#include "UI/Theme/Palette.h"
#include "UI/Widgets/FocusFrame.h"
#include "UI/Widgets/FrameTicker.h"
#include "UI/Widgets/Painters.h"
#include "UI/Widgets/PressKeys.h"
#include "UI/Widgets/Transition.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

using Hit = LineRowPainter::Hit;
using Target = LineRowPainter::Target;

namespace {

// Rows measured beyond the visible ones, above and below, so a small scroll finds them ready.
constexpr int marginRows = 4;
// Seconds a revealed translation takes to fade in; translationOpacity and fadeFrame both measure
// against it.
constexpr double revealFade = 0.18;

} // namespace

LineListView::LineListView(LineRowPainter::Look look, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_painter(look)
    , m_column({m_painter.frame().ends, m_painter.frame().gap, m_painter.frame().ends})
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab reaches the lines; the arrows move within them.
    setFocusPolicy(Qt::StrongFocus);
    // Makes sure screen readers get a LineListAccessible for every list view.
    LineListAccessible::install();
    // Tracking moves with no button held lets mouseMoveEvent switch the cursor over controls.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The scroll bar's value is in pixels, the same unit as row tops, so one step moves 20 pixels.
    verticalScrollBar()->setSingleStep(20);
}

void LineListView::setLines(const SegmentList &segments, bool hint)
{
    m_segments = segments;
    m_hint = hint;
    // New lines reset all per-line state: fades, line and character selections, and the current
    // row and control.
    m_fades.clear();
    // Heights start at zero. Setting m_width to -1 below makes layoutVisible replace them with
    // estimates.
    m_column.reset(int(segments.size()) + hintRows(), [](int) { return 0; });
    m_selectFrom = m_selectTo = -1;
    clearCharacters();
    m_current = m_control = -1;
    m_width = -1;
    // The list's top, its margin above the first row included.
    m_column.setAnchor(0, -m_painter.frame().ends);
    layoutVisible();
    viewport()->update();
}

void LineListView::setReplay(Replay replay)
{
    m_actions.setReplay(std::move(replay));
    // The painter draws a replay control only when there is a replay to call. Widths may change,
    // so heights are worked out afresh.
    m_painter.setReplay(m_actions.replays());
    m_width = -1;
    layoutVisible();
}

void LineListView::setReview(CollectedWords *words, RevealedLines *revealed, const QString &recordTitle,
                             Pronounce pronounce)
{
    m_actions.setReview(words, revealed, recordTitle, std::move(pronounce));
    m_painter.setReview(words, revealed);
    if (words) {
        // Collecting a word repaints the list and resyncs the accessible rows, so their checked
        // states can update.
        connect(words, &CollectedWords::changed, viewport(), qOverload<>(&QWidget::update));
        connect(words, &CollectedWords::changed, this, &LineListView::rowsChanged);
    }
    // A reveal changes the height of just one row, so refreshRow measures only that row again.
    if (revealed)
        connect(revealed, &RevealedLines::toggled, this, &LineListView::refreshRow);
    viewport()->update();
}

std::optional<Segment> LineListView::segmentAt(int row) const
{
    // With a hint, row 0 is the hint and segment i sits at row i + 1.
    const int index = row - hintRows();
    if (index < 0 || index >= m_segments.size())
        return std::nullopt;
    return m_segments.at(index);
}

int LineListView::rowOf(const QUuid &id) const
{
    const qsizetype index = m_segments.indexOf(id);
    return index < 0 ? -1 : int(index) + hintRows();
}

qreal LineListView::contentWidth() const
{
    const LineRowPainter::Frame frame = m_painter.frame();
    // The column, capped at the viewport width, minus side padding on both sides, and never below
    // one pixel. For example, a viewport of 500, a column of 640 and a side of 24 give 500 − 48 =
    // 452.
    return std::max(1, std::min(viewport()->width(), frame.column) - 2 * frame.side);
}

qreal LineListView::contentLeft() const
{
    const LineRowPainter::Frame frame = m_painter.frame();
    const int column = std::min(viewport()->width(), frame.column);
    // Whole pixels, so the text is not smeared across two.
    const int left = (viewport()->width() - column) / 2 + frame.side;
    return left;
}

void LineListView::measure(int row)
{
    if (m_column.isMeasured(row))
        return;
    const std::optional<Segment> segment = segmentAt(row);
    // The hint row is measured with a null segment.
    m_column.setMeasured(row, m_painter.height(segment ? &*segment : nullptr, contentWidth()));
}

void LineListView::forgetHeights()
{
    const qreal width = contentWidth();
    // Unmeasured rows get the painter's estimate; a row outside the segments, the hint, gets 20
    // pixels.
    m_column.reset(rowCount(), [this, width](int row) {
        const int index = row - hintRows();
        return index >= 0 && index < m_segments.size() ? m_painter.estimate(m_segments.view(index), width) : 20;
    });
}

void LineListView::layoutVisible()
{
    // A hidden list has no width to measure at yet: it lays out when it shows.
    if (!isVisible())
        return;
    // Every layout past the visibility check emits rowsChanged on the way out, whatever the return
    // path.
    const auto changed = qScopeGuard([this] { emit rowsChanged(); });
    // A new width makes every measured height stale.
    if (m_width != contentWidth()) {
        m_width = contentWidth();
        forgetHeights();
    }
    if (m_column.isEmpty()) {
        updateRange();
        return;
    }
    // Measures change the rows' tops: keep the anchor row where it was and measure again until the
    // screen holds only measured rows.
    for (int pass = 0; pass < 4; ++pass) {
        const qsizetype before = m_column.measuredCount();
        const int anchor = m_column.anchorRow();
        // Measures up to marginRows rows above the anchor too, ready for a small scroll up.
        for (int row = std::max(0, anchor - marginRows); row < anchor; ++row)
            measure(row);
        const qint64 bottom = m_column.anchoredValue() + viewport()->height();
        int row = anchor;
        // Measures down from the anchor until marginRows + 1 rows have started below the screen's
        // bottom, or the rows run out.
        for (int extra = 0; row < rowCount() && extra <= marginRows; ++row) {
            measure(row);
            if (m_column.top(row) > bottom)
                ++extra;
        }
        updateRange();
        // Stops once a pass measures nothing new, after at most four passes, since each pass can
        // shift new rows into view.
        if (m_column.measuredCount() == before)
            break;
    }
}

void LineListView::updateRange()
{
    m_column.applyTo(*verticalScrollBar(), viewport()->height());
}

void LineListView::scrollContentsBy(int, int)
{
    // While the column itself sets the scroll bar, the change is only repainted and is not turned
    // into a new anchor.
    if (m_column.isApplying())
        return viewport()->update();
    m_column.anchorAt(verticalScrollBar()->value());
    layoutVisible();
    viewport()->update();
}

void LineListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutVisible();
}

void LineListView::scrollToRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The first row brings the margin above it along.
    m_column.setAnchor(row, row == 0 ? -m_painter.frame().ends : 0);
    layoutVisible();
    viewport()->update();
}

QRect LineListView::rowRect(int row)
{
    const QRect view = viewport()->rect();
    const qint64 value = verticalScrollBar()->value();
    if (row < 0 || row >= rowCount())
        return {};
    // A row that is partly or wholly off screen is scrolled to the top first, so the returned rect
    // lies on screen.
    if (m_column.top(row) < value || m_column.top(row) + m_column.height(row) > value + view.height())
        scrollToRow(row);
    measure(row);
    return QRectF(contentLeft(), qreal(m_column.top(row) - verticalScrollBar()->value()), contentWidth(),
                  m_column.height(row))
        .toAlignedRect();
}

QRect LineListView::targetRect(int row, Hit target)
{
    const std::optional<Segment> segment = segmentAt(row);
    if (!segment)
        return {};
    const QRect box = rowRect(row);
    return m_painter.targetRect(*segment, contentWidth(), target).translated(box.topLeft()).toAlignedRect();
}

void LineListView::paintEvent(QPaintEvent *event)
{
    layoutVisible();
    QPainter painter(viewport());
    const bool record = m_painter.look() == LineRowPainter::Look::record;
    // The record look paints on the window colour; every other look paints on the theme's canvas.
    painter.fillRect(event->rect(), record ? palette().color(QPalette::Window) : Palette::color(Palette::Role::canvas));
    if (m_column.isEmpty())
        return;
    const qint64 value = verticalScrollBar()->value();
    const int lowSelected = std::min(m_selectFrom, m_selectTo);
    const int highSelected = std::max(m_selectFrom, m_selectTo);
    // Visits, and measures, only the rows from the one at the scroll value down to the viewport's
    // bottom.
    for (int row = m_column.rowAt(value); row < rowCount() && m_column.top(row) < value + viewport()->height(); ++row) {
        measure(row);
        const QRectF box(contentLeft(), qreal(m_column.top(row) - value), contentWidth(), m_column.height(row));
        if (!box.intersects(event->rect()))
            continue;
        const std::optional<Segment> segment = segmentAt(row);
        // A whole-line selection shows as a card behind the row, 10 px wider and 6 px taller on
        // each side. The hint row never gets a card.
        if (row >= lowSelected && row <= highSelected && lowSelected >= 0 && segment)
            Painters::card(painter, box.adjusted(-10, -6, 10, 6), 10);
        // Character selections are worked out only when some exist.
        m_painter.paint(painter, palette(), segment ? &*segment : nullptr, box, devicePixelRatioF(),
                        segment ? translationOpacity(segment->id) : 1.0,
                        m_characters.isEmpty() ? QList<LineRowPainter::Selected>() : m_characters.in(row, texts(row)));
    }
    paintFocus(painter);
}

void LineListView::paintFocus(QPainter &painter)
{
    // The focus frame shows only for keyboard focus; a mouse press clears m_keyboardFocus.
    if (!hasFocus() || !m_keyboardFocus || m_current < 0 || m_current >= rowCount())
        return;
    const std::optional<LineRowPainter::Hit> control = currentControl();
    const QRect box =
        control ? controlBox(m_current, *control).adjusted(-3, -2, 3, 2) : rowBox(m_current).adjusted(-10, -6, 10, 6);
    if (!box.intersects(viewport()->rect()))
        return;
    FocusFrame::paintNow(painter, this, box);
}

LineListView::Found LineListView::find(QPoint at) const
{
    Found found;
    if (m_column.isEmpty())
        return found;
    const qint64 value = verticalScrollBar()->value();
    // If the point lies outside the box of the row rowAt returns, as in a margin between rows,
    // nothing is found.
    const int row = m_column.rowAt(value + at.y());
    const QRectF box(contentLeft(), qreal(m_column.top(row) - value), contentWidth(), m_column.height(row));
    if (at.y() < box.top() || at.y() > box.bottom())
        return found;
    found.row = row;
    found.box = box;
    const std::optional<Segment> segment = segmentAt(row);
    found.hit = m_painter.hit(segment ? &*segment : nullptr, box.width(), QPointF(at) - box.topLeft());
    // The replay without a player, and a word that is none, are plain text.
    const bool offerable = found.hit.target == Target::replay || found.hit.target == Target::word;
    if (offerable && !(segment && m_actions.offers(*segment, found.hit)))
        found.hit = {};
    return found;
}

void LineListView::act(const Found &found)
{
    if (const std::optional<Segment> segment = segmentAt(found.row))
        m_actions.act(*segment, found.hit);
}

void LineListView::refreshRow(const QUuid &id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    // A revealed translation fades in; a hidden one goes at once.
    m_fades.remove(id);
    // The fade runs only when the ticker allows motion; otherwise the translation shows at full
    // opacity at once.
    FrameTicker &ticker = FrameTicker::shared();
    if (ticker.motion() && m_actions.isRevealed(id)) {
        m_fades.insert(id, ticker.now());
        // The subscription is keyed by m_fades, so fadeFrame can end this same one.
        ticker.subscribe(
            viewport(), 60, [this] { fadeFrame(); }, &m_fades);
    }
    // Showing or hiding the translation changes the row's height, so the row is measured again.
    m_column.forget(row);
    measure(row);
    layoutVisible();
    viewport()->update();
}

qreal LineListView::translationOpacity(const QUuid &id) const
{
    const auto found = m_fades.constFind(id);
    if (found == m_fades.cend())
        return 1.0;
    // The elapsed time over revealFade is the curve's input: 0.09 s in, the curve gets 0.5.
    return Transition::eased(Transition::Curve::easeOut, (FrameTicker::shared().now() - *found) / revealFade);
}

void LineListView::fadeFrame()
{
    viewport()->update();
    const double now = FrameTicker::shared().now();
    // Drops fades that have run their 0.18 s; once the last one is gone, the ticker subscription
    // ends.
    m_fades.removeIf([now](const auto &fade) { return now - fade.value() >= revealFade; });
    if (m_fades.isEmpty())
        FrameTicker::shared().unsubscribe(viewport(), &m_fades);
}

void LineListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const Found found = find(event->position().toPoint());
    m_pressed = found;
    m_pressPoint = event->position().toPoint();
    // A mouse press takes the focus frame away from the keyboard's control.
    m_keyboardFocus = false;
    if (found.row >= 0) {
        m_current = found.row;
        // The clicked control becomes current; indexOf gives -1, the row itself, when the press is
        // not on an offered control.
        m_control = int(controls(found.row).indexOf(found.hit));
    }
    // A press on text (the review's revealed translation too) may start selecting characters.
    clearCharacters();
    if (found.hit.target == Target::none || found.hit.target == Target::translation) {
        if (const std::optional<Caret> caret = caretAt(m_pressPoint)) {
            m_characters.start(*caret);
            m_selecting = true;
        }
    }
    viewport()->update();
    // Only a press on a row's plain text selects whole lines; controls act on release instead.
    if (found.hit.target != Target::none || found.row < 0)
        return;
    // Shift extends the selection from its existing start; otherwise the selection starts again at
    // this row.
    if (!(event->modifiers() & Qt::ShiftModifier) || m_selectFrom < 0)
        m_selectFrom = found.row;
    m_selectTo = found.row;
    viewport()->update();
}

void LineListView::mouseReleaseEvent(QMouseEvent *event)
{
    const Found pressed = m_pressed;
    m_pressed = {};
    m_selecting = m_dragged = false;
    // A press that was not on a control does nothing on release.
    if (event->button() != Qt::LeftButton || pressed.hit.target == Target::none)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const Found found = find(event->position().toPoint());
    // Acts only when released on the same control of the same row that was pressed, so dragging
    // off cancels the click.
    if (found.row == pressed.row && found.hit == pressed.hit)
        act(found);
}

void LineListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A move counts as a drag once it passes the platform's drag distance from the press; from
    // then on, every move extends the selection.
    if (m_selecting && (event->buttons() & Qt::LeftButton)
        && (m_dragged || (at - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())) {
        // A drag selects characters: the press no longer clicks, nor selects whole lines.
        m_dragged = true;
        m_pressed = {};
        m_selectFrom = m_selectTo = -1;
        if (const std::optional<Caret> caret = caretAt(at))
            m_characters.extend(*caret);
        viewport()->update();
    }
    const Found found = find(at);
    // Anything find reports as a control gets the pointing hand.
    viewport()->setCursor(found.hit.target == Target::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool LineListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Found found = find(help->pos());
        const std::optional<Segment> segment = segmentAt(found.row);
        const QString text = segment ? m_painter.help(*segment, found.hit) : QString();
        // No tooltip over plain text or the hint row. A shown tooltip hides once the pointer
        // leaves that control's rect.
        if (text.isEmpty() || !segment)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(),
                               m_painter.targetRect(*segment, found.box.width(), found.hit)
                                   .translated(found.box.topLeft())
                                   .toAlignedRect());
        // Tooltip events are consumed here either way.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void LineListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const Found found = find(at);
    const std::optional<Caret> caret = caretAt(at, true);
    // On a control a double-click is a second click.
    if (event->button() != Qt::LeftButton
        || (found.hit.target != Target::none && found.hit.target != Target::translation) || !caret)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // Selects the word under the caret in that text of the row. Setting m_selecting and m_dragged
    // lets a drag right after the double-click extend the selection.
    m_characters.selectWord(*caret, texts(caret->row).value(caret->text));
    m_selectFrom = m_selectTo = -1;
    m_pressed = {};
    m_selecting = true;
    m_dragged = true;
    viewport()->update();
}

void LineListView::contextMenuEvent(QContextMenuEvent *event)
{
    // Right clicks reach the list through its viewport, in the viewport's coordinates.
    const Found found = find(event->pos());
    const std::optional<Segment> segment = segmentAt(found.row);
    QMenu *menu = nullptr;
    // The review rows of English lines have no menu of their own.
    if (segment && m_menu
        && (m_painter.look() != LineRowPainter::Look::review || segment->language == QStringLiteral("zh")))
        menu = m_menu(*segment, this);
    if (!m_characters.isEmpty()) {
        // Selected characters come first, as a text field's menu offers them.
        if (!menu) {
            menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("selectionMenu"));
        }
        auto *copy = new QAction(QStringLiteral("复制"), menu);
        copy->setShortcut(QKeySequence::Copy);
        connect(copy, &QAction::triggered, this, &LineListView::copySelection);
        QAction *first = menu->actions().value(0);
        // insertAction before a null action appends, so an empty menu gets the copy action alone;
        // a separator follows it only when other actions exist.
        menu->insertAction(first, copy);
        if (first)
            menu->insertSeparator(first);
    }
    if (!menu)
        return;
    // The menu is freed once it closes, whoever built it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QString LineListView::selectedText() const
{
    // Selected characters take priority over selected whole lines.
    if (!m_characters.isEmpty())
        return m_characters.text([this](int row) { return texts(row); });
    if (m_selectFrom < 0)
        return {};
    QStringList lines;
    for (int row = std::min(m_selectFrom, m_selectTo); row <= std::max(m_selectFrom, m_selectTo); ++row) {
        if (const std::optional<Segment> segment = segmentAt(row))
            lines << copyText(*segment);
    }
    // Copied lines are separated by a blank line.
    return lines.join(QStringLiteral("\n\n"));
}

QString LineListView::copyText(const Segment &segment)
{
    // A zh line copies its english field alone. Any other line adds its translation on a second
    // line, or an empty one when there is none.
    if (segment.language == QStringLiteral("zh"))
        return segment.english;
    return segment.english + QLatin1Char('\n') + segment.chinese.value_or(QString());
}

void LineListView::copySelection() const
{
    if (const QString text = selectedText(); !text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void LineListView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    // Paging starts at the current row, or at the first row in view when none is current. With
    // rows 10 to 19 in view, a page is 9 rows.
    const int shown = m_current >= 0 ? m_current : rowsInView().first;
    const int page = std::max(1, rowsInView().second - rowsInView().first);
    switch (event->key()) {
    // The first arrow press with no current row lands on the first row in view.
    case Qt::Key_Up: moveCurrent(m_current < 0 ? shown : m_current - 1); break;
    case Qt::Key_Down: moveCurrent(m_current < 0 ? shown : m_current + 1); break;
    case Qt::Key_PageUp: moveCurrent(shown - page); break;
    case Qt::Key_PageDown: moveCurrent(shown + page); break;
    case Qt::Key_Home: moveCurrent(0); break;
    case Qt::Key_End: moveCurrent(rowCount() - 1); break;
    case Qt::Key_Left: moveControl(-1); break;
    case Qt::Key_Right: moveControl(1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const std::optional<LineRowPainter::Hit> control = currentControl();
        // With no control chosen, a press replays the current line, but only when a player exists.
        if (control)
            press(m_current, *control);
        else if (m_actions.replays() && m_current >= 0)
            press(m_current, {Target::replay});
        break;
    }
    default: return QAbstractScrollArea::keyPressEvent(event);
    }
    event->accept();
}

bool LineListView::event(QEvent *event)
{
    // Return and Space press the control the keyboard chose, not the window's start and pause;
    // after a click they stay the window's.
    if (event->type() == QEvent::ShortcutOverride && m_keyboardFocus
        && PressKeys::isPress(static_cast<QKeyEvent *>(event))) {
        // Accepting the override delivers the key to keyPressEvent, instead of letting it fire a
        // window shortcut.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void LineListView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Only Tab focus turns on the keyboard frame and picks a current row; focus from a click
    // leaves that to the press.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        m_keyboardFocus = true;
        if (m_current < 0 || m_current >= rowCount())
            m_current = rowsInView().first < rowCount() ? rowsInView().first : -1;
        if (m_current >= 0)
            ensureVisible(m_current);
    }
    viewport()->update();
    // Emitted whatever the focus reason, so the accessible list can announce the focused child.
    emit currentChanged();
}

void LineListView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

std::optional<LineRowPainter::Hit> LineListView::currentControl() const
{
    const QList<LineRowPainter::Hit> list = m_current >= 0 ? controls(m_current) : QList<LineRowPainter::Hit>();
    // m_control indexes the row's offered controls; -1, or an index past the end, means the row
    // itself.
    if (m_control < 0 || m_control >= list.size())
        return std::nullopt;
    return list.at(m_control);
}

void LineListView::setCurrent(int row, int control)
{
    if (row < 0 || row >= rowCount())
        return;
    m_current = row;
    m_control = control;
    ensureVisible(row);
    viewport()->update();
    emit currentChanged();
}

void LineListView::moveCurrent(int row)
{
    if (rowCount() == 0)
        return;
    m_keyboardFocus = true;
    // Out-of-range targets, such as a page past the end, stop at the first or last row.
    setCurrent(std::clamp(row, 0, rowCount() - 1));
}

void LineListView::moveControl(int step)
{
    if (m_current < 0)
        return moveCurrent(rowsInView().first);
    const int count = int(controls(m_current).size());
    m_keyboardFocus = true;
    // Steps through the controls, where -1 is the row itself. The index is first capped to the
    // current count, since the row may offer fewer controls now. With 3 controls and m_control at
    // 2, Right stays at 2; Left from 0 goes to -1.
    setCurrent(m_current, std::clamp(std::min(m_control, count - 1) + step, -1, count - 1));
}

void LineListView::ensureVisible(int row)
{
    measure(row);
    // Scrolls the row into view with half the row gap as margin, laying out again as the column
    // scrolls.
    m_column.reveal(row, m_painter.frame().gap / 2, *verticalScrollBar(), viewport()->height(),
                    [this] { layoutVisible(); });
}

std::pair<int, int> LineListView::rowsInView() const
{
    // A hidden list has no rows in view: first 0, last -1.
    if (!isVisible())
        return {0, -1};
    return m_column.rowsIn(verticalScrollBar()->value(), viewport()->height());
}

QRect LineListView::rowBox(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return QRectF(contentLeft(), qreal(m_column.top(row) - verticalScrollBar()->value()), contentWidth(),
                  m_column.height(row))
        .toAlignedRect();
}

QRect LineListView::controlBox(int row, LineRowPainter::Hit control) const
{
    const std::optional<Segment> segment = segmentAt(row);
    if (!segment)
        return {};
    return m_painter.targetRect(*segment, contentWidth(), control).translated(rowBox(row).topLeft()).toAlignedRect();
}

QList<LineRowPainter::Hit> LineListView::controls(int row) const
{
    const std::optional<Segment> segment = segmentAt(row);
    if (!segment)
        return {};
    // The painter's controls in its order, less those the actions cannot serve.
    return m_actions.offered(*segment, m_painter.targets(*segment, contentWidth()));
}

QString LineListView::rowText(int row) const
{
    const std::optional<Segment> segment = segmentAt(row);
    // Row 0 of a list with a hint reads as the hint text.
    if (!segment)
        return row == 0 && m_hint ? QString::fromUtf8(LineRowPainter::hintText) : QString();
    if (segment->language == QStringLiteral("zh") || !segment->chinese)
        return segment->english;
    // The review keeps the translation to itself until it is revealed.
    if (m_painter.look() == LineRowPainter::Look::review && !m_actions.isRevealed(segment->id))
        return segment->english;
    return segment->english + QLatin1Char('\n') + *segment->chinese;
}

QString LineListView::controlName(int row, LineRowPainter::Hit control) const
{
    const std::optional<Segment> segment = segmentAt(row);
    return segment ? LineActions::name(*segment, control, m_painter) : QString();
}

void LineListView::press(int row, LineRowPainter::Hit control)
{
    // Serves keyboard and accessibility presses alike, and ignores a control the row no longer
    // offers.
    if (!controls(row).contains(control))
        return;
    Found found;
    found.row = row;
    found.hit = control;
    act(found);
}

bool LineListView::isSelected(int row) const
{
    return m_selectFrom >= 0 && row >= std::min(m_selectFrom, m_selectTo) && row <= std::max(m_selectFrom, m_selectTo);
}

std::optional<LineListView::Caret> LineListView::caretAt(QPoint at, bool onCharacter) const
{
    if (m_column.isEmpty())
        return std::nullopt;
    const qint64 value = verticalScrollBar()->value();
    const int row = m_column.rowAt(value + at.y());
    const std::optional<Segment> segment = segmentAt(row);
    if (!segment)
        return std::nullopt;
    const qreal width = contentWidth();
    const QList<LineRowPainter::Span> spans = m_painter.texts(*segment, width);
    if (spans.isEmpty())
        return std::nullopt;
    const QPointF inside = QPointF(at) - QPointF(contentLeft(), qreal(m_column.top(row) - value));
    for (int i = 0; i < spans.size(); ++i) {
        // Spans stack top to bottom, so the first span whose bottom lies below the point holds the
        // caret.
        if (inside.y() < spans[i].rect.bottom()) {
            // For a double-click, a point above that span, in the space between texts, is on no
            // character.
            if (onCharacter && inside.y() < spans[i].rect.top())
                return std::nullopt;
            return Caret{row, i, m_painter.cursorAt(*segment, width, i, inside, onCharacter)};
        }
    }
    if (onCharacter)
        return std::nullopt;
    // Below every span, the caret goes to the end of the last span.
    return Caret{row, int(spans.size()) - 1, int(spans.last().text.size())};
}

QStringList LineListView::texts(int row) const
{
    // Read without laying the row out: a selection across thousands of rows copies at once.
    const std::optional<Segment> segment = segmentAt(row);
    return segment ? m_painter.textsOf(*segment) : QStringList();
}

void LineListView::clearCharacters()
{
    m_characters.clear();
    m_selecting = m_dragged = false;
}
