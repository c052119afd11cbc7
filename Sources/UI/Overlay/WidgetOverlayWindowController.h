#pragma once

#include "App/OverlayWindowController.h"
#include "UI/Overlay/OverlayView.h"

#include <QPointer>
#include <QWidget>

class Settings;

// The floating subtitle strip as a window: a frameless tool window above the
// others, on every workspace, that never takes the focus, 760 wide and as tall
// as its lines need (130 at least), opened centred 72 above the bottom of the
// screen's free area. A new window (and a new view) each time it is shown;
// where the user dragged it is forgotten when it is hidden.
class WidgetOverlayWindowController : public OverlayWindowController {
public:
    explicit WidgetOverlayWindowController(Settings &settings);
    ~WidgetOverlayWindowController() override;

    // The window while the strip is shown.
    QWidget *panel() const { return m_panel; }
    OverlayView *view() const { return m_view; }

    static constexpr Qt::WindowFlags panelFlags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

protected:
    void openPanel(SessionController *controller) override;
    void bringPanelToFront() override;
    void closePanel() override;

private:
    Settings &m_settings;
    QPointer<QWidget> m_panel;
    QPointer<OverlayView> m_view;
};
