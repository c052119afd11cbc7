/*
 * Builds the user-facing notices about the data folder and records in Settings which ones the user
 * has already seen. Unreadable history files are remembered as a fingerprint set, oversized
 * recordings by file name, and an unlockable folder by its path. Each notice function returns
 * nothing when everything it would report was already told. The matching `told…` function
 * overwrites the stored record with the current state, so the record never keeps entries for
 * things that are gone.
 */
#include "App/StorageNotices.h"

#include "App/FingerprintSet.h"
#include "Model/HistoryStore.h"
#include "Platform/Core/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Names listed in the banner; the rest are counted.
constexpr qsizetype kNamesShown = 3;

} // namespace

std::optional<QString> StorageNotices::unusableFolder(const HistoryStore &history)
{
    if (history.folderUsable())
        return std::nullopt;
    return QStringLiteral("数据文件夹无法使用：%1。新的会话现在存不进去（内容只留在内存里）。"
                          "请检查这个文件夹的权限和磁盘，然后重新打开 App。")
        .arg(QDir::toNativeSeparators(history.dir()));
}

std::optional<QString> StorageNotices::unreadableFiles(const HistoryStore &history, const Settings &settings)
{
    const QStringList &files = history.unreadableFiles();
    // No unreadable files means nothing to tell, and the stored fingerprints are not read.
    if (files.isEmpty())
        return std::nullopt;
    const FingerprintSet told = FingerprintSet::decode(settings.value(kToldKey).toString());
    // `fingerprints` walks `unreadableFiles()` in the same order, so index i of prints matches
    // index i of files.
    const QList<quint64> prints = fingerprints(history);
    QStringList fresh;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!told.contains(prints.at(i)))
            fresh.append(files.at(i));
    }
    if (fresh.isEmpty())
        return std::nullopt;
    // Example: five fresh names show the first three joined by "、" followed by " 等 5 个".
    QString names = fresh.mid(0, kNamesShown).join(QStringLiteral("、"));
    if (fresh.size() > kNamesShown)
        names += QStringLiteral(" 等 %1 个").arg(fresh.size());
    // The count in the message covers all unreadable files; the wording says whether only some of
    // the named ones are new.
    const QString which = fresh.size() == files.size() ? QStringLiteral("没有列在历史里：%1").arg(names)
                                                       : QStringLiteral("没有列在历史里，其中新的有：%1").arg(names);
    return QStringLiteral("有 %1 个会话文件读不出来，%2。它们原样保留在 %3，没有被改动或删除。")
        .arg(files.size())
        .arg(which, QDir::toNativeSeparators(history.dir()));
}

void StorageNotices::told(const HistoryStore &history, Settings &settings)
{
    // Only the files there now: one that went is forgotten, so the set stays as small as the folder.
    settings.setValue(kToldKey, FingerprintSet::encode(fingerprints(history)));
    // Removes the keys of the older formats so they do not linger beside the fingerprint set.
    settings.remove(kNamesToldKey);
    settings.remove(kToldUpToKey);
}

QList<quint64> StorageNotices::fingerprints(const HistoryStore &history)
{
    QList<quint64> prints;
    prints.reserve(history.unreadableFiles().size());
    for (const QString &name : history.unreadableFiles())
        prints.append(FingerprintSet::of(QFileInfo(history.dir() + QLatin1Char('/') + name)));
    return prints;
}

QString StorageNotices::tooLargeToSave()
{
    // Integer division truncates, so the shown MB is rounded down.
    return QStringLiteral("这段会话太长，超出了一个会话文件能保存的上限（%1 MB），之后的句子存不进历史，"
                          "只留在内存里。请在历史里把它导出保存，再开始新的会话。")
        .arg(HistoryStore::maxFileBytes / (1024 * 1024));
}

std::optional<QString> StorageNotices::oversizedRecordings(const QStringList &paths, const Settings &settings)
{
    const QStringList told = settings.value(kRecordingsToldKey).toStringList();
    // One unseen file name is enough; the notice then names every path given, not only the new
    // ones.
    const bool fresh = std::any_of(paths.cbegin(), paths.cend(),
                                   [&told](const QString &path) { return !told.contains(QFileInfo(path).fileName()); });
    // An empty list returns here, before `paths.first()` below is reached.
    if (!fresh)
        return std::nullopt;
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    QString shown = names.mid(0, kNamesShown).join(QStringLiteral("、"));
    if (names.size() > kNamesShown)
        shown += QStringLiteral(" 等 %1 个").arg(names.size());
    return QStringLiteral(
               "有 %1 个上次留下的录音文件比闻澜能录下的最长录音（每个声道 8 小时）还大，不是完整写下的录音，"
               "没有从中恢复对话：%2。它们原样保留在 %3，没有被改动或删除；不再需要的话可以自己删除。")
        .arg(paths.size())
        .arg(shown, QDir::toNativeSeparators(QFileInfo(paths.first()).absolutePath()));
}

void StorageNotices::toldRecordings(const QStringList &paths, Settings &settings)
{
    // Only the files still there are remembered: the list never outgrows what is on disk.
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    // An empty list removes the key instead of storing an empty one.
    if (names.isEmpty())
        settings.remove(kRecordingsToldKey);
    else
        settings.setValue(kRecordingsToldKey, names);
}

std::optional<QString> StorageNotices::unlockableFolder(const QString &folder, bool locked, Settings &settings)
{
    // Once the folder can be locked the remembered folder is cleared, so a later failure to lock
    // is told again.
    if (locked) {
        settings.remove(kUnlockableToldKey);
        return std::nullopt;
    }
    // The match is by exact path string: moving the data to another folder tells again.
    if (settings.value(kUnlockableToldKey).toString() == folder)
        return std::nullopt;
    return QStringLiteral("数据文件夹 %1 所在的位置不支持加锁（可能是网络文件夹），闻澜无法确认别的电脑上是否也在用它。"
                          "同一份数据请只在一台电脑上打开闻澜，否则对话可能互相覆盖。")
        .arg(QDir::toNativeSeparators(folder));
}

void StorageNotices::toldUnlockable(const QString &folder, Settings &settings)
{
    // Stores only the one folder, replacing any folder told before.
    settings.setValue(kUnlockableToldKey, folder);
}
