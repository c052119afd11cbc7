#pragma once

#include "App/SaveDialog.h"
#include "Model/SessionRecord.h"

#include <QString>

#include <functional>
#include <memory>

class DesktopLinks;

// Saving a conversation as Markdown ("md"), plain text ("txt") or bilingual
// subtitles ("srt"): a save panel with a proposed name, the text written as
// UTF-8 all or nothing, then the file shown in the file manager. Nothing is
// logged for an export that succeeds; a write that fails is said on screen with
// its reason and logged with ❌, without the file's name (a conversation's title
// is its first line), and an old file of that name stays whole.
namespace ConversationExport {

using DialogFactory = std::function<std::unique_ptr<SaveDialog>()>;

// The first 24 characters of the title, each "/" among them made "-", then "."
// and `extension`.
QString fileName(const QString &title, const QString &extension);
// "md": Markdown; "srt": bilingual subtitles; anything else: plain text.
QString text(const SessionRecord &record, const QString &extension);
// Writes `text` as UTF-8 with the file's usual permissions and shows it; says
// why on screen when it could not be written. False then.
bool save(const QString &path, const QString &text, DesktopLinks &desktop);

// Asks for the place and returns at once; the rest happens when the panel
// answers.
void run(const SessionRecord &record, const QString &extension, const DialogFactory &dialogs, DesktopLinks &desktop);

} // namespace ConversationExport
