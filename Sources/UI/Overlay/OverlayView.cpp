/*
 * Builds the strip's content widget: five StripLabel texts stacked in a centred column, and a row
 * of hover buttons in the top right corner, all over a dark rounded strip with a soft shadow.
 * Store signals and controller state changes run refresh. It first sets each label's text from
 * OverlayContent::lines, then places the labels through OverlayContent::columnHeights; a resize
 * only places them again. State changes also rebuild the buttons, whose clicks reach the
 * controller through pressed. Entering and leaving fade the button row with one opacity animation,
 * and the font scale setting restyles the labels before a refresh.
 */
#include "UI/Overlay/OverlayView.h"

#include "App/SessionController.h"
#include "Platform/Core/Settings.h"
#include "Platform/Desktop/ApplicationActivation.h"
#include "UI/Overlay/OverlayButton.h"
#include "UI/Overlay/StripLabel.h"
#include "UI/Theme/Typography.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QWindow>

namespace {

// The clear margin in pixels on every side of the strip: the shadow is drawn in it, stripPath
// shrinks the rect by it, and the button row and the text area are measured from it.
constexpr int inset = 4;

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, opacity);
}

// Every strip text uses the plain design; only size and weight vary.
QFont stripFont(double pixels, QFont::Weight weight = QFont::Normal)
{
    return Typography::font(pixels, Typography::Design::plain, weight);
}

} // namespace

OverlayView::OverlayView(SessionController &controller, Settings &settings, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_settings(settings)
{
    setObjectName(QStringLiteral("overlayView"));
    setAttribute(Qt::WA_Hover);
    // The labels are direct children of the view, not of a layout: placeLines sets each one's
    // geometry by hand.
    m_previous = new StripLabel(this);
    m_previous->setObjectName(QStringLiteral("previousLine"));
    m_latestChinese = new StripLabel(this);
    m_latestChinese->setObjectName(QStringLiteral("latestChinese"));
    m_latestEnglish = new StripLabel(this);
    m_latestEnglish->setObjectName(QStringLiteral("latestEnglish"));
    m_live = new StripLabel(this);
    m_live->setObjectName(QStringLiteral("liveLine"));
    m_hint = new StripLabel(this);
    m_hint->setObjectName(QStringLiteral("stateHint"));

    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("hoverControls"));
    m_buttons = new QHBoxLayout(m_controls);
    m_buttons->setContentsMargins(8, 8, 8, 8);
    m_buttons->setSpacing(6);
    // Starts hidden and fully transparent, so the first setHovering(true) shows the row and fades
    // it from 0 to 1.
    m_controls->hide();
    m_fade = new QGraphicsOpacityEffect(m_controls);
    m_fade->setOpacity(0);
    m_controls->setGraphicsEffect(m_fade);
    // One animation serves both directions, driving the effect's opacity for 150 ms.
    m_fadeAnimation = new QPropertyAnimation(m_fade, "opacity", this);
    m_fadeAnimation->setDuration(150);
    m_fadeAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    // Hiding waits until the fade-out has run to its end; if the pointer came back meanwhile,
    // m_hovering is true and the row stays shown.
    connect(m_fadeAnimation, &QPropertyAnimation::finished, this, [this] {
        if (!m_hovering)
            m_controls->hide();
    });

    // Read once here, then kept current by the handler below, which ignores changes to every other
    // key.
    m_fontScale = settings.overlayFontScale();
    connect(&settings, &Settings::changed, this, [this](const QString &key) {
        if (key != QLatin1String(Settings::kOverlayFontScale))
            return;
        m_fontScale = m_settings.overlayFontScale();
        applyFonts();
    });
    // A change to the segments, the volatile line or its draft only redraws the text; a state
    // change also swaps the buttons, because the button set is derived from the state alone.
    TranscriptStore *store = controller.store();
    connect(store, &TranscriptStore::segmentsChanged, this, &OverlayView::refresh);
    connect(store, &TranscriptStore::volatilesChanged, this, &OverlayView::refresh);
    connect(store, &TranscriptStore::volatileDraftsChanged, this, &OverlayView::refresh);
    connect(&controller, &SessionController::stateChanged, this, [this] {
        refresh();
        rebuildButtons();
    });
    // applyFonts itself ends in refresh, so the first text is measured with the scaled fonts
    // already set.
    applyFonts();
    refresh();
    rebuildButtons();
}

// Text first, then placement: placeLines measures each label with the text that showLines has just
// set.
void OverlayView::refresh()
{
    showLines();
    placeLines();
}

void OverlayView::showLines()
{
    const TranscriptStore *store = m_controller.store();
    // All five lines come at once from the segments, the volatile line, the draft and the session
    // state; an absent line is an empty optional.
    m_lines = OverlayContent::lines(store->segments(), store->volatileLine(), store->draftLine(), m_controller.state());
    // An absent line becomes an empty text, for which the label's heightIn and wantedHeight return
    // 0.
    const auto put = [](StripLabel *label, const std::optional<QString> &text) {
        label->setText(text.value_or(QString()));
    };
    put(m_previous, m_lines.previous);
    put(m_latestChinese, m_lines.latestChinese);
    put(m_latestEnglish, m_lines.latestEnglish);
    put(m_hint, m_lines.hint);
    // The live label's look depends on what it shows. A draft is 17 px medium, 80 % white, on up
    // to two lines. Otherwise it is 13 px italic cyan at 75 %, on one line. Both sizes are
    // multiplied by m_fontScale.
    const bool draft = m_lines.liveKind == OverlayContent::LiveKind::draft;
    // With no live line the look is left as it was; the empty text keeps the label out of the
    // column anyway.
    if (m_lines.liveKind != OverlayContent::LiveKind::none) {
        QFont font = stripFont((draft ? 17 : 13) * m_fontScale, draft ? QFont::Medium : QFont::Normal);
        font.setItalic(!draft);
        m_live->setLook(font, draft ? white(0.8) : QColor::fromRgbF(0, 1, 1, 0.75), draft ? 2 : 1);
    }
    put(m_live, m_lines.liveKind == OverlayContent::LiveKind::none ? std::nullopt : std::optional(m_lines.live));
}

void OverlayView::placeLines()
{
    // The text column is the view less the inset plus 18 px at each side and 12 px at top and
    // bottom; a 760 × 130 view gives a 716 × 98 area.
    const QRect area = rect().adjusted(inset + 18, inset + 12, -(inset + 18), -(inset + 12));
    // In the column's order. Where the room is short the line before makes way first, then the
    // newest line's English, then the hint, then the live line; the newest Chinese goes last and
    // claims, before any of them, all the lines it needs at its smallest (at most two), so it is
    // cut only where two lines at 0.7 of its size cannot hold it.
    const struct {
        // A lower keep gives up its room earlier, matching the order in the comment above:
        // previous 0, English 1, hint 2, live 3, Chinese 4.
        StripLabel *label;
        bool present;
        int keep;
    } texts[] = {{m_previous, m_lines.previous.has_value(), 0},
                 {m_latestChinese, m_lines.latestChinese.has_value(), 4},
                 {m_latestEnglish, m_lines.latestEnglish.has_value(), 1},
                 {m_live, m_lines.liveKind != OverlayContent::LiveKind::none, 3},
                 {m_hint, m_lines.hint.has_value(), 2}};
    // shown and column stay index-aligned with the heights returned below, so heights[i] belongs
    // to shown[i].
    QList<StripLabel *> shown;
    QList<OverlayContent::Slot> column;
    for (const auto &text : texts) {
        if (!text.present) {
            text.label->hide();
            continue;
        }
        shown << text.label;
        // Only the newest Chinese asks, as its least height, for all its wrapped lines at its
        // smallest size; every other text asks for one line at its smallest size.
        const int least =
            text.label == m_latestChinese ? text.label->leastWholeHeight(area.width()) : text.label->leastHeight();
        column << OverlayContent::Slot{text.label->wantedHeight(area.width()), least, text.keep};
    }
    // 5 is the gap in pixels between texts, the same gap that is added when the column is stacked
    // below.
    QList<int> heights = OverlayContent::columnHeights(column, area.height(), 5);
    // A text shrunk or cut into fewer lines than its room holds gives the rest back.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A height of 0 means the text got no room; it is not measured and is hidden below.
        if (heights[i] > 0)
            heights[i] = std::min(heights[i], shown[i]->heightIn(QSize(area.width(), heights[i])));
    }
    int total = 0;
    int count = 0;
    for (int height : heights) {
        total += height;
        count += height > 0 ? 1 : 0;
    }
    // Gaps are counted only between texts that got room. Heights 30, 0 and 20 give 50 + 5 = 55, so
    // in a 98 px area the column starts (98 − 55) / 2 = 21 px below the top.
    total += 5 * std::max(0, count - 1);
    int y = area.top() + (area.height() - total) / 2;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        shown[i]->setVisible(heights[i] > 0);
        if (heights[i] == 0)
            continue;
        shown[i]->setGeometry(area.left(), y, area.width(), heights[i]);
        y += heights[i] + 5;
    }
    // Keeps the button row above any label it overlaps in the top right corner.
    m_controls->raise();
}

// The previous line, the newest Chinese, the English and the hint get fixed looks here, scaled by
// the setting. Of these, only the newest Chinese may shrink (to 0.7) and wrap onto two lines. The
// live line's look is set in showLines, because it depends on the line's kind.
void OverlayView::applyFonts()
{
    const double s = m_fontScale;
    m_previous->setLook(stripFont(15 * s), white(0.45), 1);
    m_latestChinese->setLook(stripFont(24 * s, QFont::Medium), white(1.0), 2, 0.7);
    m_latestEnglish->setLook(stripFont(13 * s), white(0.55), 1);
    m_hint->setLook(stripFont(16 * s), white(0.5), 1);
    // Each setLook clears that label's cached fits, so the refresh measures every text again.
    refresh();
}

void OverlayView::rebuildButtons()
{
    // takeAt(0) runs until the layout is empty, deleting each old button together with its layout
    // item.
    while (QLayoutItem *item = m_buttons->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Each click lambda captures its own symbol, so pressed learns which button was hit without a
    // lookup.
    for (const QString &symbol : OverlayContent::hoverButtons(m_controller.state())) {
        auto *button = new OverlayButton(symbol, m_controls);
        button->setAccessibleName(OverlayContent::buttonName(symbol));
        connect(button, &OverlayButton::clicked, this, [this, symbol] { pressed(symbol); });
        m_buttons->addWidget(button);
        // Shown now, not later by the layout: the row is measured from its shown buttons.
        button->show();
    }
    // The row's size changes with the number of buttons, so it is pinned to the right edge again.
    placeControls();
}

OverlayButton *OverlayView::button(const QString &symbol) const
{
    // Searches only the row's direct children, matching the object name against the symbol.
    return m_controls->findChild<OverlayButton *>(symbol, Qt::FindDirectChildrenOnly);
}

void OverlayView::pressed(const QString &symbol)
{
    // A symbol with no branch here does nothing.
    if (symbol == QLatin1String("pause.fill"))
        m_controller.pause();
    else if (symbol == QLatin1String("play.fill"))
        m_controller.resume();
    else if (symbol == QLatin1String("stop.fill"))
        m_controller.stopTapped();
    else if (symbol == QLatin1String("macwindow"))
        ApplicationActivation::activate();
    else if (symbol == QLatin1String("xmark"))
        m_controller.setOverlayVisible(false);
}

void OverlayView::setHovering(bool value)
{
    // stop() does not emit finished, so an interrupted fade never hides the row. Starting again
    // from the current opacity lets a quick leave during a fade-in turn back smoothly from where
    // it stood.
    m_hovering = value;
    if (value) {
        m_controls->show();
        m_controls->raise();
    }
    m_fadeAnimation->stop();
    m_fadeAnimation->setStartValue(m_fade->opacity());
    m_fadeAnimation->setEndValue(value ? 1.0 : 0.0);
    m_fadeAnimation->start();
}

void OverlayView::placeControls()
{
    // adjustSize fits the row to its buttons; the row is then placed so its right and top edges
    // sit one inset inside the view.
    m_controls->adjustSize();
    m_controls->move(width() - inset - m_controls->width(), inset);
}

void OverlayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The texts are unchanged by a resize; they are only placed again in the new area.
    placeLines();
    placeControls();
}

void OverlayView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void OverlayView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void OverlayView::mousePressEvent(QMouseEvent *event)
{
    // Dragging the background moves the strip through the window manager.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    // The press is passed on to the base class as well, after the move has been started.
    QWidget::mousePressEvent(event);
}

QPainterPath OverlayView::stripPath(QSize size)
{
    QPainterPath path;
    // A rect inset on all sides, with 14 px corners; both the fill in paintEvent and the window
    // mask from stripShape use it, so the two agree.
    path.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(inset, inset, -inset, -inset), 14, 14);
    return path;
}

QRegion OverlayView::stripShape(QSize size)
{
    // toFillPolygon flattens the curved corners, and toPolygon rounds them to whole pixels for the
    // region.
    return QRegion(stripPath(size).toFillPolygon().toPolygon());
}

void OverlayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF strip = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A soft shadow in the clear margin, darker towards the strip (cut away with
    // the margin where nothing composites).
    painter.setPen(Qt::NoPen);
    // Each of the four rings is 5 % black, and the smaller rings lie inside the larger ones. The
    // alpha therefore builds up towards the strip, to four layers at its edge.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.05));
    for (int spread = inset; spread >= 1; --spread)
        painter.drawRoundedRect(strip.adjusted(-spread, -spread, spread, spread), 14 + spread, 14 + spread);
    // The 78 % black fill is painted over the inner parts of the shadow rings.
    painter.fillPath(stripPath(size()), QColor::fromRgbF(0, 0, 0, 0.78));
    painter.setPen(QPen(white(0.12), 1));
    // The half-pixel inset lays the 1 px outline on whole pixels just inside the strip's edge; the
    // 13.5 radius follows the 14 px corners.
    painter.drawRoundedRect(strip.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
}
