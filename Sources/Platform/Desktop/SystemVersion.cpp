/*
 * Joins the kernel version and the distribution's name into one diagnostics line.
 */
#include "Platform/Desktop/SystemVersion.h"

#include <QSysInfo>

QString SystemVersion::text()
{
    return QStringLiteral("Linux ") + QSysInfo::kernelVersion() + QStringLiteral(" (") + QSysInfo::prettyProductName()
           + QLatin1Char(')');
}
