/*
 * Moves an unreadable data file to a free name beside it and logs the result. renameAside tries a
 * UTC-stamped name, then adds -2 up to -100 when earlier names exist; it gives an empty text when
 * all are taken or the rename fails. setAside logs the new name, or the old one when nothing
 * moved.
 */
#include "Model/UnreadableFile.h"

#include "Platform/Core/DiagnosticsLog.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString renameAside(const QString &path, const QDateTime &now)
{
    const QString base =
        path + QStringLiteral(".unreadable-") + now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        // QFile::rename never replaces an existing file, so a copy set aside earlier survives.
        if (QFileInfo::exists(target))
            continue;
        // A failed rename is not retried under the next name.
        return QFile::rename(path, target) ? target : QString();
    }
    return {};
}

} // namespace

QString UnreadableFile::setAside(const QString &path, const QString &label, const QDateTime &now)
{
    QString aside = renameAside(path, now);
    if (aside.isEmpty())
        DiagnosticsLog::shared().log(
            QStringLiteral("⚠️ %1文件无法读取，也未能另存: %2").arg(label, QFileInfo(path).fileName()));
    else
        DiagnosticsLog::shared().log(
            QStringLiteral("⚠️ %1文件无法读取，已另存为: %2").arg(label, QFileInfo(aside).fileName()));
    return aside;
}
