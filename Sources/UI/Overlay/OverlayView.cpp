#include "UI/Overlay/OverlayView.h"

#include "App/SessionController.h"
#include "Platform/Core/Settings.h"
#include "Platform/Desktop/ApplicationActivation.h"
#include "UI/Overlay/OverlayButton.h"
#include "UI/Overlay/StripLabel.h"
#include "UI/Theme/Typography.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int inset = 4;

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, opacity);
}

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
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(inset + 18, inset + 12, inset + 18, inset + 12);
    column->setSpacing(5);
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
    column->addStretch(1);
    for (StripLabel *label : {m_previous, m_latestChinese, m_latestEnglish, m_live, m_hint})
        column->addWidget(label);
    column->addStretch(1);

    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("hoverControls"));
    m_buttons = new QHBoxLayout(m_controls);
    m_buttons->setContentsMargins(8, 8, 8, 8);
    m_buttons->setSpacing(6);
    m_controls->hide();

    m_fontScale = settings.overlayFontScale();
    connect(&settings, &Settings::changed, this, [this](const QString &key) {
        if (key != QLatin1String(Settings::kOverlayFontScale))
            return;
        m_fontScale = m_settings.overlayFontScale();
        applyFonts();
    });
    TranscriptStore *store = controller.store();
    connect(store, &TranscriptStore::segmentsChanged, this, &OverlayView::refresh);
    connect(store, &TranscriptStore::volatilesChanged, this, &OverlayView::refresh);
    connect(store, &TranscriptStore::volatileDraftsChanged, this, &OverlayView::refresh);
    connect(&controller, &SessionController::stateChanged, this, [this] {
        refresh();
        rebuildButtons();
    });
    applyFonts();
    refresh();
    rebuildButtons();
}

void OverlayView::refresh()
{
    const TranscriptStore *store = m_controller.store();
    m_lines = OverlayContent::lines(store->segments(), store->volatileLine(), store->draftLine(), m_controller.state());
    const auto put = [](StripLabel *label, const std::optional<QString> &text) {
        label->setText(text.value_or(QString()));
        label->setVisible(text.has_value());
    };
    put(m_previous, m_lines.previous);
    put(m_latestChinese, m_lines.latestChinese);
    put(m_latestEnglish, m_lines.latestEnglish);
    put(m_hint, m_lines.hint);
    const bool draft = m_lines.liveKind == OverlayContent::LiveKind::draft;
    if (m_lines.liveKind != OverlayContent::LiveKind::none) {
        QFont font = stripFont((draft ? 17 : 13) * m_fontScale, draft ? QFont::Medium : QFont::Normal);
        font.setItalic(!draft);
        m_live->setLook(font, draft ? white(0.8) : QColor::fromRgbF(0, 1, 1, 0.75), draft ? 2 : 1);
    }
    put(m_live, m_lines.liveKind == OverlayContent::LiveKind::none ? std::nullopt : std::optional(m_lines.live));
}

void OverlayView::applyFonts()
{
    const double s = m_fontScale;
    m_previous->setLook(stripFont(15 * s), white(0.45), 1);
    m_latestChinese->setLook(stripFont(24 * s, QFont::Medium), white(1.0), 2, 0.7);
    m_latestEnglish->setLook(stripFont(13 * s), white(0.55), 1);
    m_hint->setLook(stripFont(16 * s), white(0.5), 1);
    refresh();
}

void OverlayView::rebuildButtons()
{
    while (QLayoutItem *item = m_buttons->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &symbol : OverlayContent::hoverButtons(m_controller.state())) {
        auto *button = new OverlayButton(symbol, m_controls);
        connect(button, &OverlayButton::clicked, this, [this, symbol] { pressed(symbol); });
        m_buttons->addWidget(button);
    }
    placeControls();
}

OverlayButton *OverlayView::button(const QString &symbol) const
{
    return m_controls->findChild<OverlayButton *>(symbol, Qt::FindDirectChildrenOnly);
}

void OverlayView::pressed(const QString &symbol)
{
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
    m_hovering = value;
    m_controls->setVisible(value);
    if (value)
        m_controls->raise();
}

void OverlayView::placeControls()
{
    m_controls->adjustSize();
    m_controls->move(width() - inset - m_controls->width(), inset);
}

void OverlayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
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
    QWidget::mousePressEvent(event);
}

void OverlayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF strip = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(strip, 14, 14);
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.78));
    painter.setPen(QPen(white(0.12), 1));
    painter.drawRoundedRect(strip.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
}
