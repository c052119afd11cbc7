/*
 * Chooses xcb only when QT_QPA_PLATFORM is empty or unset and DISPLAY is set; otherwise Qt's own
 * choice stands.
 */
#include "Platform/Desktop/X11PlatformChoice.h"

QByteArray X11PlatformChoice::platformFor(const QByteArray &requestedPlatform, const QByteArray &display)
{
    if (!requestedPlatform.isEmpty() || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

void X11PlatformChoice::apply()
{
    const QByteArray platform = platformFor(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
