/*
 * Exports one conversation. `run` asks the injected factory for a save panel and proposes
 * `fileName`. Once the panel answers with a path, it renders the record through `text` and writes
 * it with `save`. Nothing happens without a factory, a panel or a chosen path.
 */
#include "UI/History/ConversationExport.h"

#include "Model/HistoryStore.h"
#include "Platform/Desktop/ChosenFile.h"
#include "UI/History/ConversationText.h"

namespace ConversationExport {

QString fileName(const QString &title, const QString &extension)
{
    // The title is cut by user-perceived characters, so an emoji or combined character is never
    // split; with "md" a title "a/b" becomes "a-b.md".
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

bool save(const QString &path, const QString &text, DesktopLinks &desktop)
{
    return ChosenFile::save(path, text.toUtf8(), AtomicFile::Access::shared, QStringLiteral("导出失败"), desktop);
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
        // A cancelled panel or an empty path writes nothing.
        if (!path || path->isEmpty())
            return;
        save(*path, text(record, extension), desktop);
    });
}

} // namespace ConversationExport
