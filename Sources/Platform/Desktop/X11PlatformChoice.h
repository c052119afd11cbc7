#pragma once

#include <QByteArray>

// The global hot key and the subtitle strip need X11. On a Wayland session Qt would take its
// Wayland platform, so the application names xcb (XWayland) whenever an X display is there and
// the user has not chosen a platform.
class X11PlatformChoice {
public:
    // The platform to name for these variables' values; empty leaves Qt's own choice.
    static QByteArray platformFor(const QByteArray &requestedPlatform, const QByteArray &display);
    // Sets QT_QPA_PLATFORM accordingly. Call before the application object exists.
    static void apply();
};
