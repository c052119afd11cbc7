#pragma once

#include <QMetaType>
#include <QString>

// Where a conversation stands. Only from idle does a conversation start, a scene apply or the
// source change.
enum class SessionState {
    idle,      // no conversation runs
    preparing, // permissions, models, transcribers, capture
    listening, // capture runs and audio is fed to recognition
    paused,    // capture runs and the level is published, nothing is fed
};

// The case name, as the diagnostics report prints it.
QString caseName(SessionState state);

Q_DECLARE_METATYPE(SessionState)
