#pragma once

#include "App/SessionServices.h"

// The services of the running application: the real capture, recognition, recording and gate.
SessionServices productionSessionServices(Clock &clock, Settings &settings);
// The sound server's socket watched for the server's return (the `watchSoundServer` service).
std::unique_ptr<QObject> watchPulseSocket(std::function<void()> changed);
