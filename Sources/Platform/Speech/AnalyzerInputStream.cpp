#include "Platform/Speech/AnalyzerInputStream.h"

void AnalyzerInputStream::yield(PcmBuffer buffer)
{
    {
        std::lock_guard locker(m_lock);
        if (m_finished || m_cancelled)
            return;
        m_buffers.push_back(std::move(buffer));
    }
    m_changed.notify_one();
}

void AnalyzerInputStream::finish()
{
    {
        std::lock_guard locker(m_lock);
        m_finished = true;
    }
    m_changed.notify_one();
}

void AnalyzerInputStream::cancel()
{
    {
        std::lock_guard locker(m_lock);
        m_cancelled = true;
        m_buffers.clear();
    }
    m_changed.notify_one();
}

std::optional<PcmBuffer> AnalyzerInputStream::next()
{
    std::unique_lock locker(m_lock);
    m_changed.wait(locker, [this] { return m_cancelled || m_finished || !m_buffers.empty(); });
    if (m_cancelled || m_buffers.empty())
        return std::nullopt;
    PcmBuffer buffer = std::move(m_buffers.front());
    m_buffers.pop_front();
    return buffer;
}

bool AnalyzerInputStream::isCancelled()
{
    std::lock_guard locker(m_lock);
    return m_cancelled;
}
