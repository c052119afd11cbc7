#pragma once

#include "Platform/AudioFormat.h"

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

    bool ok() const { return error.isEmpty(); }

    // Asks the server (the one PULSE_SERVER names, or the user's). Blocks for at most a few seconds.
    static PulseServerInfo query();
    // The same on a worker thread, for callers that must not block.
    static QFuture<PulseServerInfo> queryAsync();
};
