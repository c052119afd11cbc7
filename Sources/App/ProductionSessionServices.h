#pragma once

#include "App/SessionServices.h"

// The services of the running application: the real capture, recognition, recording and gate.
SessionServices productionSessionServices(Clock &clock, Settings &settings);
