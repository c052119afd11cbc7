/*
 * Builds the per-user data folder from the platform's generic data location and a folder name
 * chosen by the bundle identifier, so development builds keep their data apart.
 */
#include "App/DataRoot.h"

#include "Platform/AppIdentity.h"

#include <QStandardPaths>

QString DataRoot::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
           + folderName(AppIdentity::bundleIdentifier());
}

QString DataRoot::folderName(const QString &bundleIdentifier)
{
    // Only a case-sensitive ".dev" ending selects the development folder; "x.DEV" gets the regular
    // one.
    return bundleIdentifier.endsWith(QLatin1String(".dev"), Qt::CaseSensitive) ? QStringLiteral("Vornalis-Dev")
                                                                                : QStringLiteral("Vornalis");
}
