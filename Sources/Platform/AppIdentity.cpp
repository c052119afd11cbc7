#include "Platform/AppIdentity.h"

QString AppIdentity::name()
{
    return QStringLiteral("Vornalis");
}

QString AppIdentity::displayName()
{
    return QStringLiteral("闻澜");
}

QString AppIdentity::version()
{
    return QStringLiteral(VORNALIS_VERSION);
}

bool AppIdentity::isDevelopmentBuild()
{
    return VORNALIS_DEV_BUILD_FLAG;
}

QString AppIdentity::bundleIdentifier()
{
    return isDevelopmentBuild() ? QStringLiteral("org.vornalis.Vornalis.dev")
                                : QStringLiteral("org.vornalis.Vornalis");
}

QString AppIdentity::settingsOrganization()
{
    // A development build keeps its own settings, as it keeps its own data folder.
    return isDevelopmentBuild() ? QStringLiteral("Vornalis-Dev") : QStringLiteral("Vornalis");
}
