/*
 * Gives the recordings folder's path and the archived file names, and deletes named files inside
 * that folder.
 */
#include "Model/RecordingsFolder.h"

#include "Model/UuidText.h"
#include "Platform/Core/DataRoot.h"
#include "Platform/Core/PrivateStore.h"

#include <QFile>

QString RecordingsFolder::path()
{
    QString dir = DataRoot::path() + QStringLiteral("/recordings");
    PrivateStore::makeDirectory(dir);
    return dir;
}

QString RecordingsFolder::fileName(const QUuid &recordID, AudioChannel channel)
{
    // The formatted id, a hyphen, the channel's raw value and ".m4a": one name per conversation
    // and channel.
    return UuidText::format(recordID) + QLatin1Char('-') + rawValue(channel) + QStringLiteral(".m4a");
}

void RecordingsFolder::deleteFiles(const QStringList &names)
{
    for (const QString &name : names) {
        // A stored name is a bare file name; anything that would leave the folder is ignored.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")
            || name == QLatin1String("."))
            continue;
        // path() runs again for each name, so the folder is recreated if it is missing when a name
        // is removed.
        QFile::remove(path() + QLatin1Char('/') + name);
    }
}
