#include "App/StorageNotices.h"

#include "Model/HistoryStore.h"
#include "Platform/Core/Settings.h"

#include <QDir>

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
    const QStringList told = settings.value(kToldKey).toStringList();
    const bool fresh =
        std::any_of(files.begin(), files.end(), [&told](const QString &name) { return !told.contains(name); });
    if (!fresh)
        return std::nullopt;
    QString names = files.mid(0, kNamesShown).join(QStringLiteral("、"));
    if (files.size() > kNamesShown)
        names += QStringLiteral(" 等 %1 个").arg(files.size());
    return QStringLiteral("有 %1 个会话文件读不出来，没有列在历史里：%2。它们原样保留在 %3，没有被改动或删除。")
        .arg(files.size())
        .arg(names, QDir::toNativeSeparators(history.dir()));
}

void StorageNotices::told(const HistoryStore &history, Settings &settings)
{
    // Only what is still unreadable: a file that goes and comes back is told again.
    settings.setValue(kToldKey, history.unreadableFiles());
}

QString StorageNotices::tooLargeToSave()
{
    return QStringLiteral("这段会话太长，超出了一个会话文件能保存的上限（%1 MB），之后的句子存不进历史，"
                          "只留在内存里。请在历史里把它导出保存，再开始新的会话。")
        .arg(HistoryStore::maxFileBytes / (1024 * 1024));
}
