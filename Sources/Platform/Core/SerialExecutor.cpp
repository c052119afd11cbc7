#include "Platform/Core/SerialExecutor.h"

SerialExecutor::SerialExecutor(const QString &name)
{
    m_pool.setObjectName(name);
    m_pool.setMaxThreadCount(1);
    // One long-lived worker; calls still run in order if it is ever replaced.
    m_pool.setExpiryTimeout(-1);
}

SerialExecutor::~SerialExecutor()
{
    m_pool.waitForDone();
}

void SerialExecutor::waitForIdle()
{
    m_pool.waitForDone();
}
