#pragma once

#include "Platform/Desktop/SettingsPane.h"

#include <QString>
#include <QUrl>

#include <functional>

// Hands files and addresses to the desktop: shows a file in the file manager, opens an address
// in the user's default program, opens the sound settings. Virtual so that tests can stand in for
// the desktop.
class DesktopLinks {
public:
    // Runs on the main thread when what was asked for could not be shown: no program of the
    // desktop took it.
    using Unshown = std::function<void()>;

    virtual ~DesktopLinks() = default;

    // The real desktop of this session.
    static DesktopLinks &system();

    // Shows the file selected in the file manager (org.freedesktop.FileManager1); where no file
    // manager answers, opens its folder instead; where nothing opens folders either, `unshown`
    // (may be empty). Returns at once.
    virtual void revealInFileManager(const QString &path, Unshown unshown);
    // Says, in place of showing it, that a file the user chose could not be saved: `message`
    // (Chinese, with the reason) and the file's path. The bare desktop has no window to say it
    // in and does nothing; the application's windows show a notice.
    virtual void tellUnsaved(const QString &message, const QString &path);
    // Opens the address with the desktop's default program; `unshown` (may be empty) when no
    // program took it, which may be known only later. Returns at once.
    virtual void openUrl(const QUrl &url, Unshown unshown);
    // Opens what SystemSettingsLink maps the pane to; false when no settings program is
    // installed. Returns at once.
    virtual bool openSystemSettings(SettingsPane pane);
};
