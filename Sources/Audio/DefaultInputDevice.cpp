/*
 * Returns the sound server's description of its default source, or "未知设备" when the query fails or
 * either field is empty.
 */
#include "Audio/DefaultInputDevice.h"

#include "Platform/Audio/PulseServerInfo.h"

QString defaultInputDeviceName()
{
    const PulseServerInfo info = PulseServerInfo::query();
    if (!info.ok() || info.defaultSourceName.isEmpty() || info.defaultSourceDescription.isEmpty())
        return QStringLiteral("未知设备");
    return info.defaultSourceDescription;
}
