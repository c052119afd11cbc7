#include "UI/Overlay/WidgetOverlayWindowController.h"

#include "Platform/Desktop/X11WindowHints.h"
#include "UI/Overlay/OverlayView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

WidgetOverlayWindowController::WidgetOverlayWindowController(Settings &settings) : m_settings(settings)
{
}

WidgetOverlayWindowController::~WidgetOverlayWindowController()
{
    delete m_panel;
}

void WidgetOverlayWindowController::openPanel(SessionController *controller)
{
    auto *panel = new QWidget(nullptr, panelFlags);
    panel->setObjectName(QStringLiteral("overlayPanel"));
    panel->setWindowTitle(QStringLiteral("悬浮字幕条"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new OverlayView(*controller, m_settings, panel);
    layout->addWidget(m_view);

    std::optional<QRect> available;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        available = screen->availableGeometry();
    const QRect frame = OverlayContent::panelFrame(available);
    panel->setFixedSize(frame.size());
    // Without a compositing manager the clear corners would show black: the
    // window is cut to the strip's rounded shape instead.
    if (!X11WindowHints::compositing())
        panel->setMask(OverlayView::stripShape(frame.size()));
    panel->move(frame.topLeft());
    // The native window exists from here: the workspace hints go on before it is
    // mapped.
    X11WindowHints::showOnAllWorkspaces(std::uint32_t(panel->winId()));
    panel->show();
    panel->raise();
    m_panel = panel;
}

void WidgetOverlayWindowController::bringPanelToFront()
{
    if (m_panel)
        m_panel->raise();
}

void WidgetOverlayWindowController::closePanel()
{
    // Later: the strip's own close button is still delivering its click.
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = nullptr;
    m_view = nullptr;
}
