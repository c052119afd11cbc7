#include "Platform/Core/DataFileLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// Deep enough for build/Tests/<Folder>/<Sub>/ under the source tree.
constexpr int levelsUp = 6;

QString searchAbove(const QString &start, const QString &relative)
{
    QDir dir(start);
    // The start folder plus up to six parents, stopping early at the root.
    for (int level = 0; level <= levelsUp; ++level) {
        const QString candidate = dir.filePath(relative);
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
        if (!dir.cdUp())
            break;
    }
    return {};
}

} // namespace

QString DataFileLocator::find(const QString &folder, const QString &fileName)
{
    return find(folder, fileName, executableFolder());
}

QString DataFileLocator::find(const QString &folder, const QString &fileName, const QString &executableFolder)
{
    const QString installed = QDir(executableFolder).filePath(QStringLiteral("../share/vornalis/") + fileName);
    if (QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    const QString relative = QStringLiteral("third_party_data/") + folder + QLatin1Char('/') + fileName;
    for (const QString &start : {executableFolder, qEnvironmentVariable("VORNALIS_SOURCE_DIR"), QDir::currentPath()}) {
        if (start.isEmpty())
            continue;
        QString found = searchAbove(start, relative);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString DataFileLocator::executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object, the executable's folder comes from resolving /proc/self/exe.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}
