#pragma once

#include "Platform/Audio/PulseServerInfo.h"

#include <QCoro/QCoroTask>

// Reads what the application's permissions mean on this system. Linux asks no questions about
// microphones or recording the computer's sound: what counts is whether the sound server offers
// an input source and a monitor of its default output. Virtual so that tests need no sound server.
class PermissionProbe {
public:
    virtual ~PermissionProbe() = default;

    // The sound server's default devices. Asks on a worker thread, so the caller's thread keeps
    // running while the server answers (or does not).
    virtual QCoro::Task<PulseServerInfo> soundServer();

    // The probe of this computer.
    static PermissionProbe &system();
};
