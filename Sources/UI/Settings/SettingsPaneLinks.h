#pragma once

#include "Platform/Desktop/DesktopLinks.h"

class SessionController;

// The desktop links of the main window's views, with the one settings pane that is the
// application's own: the translation languages open the usage guide at its translation section
// (how the built-in dictionary and a local translation server are set up). Every other pane and
// link goes to the desktop.
class SettingsPaneLinks : public DesktopLinks {
public:
    SettingsPaneLinks(DesktopLinks &desktop, SessionController &controller);

    void revealInFileManager(const QString &path, Unshown unshown) override;
    void tellUnsaved(const QString &message, const QString &path) override;
    void openUrl(const QUrl &url, Unshown unshown) override;
    bool openSystemSettings(SettingsPane pane) override;

    // The section the next usage guide opens at; asking resets it to the first.
    int takeHelpSection();

private:
    DesktopLinks &m_desktop;
    SessionController &m_controller;
    int m_helpSection = 0;
};
