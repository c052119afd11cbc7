#pragma once

#include <QString>

// The name of the default input device, or "未知设备". Asks the sound server, so it may block
// briefly.
QString defaultInputDeviceName();
