#pragma once

#include "Platform/Core/AtomicFile.h"

#include <QByteArray>
#include <QString>

class DesktopLinks;

// A file saved at a place the user chose (an export, a report), then shown in the file manager.
// It is written all or nothing; a write that fails is said on screen with its reason in place of
// showing the file, and logged without the file's name (a conversation's title names its
// exports). An old file of that name then stays as it was.
class ChosenFile {
public:
    // `failure` names what failed, for the notice and the log ("导出失败"). True when written.
    static bool save(const QString &path, const QByteArray &data, AtomicFile::Access access, const QString &failure,
                     DesktopLinks &desktop);
};
