#pragma once

#include "Platform/Audio/AudioFormat.h"

#include <QFuture>
#include <QString>

// What the PulseAudio server says about its default devices.
struct PulseServerInfo {
    // Empty when the query succeeded; otherwise why no server answered.
    QString error;

    QString defaultSinkName;
    // The source that records what the default sink plays; empty when the sink has none.
    QString defaultSinkMonitor;
    QString defaultSourceName;
    // The default source's human-readable name, or its name when it has no description.
    QString defaultSourceDescription;
    // The default source's native rate and channel count, as 32-bit floats.
    AudioFormat defaultSourceFormat;
    // The default source only records what a sink plays (the server's fallback without a microphone).
    bool defaultSourceIsMonitor = false;

    bool ok() const { return error.isEmpty(); }
    // A microphone or line input to listen to: a default source that is not a sink's monitor.
    bool hasInputSource() const { return ok() && !defaultSourceName.isEmpty() && !defaultSourceIsMonitor; }
    // What the computer plays can be recorded: the default sink has a monitor.
    bool hasOutputMonitor() const { return ok() && !defaultSinkMonitor.isEmpty(); }

    // Asks the server (the one PULSE_SERVER names, or the user's). Blocks for at most a few seconds.
    static PulseServerInfo query();
    // The same on a worker thread, for callers that must not block.
    static QFuture<PulseServerInfo> queryAsync();
};
