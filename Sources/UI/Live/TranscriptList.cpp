#include "UI/Live/TranscriptList.h"

#include "App/SessionController.h"
#include "UI/Live/LiveEmptyPlaceholder.h"
#include "UI/Live/LiveRows.h"
#include "UI/Live/TranscriptModel.h"
#include "UI/Live/TranscriptRowPainter.h"
#include "UI/Main/ContentView.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/FrameTicker.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

CapsuleButton::Look jumpLook()
{
    CapsuleButton::Look look;
    look.iconSize = 12;
    look.font =
        Typography::font(Typography::pixelSize(Typography::Style::callout), Typography::Design::rounded, QFont::Medium);
    look.spacing = 5;
    look.paddingH = 14;
    look.paddingV = 8;
    look.background = Palette::Role::accent;
    look.foreground = Palette::Role::white;
    return look;
}

} // namespace

TranscriptList::TranscriptList(ContentView &content, SessionController &controller, QWidget *parent)
    : QListView(parent)
    , m_content(content)
    , m_controller(controller)
    , m_scroll(viewport(), 0.15, Transition::Curve::easeOut, 1.0)
    , m_jumpShown(this, 0.2, Transition::Curve::easeInOut, 0.0)
{
    setObjectName(QStringLiteral("transcriptList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(20);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows paint the canvas themselves: opaque, so a new line scrolls the
    // rows already drawn instead of painting them again.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    m_model = new TranscriptModel(this);
    m_painter = new TranscriptRowPainter(*m_model, this);
    m_painter->setTextScale(LiveRows::textScale(LiveRows::fontSize(content.mainFontScale())));
    setItemDelegate(m_painter);
    setModel(m_model);

    m_placeholder = new LiveEmptyPlaceholder(controller, textScale(), viewport());
    // The capsule is the window content's, standing over the list: a screen reader lists a list
    // view's rows alone, so as the list's own child it could not be reached.
    m_jump = new CapsuleButton(QStringLiteral("回到最新"), QStringLiteral("arrow.down"), jumpLook(), &content);
    m_jump->setObjectName(QStringLiteral("jumpToLatest"));
    m_jump->hide();
    connect(m_jump, &CapsuleButton::clicked, this, &TranscriptList::jumpToLatest);
    m_jumpShown.setFrame([this] { placeJump(); });
    m_scroll.setFrame([this] { stepScroll(); });

    QScrollBar *bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &TranscriptList::reconsiderFollowing);
    connect(bar, &QScrollBar::rangeChanged, this, &TranscriptList::rangeChanged);

    TranscriptStore *store = controller.store();
    connect(store, &TranscriptStore::segmentsChanged, this, &TranscriptList::syncSegments);
    connect(store, &TranscriptStore::volatilesChanged, this, &TranscriptList::syncVolatiles);
    connect(store, &TranscriptStore::volatileDraftsChanged, this, &TranscriptList::syncVolatiles);
    connect(store, &TranscriptStore::translationFailuresChanged, this, &TranscriptList::syncSegments);
    connect(&controller, &SessionController::sourceChanged, this, &TranscriptList::syncVolatiles);
    connect(&content, &ContentView::mainFontScaleChanged, this, &TranscriptList::applyFontScale);
    syncSegments();
    syncVolatiles();
    setAutoFollow(content.autoFollow());
}

double TranscriptList::textScale() const
{
    return m_painter->textScale();
}

void TranscriptList::syncSegments()
{
    m_model->setTranslationFailures(m_controller.store()->translationFailures());
    m_model->setSegments(m_controller.store()->segments());
    updatePlaceholder();
    reconsiderTicking();
    reconsiderFading();
    scrollToBottomIfFollowing();
}

void TranscriptList::syncVolatiles()
{
    const TranscriptStore *store = m_controller.store();
    m_model->setPartials(LiveRows::volatileEntries(store->volatiles(), store->volatileDrafts(), m_controller.source()));
    updatePlaceholder();
    reconsiderTicking();
    scrollToBottomIfFollowing();
}

void TranscriptList::updatePlaceholder()
{
    const TranscriptStore *store = m_controller.store();
    const bool shows = LiveRows::showsPlaceholder(store->segments().size(), store->volatileLine());
    if (shows && !m_placeholder->isVisible())
        placeOverlays(); // scrolling the rows moved it along
    m_placeholder->setVisible(shows);
}

void TranscriptList::applyFontScale()
{
    const double scale = LiveRows::textScale(LiveRows::fontSize(m_content.mainFontScale()));
    if (scale == textScale())
        return;
    m_painter->setTextScale(scale);
    m_placeholder->setTextScale(scale);
    placeOverlays();
    scheduleDelayedItemsLayout();
    scrollToBottomIfFollowing();
}

void TranscriptList::updateWidth()
{
    // Rows span the viewport, so any change of its width lays them out again.
    if (m_painter->viewWidth() == viewport()->width())
        return;
    m_painter->setViewWidth(viewport()->width());
    scheduleDelayedItemsLayout();
}

void TranscriptList::scrollToBottomIfFollowing()
{
    if (m_content.autoFollow())
        followToBottom();
}

void TranscriptList::followToBottom()
{
    const QScrollBar *bar = verticalScrollBar();
    if (!FrameTicker::shared().motion()) {
        scrollToBottom();
        return;
    }
    // Already on its way: it goes on to the new bottom, read on every frame.
    if (m_scroll.isMoving() || bar->value() >= bar->maximum())
        return;
    m_scrollFrom = bar->value();
    m_scroll.setValue(0.0);
    m_scroll.setTarget(1.0);
}

void TranscriptList::stepScroll()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(int(std::lround(m_scrollFrom + (bar->maximum() - m_scrollFrom) * m_scroll.value())));
}

void TranscriptList::rangeChanged()
{
    // Grown while following: stay at the newest line (the range changes after the
    // rows were laid out, so a tall line still ends at the bottom). Otherwise the
    // content may now end in view.
    if (m_content.autoFollow())
        followToBottom();
    else
        reconsiderFollowing();
}

void TranscriptList::reconsiderFollowing()
{
    // The list's own eased scroll passes through values above the bottom: not the user's doing.
    if (m_scroll.isMoving())
        return;
    const QScrollBar *bar = verticalScrollBar();
    const double container = viewport()->height();
    const double content = bar->maximum() + container;
    setAutoFollow(LiveRows::atBottom(content, bar->value(), container));
}

void TranscriptList::setAutoFollow(bool value)
{
    m_content.setAutoFollow(value);
    m_jumpShown.setTarget(value ? 0.0 : 1.0);
    placeJump();
}

void TranscriptList::placeJump()
{
    if (!m_jump)
        return;
    const qreal shown = m_jumpShown.value();
    QWidget *host = m_jump->parentWidget();
    const bool visible = (shown > 0.0 || m_jumpShown.target() > 0.0) && isVisible() && host->isAncestorOf(this);
    if (visible) {
        const QSize size = m_jump->sizeHint();
        const int rise = int(std::lround((1.0 - shown) * (size.height() + 16)));
        const QRect place(mapTo(host, QPoint(width() - 16 - size.width(), height() - 16 - size.height() + rise)), size);
        m_jump->setGeometry(place);
        // Cut to the list, as it rises in from under its bottom edge; a mask outside the capsule
        // hides it whole (an empty one would show it all).
        const QRect inside = QRect(mapTo(host, QPoint()), this->size()).intersected(place);
        m_jump->setMask(inside.isEmpty() ? QRect(-1, -1, 1, 1) : inside.translated(-place.topLeft()));
        m_jump->setContentOpacity(shown);
        m_jump->raise();
    }
    m_jump->setVisible(visible);
}

void TranscriptList::jumpToLatest()
{
    setAutoFollow(true);
    followToBottom();
}

void TranscriptList::reconsiderTicking()
{
    const bool ticking = m_model->anyAnimates();
    if (ticking == m_ticking)
        return;
    m_ticking = ticking;
    if (ticking)
        FrameTicker::shared().subscribe(viewport(), 12, [this] { repaintMovingRows(); });
    else
        FrameTicker::shared().unsubscribe(viewport());
}

void TranscriptList::repaintMovingRows()
{
    // Only the dots of the rows in view; the rest of the list, their text included, stays as painted.
    const QModelIndex first = indexAt(QPoint(0, 0));
    const int from = first.isValid() ? first.row() : 0;
    for (int row = from; row < m_model->rowCount(); ++row) {
        const QRect rect = visualRect(m_model->index(row));
        if (rect.top() > viewport()->height())
            break;
        if (m_model->animates(row))
            viewport()->update(m_painter->movingArea(rect, row));
    }
}

void TranscriptList::reconsiderFading()
{
    const bool fading = m_model->pruneFades();
    if (fading == m_fading)
        return;
    m_fading = fading;
    if (fading)
        FrameTicker::shared().subscribe(
            viewport(), 60, [this] { repaintFadingRows(); }, &m_fading);
    else
        FrameTicker::shared().unsubscribe(viewport(), &m_fading);
}

void TranscriptList::repaintFadingRows()
{
    for (int row : m_model->fadingRows())
        viewport()->update(m_painter->fadingArea(visualRect(m_model->index(row)), row));
    reconsiderFading();
}

void TranscriptList::copySelection()
{
    QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    std::sort(selected.begin(), selected.end(), [](const auto &a, const auto &b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex &index : std::as_const(selected))
        lines << index.data().toString();
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\n\n")));
}

void TranscriptList::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void TranscriptList::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    // Qt reads the current row as focused wherever the keyboard is: a screen reader would hear
    // it beside the control Tab moved to. A menu of the list keeps it.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    m_keyboardRow = currentIndex();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    // Qt tells a screen reader of a new current row only; the one left is told here.
    QAccessibleInterface *list = QAccessible::isActive() ? QAccessible::queryAccessibleInterface(this) : nullptr;
    QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
    if (QAccessibleInterface *row =
            table && m_keyboardRow.isValid() ? table->cellAt(m_keyboardRow.row(), 0) : nullptr) {
        QAccessible::State focus;
        focus.focused = true;
        QAccessibleStateChangeEvent left(row, focus);
        QAccessible::updateAccessibility(&left);
    }
}

void TranscriptList::focusInEvent(QFocusEvent *event)
{
    if (m_keyboardRow.isValid() && !currentIndex().isValid()) {
        // Back on its row without scrolling to it: the list may be following the newest line.
        const bool scrolls = hasAutoScroll();
        setAutoScroll(false);
        selectionModel()->setCurrentIndex(m_keyboardRow, QItemSelectionModel::NoUpdate);
        setAutoScroll(scrolls);
    }
    QListView::focusInEvent(event);
}

void TranscriptList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // The list view lays out every row again on any change; a partial row that changes several
    // times a second and keeps its height only needs repainting, however long the conversation.
    if (topLeft.isValid() && topLeft == bottomRight) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        if (m_painter->sizeHint(option, topLeft).height() == laidOutHeight(topLeft.row())) {
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles); // NOLINT(bugprone-parent-virtual-call)
            return;
        }
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

int TranscriptList::laidOutHeight(int row) const
{
    // From where the last layout put this row and the next: the item rect itself asks the
    // painter again and so always has the new height.
    const int top = rectForIndex(m_model->index(row)).top();
    const int next = row + 1;
    const int bottom = next < m_model->rowCount() ? rectForIndex(m_model->index(next)).top() : contentsSize().height();
    return bottom - top;
}

void TranscriptList::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), Palette::color(Palette::Role::canvas));
    }
    QListView::paintEvent(event);
}

void TranscriptList::resizeEvent(QResizeEvent *event)
{
    updateWidth();
    QListView::resizeEvent(event);
    placeOverlays();
}

TranscriptList::~TranscriptList()
{
    delete m_jump;
}

void TranscriptList::moveEvent(QMoveEvent *event)
{
    QListView::moveEvent(event);
    placeJump();
}

void TranscriptList::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    placeJump();
}

void TranscriptList::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    if (m_jump)
        m_jump->hide();
}

void TranscriptList::placeOverlays()
{
    placeJump();
    // The placeholder stands where the first row would, in the centred column.
    const int column = std::min(viewport()->width(), int(TranscriptRowPainter::columnWidth));
    const int inner = column - 2 * TranscriptRowPainter::sidePadding;
    const int left = (viewport()->width() - column) / 2 + TranscriptRowPainter::sidePadding;
    const int height = std::max(m_placeholder->heightForWidth(inner), m_placeholder->sizeHint().height());
    m_placeholder->setGeometry(left, TranscriptRowPainter::rowGap, inner, height);
}
