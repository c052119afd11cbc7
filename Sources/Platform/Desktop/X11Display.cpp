/*
 * Borrows the XCB connection and Xlib display from Qt's running X11 platform instead of opening
 * its own, and turns key symbols into key codes through Xlib.
 */
#include "Platform/Desktop/X11Display.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

std::optional<X11Display> X11Display::current()
{
    // Null when no application exists or it is only a QCoreApplication.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return std::nullopt;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !x11->display())
        return std::nullopt;
    X11Display result;
    result.connection = x11->connection();
    result.display = x11->display();
    result.root = static_cast<std::uint32_t>(DefaultRootWindow(result.display));
    return result;
}

std::uint8_t X11Display::keycodeOf(unsigned long keysym) const
{
    return static_cast<std::uint8_t>(XKeysymToKeycode(display, static_cast<KeySym>(keysym)));
}
