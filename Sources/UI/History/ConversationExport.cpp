#include "UI/History/ConversationExport.h"

#include "Model/HistoryStore.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "UI/History/ConversationText.h"

#include <QFileInfo>
#include <QSaveFile>

namespace ConversationExport {

QString fileName(const QString &title, const QString &extension)
{
    QString name = ConversationText::leadingCharacters(title, 24);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name + QLatin1Char('.') + extension;
}

QString text(const SessionRecord &record, const QString &extension)
{
    if (extension == QLatin1String("md"))
        return HistoryStore::markdown(record);
    if (extension == QLatin1String("srt"))
        return HistoryStore::srt(record, true);
    return HistoryStore::plainText(record);
}

bool write(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    const QByteArray data = text.toUtf8();
    const bool written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

void run(const SessionRecord &record, const QString &extension, const DialogFactory &dialogs, DesktopLinks &desktop)
{
    if (!dialogs)
        return;
    std::shared_ptr<SaveDialog> panel = dialogs();
    if (!panel)
        return;
    // The handler keeps the panel until it has answered, and its own copy of the
    // record.
    const QString name = fileName(record.title, extension);
    panel->begin(name, [panel, record, extension, &desktop](std::optional<QString> path) {
        if (!path || path->isEmpty())
            return;
        QString error;
        if (!write(*path, text(record, extension), &error)) {
            // The file's name comes from the conversation's first line: the log never holds it.
            const QString name = QFileInfo(*path).fileName();
            error.replace(*path, QStringLiteral("…"));
            if (!name.isEmpty())
                error.replace(name, QStringLiteral("…"));
            DiagnosticsLog::shared().log(QStringLiteral("❌ 导出失败（%1）").arg(error));
            return;
        }
        desktop.revealInFileManager(*path, {});
    });
}

} // namespace ConversationExport
