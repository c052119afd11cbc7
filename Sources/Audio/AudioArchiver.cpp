#include "Audio/AudioArchiver.h"

#include "App/DataRoot.h"
#include "App/PrivateStore.h"

#include <QDir>
#include <QFile>

QString AudioArchiver::recordingsDir()
{
    const QString dir = DataRoot::path() + QStringLiteral("/recordings");
    PrivateStore::makeDirectory(dir);
    return dir;
}

void AudioArchiver::deleteFiles(const QStringList &names)
{
    for (const QString &name : names) {
        // A stored name is a bare file name; anything that would leave the folder is ignored.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String("."))
            continue;
        QFile::remove(recordingsDir() + QLatin1Char('/') + name);
    }
}
