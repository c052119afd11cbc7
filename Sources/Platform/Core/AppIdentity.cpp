/*
 * Fixed names and a version taken from a build-time macro. One flag in this file, false until
 * setDevelopmentBuild is called, switches the bundle identifier and the settings organisation to
 * their development variants.
 */
#include "Platform/Core/AppIdentity.h"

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

namespace {
// Not synchronised, so it must be set before other threads read it.
bool developmentBuild = false;
}

bool AppIdentity::isDevelopmentBuild()
{
    return developmentBuild;
}

void AppIdentity::setDevelopmentBuild(bool development)
{
    developmentBuild = development;
}

QString AppIdentity::bundleIdentifier()
{
    return isDevelopmentBuild() ? QStringLiteral("org.vornalis.Vornalis.dev") : QStringLiteral("org.vornalis.Vornalis");
}

QString AppIdentity::settingsOrganization()
{
    // A development build keeps its own settings, as it keeps its own data folder.
    return isDevelopmentBuild() ? QStringLiteral("Vornalis-Dev") : QStringLiteral("Vornalis");
}
