#pragma once

#include <QString>
#include <QStringList>

// Archived conversation audio in the data root's "recordings" folder.
class AudioArchiver {
public:
    // The recordings folder; every call creates it owner-only if needed.
    static QString recordingsDir();
    // Removes each named file from the recordings folder; a missing file is no error.
    static void deleteFiles(const QStringList &names);
};
