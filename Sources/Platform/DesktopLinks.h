#pragma once

#include <QString>
#include <QUrl>

// Hands files and addresses to the desktop: shows a file in the file manager, opens an address
// in the user's default program, opens the sound settings. Virtual so that tests can stand in for
// the desktop.
class DesktopLinks {
public:
    virtual ~DesktopLinks() = default;

    // The real desktop of this session.
    static DesktopLinks &system();

    // Shows the file selected in the file manager (org.freedesktop.FileManager1); where no file
    // manager answers, opens its folder instead. Returns at once.
    virtual void revealInFileManager(const QString &path);
    // Opens the address with the desktop's default program; false when nothing could open it.
    virtual bool openUrl(const QUrl &url);
    // Opens the desktop's sound settings for a pane of SystemSettingsLink; false when the pane is
    // unknown or no sound settings program is installed. Returns at once.
    virtual bool openSystemSettings(const QString &pane);
};
