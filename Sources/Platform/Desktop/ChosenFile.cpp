/*
 * Writes through AtomicFile and reveals the file on success; on a nonzero error logs the failure
 * with its reason and tells the desktop, adding that the old file is unchanged when one existed
 * before the write.
 */
#include "Platform/Desktop/ChosenFile.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Desktop/DesktopLinks.h"

#include <QFileInfo>

bool ChosenFile::save(const QString &path, const QByteArray &data, AtomicFile::Access access, const QString &failure,
                      DesktopLinks &desktop)
{
    const bool existed = QFileInfo(path).isFile();
    const int error = AtomicFile::write(path, data, access);
    if (error == 0) {
        desktop.revealInFileManager(path, {});
        return true;
    }
    const QString reason = AtomicFile::reason(error);
    DiagnosticsLog::shared().log(QStringLiteral("❌ %1（%2）").arg(failure, reason));
    const QString kept = existed ? QStringLiteral("原有的同名文件没有改动。") : QString();
    desktop.tellUnsaved(QStringLiteral("%1：%2。").arg(failure, reason) + kept, path);
    return false;
}
