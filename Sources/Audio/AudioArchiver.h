#pragma once

#include "Model/AudioChannel.h"

#include <QString>
#include <QUuid>

#include <optional>

// Archives conversation audio into the recordings folder: AAC-LC, 16 kHz, mono,
// 32 kbit/s in an .m4a file per conversation and channel. Stateless; callable from any thread.
class AudioArchiver {
public:
    static constexpr int sampleRate = 16000;
    static constexpr int bitRate = 32000;
    // Samples handed to the encoder at once (30 s).
    static constexpr qint64 pieceFrames = 480000;

    // Encodes a raw recording (32-bit float, 16 kHz mono) as "<record id>-<channel>.m4a" and
    // returns that file name; nothing when the input is unreadable or empty or encoding failed.
    // The raw file is read in pieces, never whole.
    static std::optional<QString> archive(const QString &pcm, const QUuid &recordID, AudioChannel channel);
};
