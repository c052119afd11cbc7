/*
 * Tracks whether the one panel is open, so show() opens it only once and later calls bring it to
 * the front, while hide() closes only an open panel.
 */
#include "App/OverlayWindowController.h"

#include "Platform/Core/DiagnosticsLog.h"

void OverlayWindowController::show(SessionController *controller)
{
    if (m_panelOpen) {
        bringPanelToFront();
        return;
    }
    openPanel(controller);
    m_panelOpen = true;
    DiagnosticsLog::shared().log(QStringLiteral("悬浮字幕条已打开"));
}

void OverlayWindowController::hide()
{
    if (m_panelOpen) {
        closePanel();
        m_panelOpen = false;
    }
    DiagnosticsLog::shared().log(QStringLiteral("悬浮字幕条已关闭"));
}
