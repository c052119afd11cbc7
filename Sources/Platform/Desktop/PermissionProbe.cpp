/*
 * soundServer() awaits PulseServerInfo's asynchronous query and returns its result; system() is
 * one process-wide probe.
 */
#include "Platform/Desktop/PermissionProbe.h"

#include <QCoroFuture>

QCoro::Task<PulseServerInfo> PermissionProbe::soundServer()
{
    QFuture<PulseServerInfo> query = PulseServerInfo::queryAsync();
    co_return co_await query;
}

PermissionProbe &PermissionProbe::system()
{
    static PermissionProbe probe;
    return probe;
}
