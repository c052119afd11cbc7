#pragma once

#include "Platform/Desktop/SettingsPane.h"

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
    // Opens what SystemSettingsLink maps the pane to; false when no settings program is
    // installed. Returns at once.
    virtual bool openSystemSettings(SettingsPane pane);
};
