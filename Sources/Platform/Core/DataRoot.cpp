/*
 * Builds the data folder path from the platform's writable generic data location and a name picked
 * by the bundle identifier.
 */
#include "Platform/Core/DataRoot.h"

#include "Platform/Core/AppIdentity.h"

#include <QStandardPaths>

QString DataRoot::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
           + folderName(AppIdentity::bundleIdentifier());
}

QString DataRoot::folderName(const QString &bundleIdentifier)
{
    // An identifier ending in ".Dev" still gets "Vornalis".
    return bundleIdentifier.endsWith(QLatin1String(".dev"), Qt::CaseSensitive) ? QStringLiteral("Vornalis-Dev")
                                                                               : QStringLiteral("Vornalis");
}
