#pragma once

#include "Model/AudioChannel.h"

#include <QString>
#include <QStringList>
#include <QUuid>

// Where archived conversation audio lives: the data root's "recordings" folder, one
// "<record id>-<channel>.m4a" file per conversation and channel. Callable from any thread.
class RecordingsFolder {
public:
    // The folder; every call creates it owner-only if needed.
    static QString path();
    // The archived file's name for a conversation's channel.
    static QString fileName(const QUuid &recordID, AudioChannel channel);
    // Removes each named file from the folder; a missing file is no error.
    static void deleteFiles(const QStringList &names);
};
