#pragma once

#include "Model/AudioChannel.h"
#include "Platform/Audio/PcmBuffer.h"

#include <QMap>
#include <QString>

#include <functional>

// Raw per-channel recordings of one conversation, keyed by channel.
using RecordingFiles = QMap<AudioChannel, QString>;

// Keeps the converted audio of one conversation, one raw file per channel.
class SessionRecorder {
public:
    virtual ~SessionRecorder() = default;

    // Buffers that arrive after `finish` are dropped.
    virtual void append(const PcmBuffer &converted, AudioChannel channel) = 0;
    // Closes the files; returns the recordings worth keeping (the others are deleted).
    virtual RecordingFiles finish() = 0;
    // Told once, on the calling thread, when a channel's file could not be written.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): by value, as the overrides that keep it
    virtual void setFailureHandler(std::function<void(AudioChannel)> handler) { (void)handler; }
};
