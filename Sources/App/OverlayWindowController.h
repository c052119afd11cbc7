#pragma once

class SessionController;

// Owner of the floating subtitle strip; holds at most one panel. This base keeps the bookkeeping
// and the log lines; the widget subclass draws the panel.
class OverlayWindowController {
public:
    virtual ~OverlayWindowController() = default;

    // Brings an existing panel to the front, else opens one that observes `controller`.
    void show(SessionController *controller);
    // Closes the panel when there is one; logs in every case.
    void hide();

    bool hasPanel() const { return m_panelOpen; }

protected:
    virtual void openPanel(SessionController *) {}
    virtual void bringPanelToFront() {}
    virtual void closePanel() {}

private:
    bool m_panelOpen = false;
};
