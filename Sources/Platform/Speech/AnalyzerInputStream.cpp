/*
 * A mutex-guarded deque with a condition variable. yield, finish and cancel wake the worker
 * blocked in next. A process-wide atomic counts the frames queued in every stream. Each push adds
 * a buffer's frames, and each pop, cancel and destruction subtracts them, so the count returns to
 * zero as streams drain or are destroyed.
 */
#include "Platform/Speech/AnalyzerInputStream.h"

#include <atomic>

namespace {

// Trivially destructible: worker threads may still count while the process ends.
std::atomic<qint64> &queued()
{
    static std::atomic<qint64> frames{0};
    return frames;
}

qint64 framesIn(const std::deque<PcmBuffer> &buffers)
{
    qint64 frames = 0;
    for (const PcmBuffer &buffer : buffers)
        frames += buffer.frameLength();
    return frames;
}

} // namespace

AnalyzerInputStream::~AnalyzerInputStream()
{
    queued() -= framesIn(m_buffers);
}

qint64 AnalyzerInputStream::queuedFrames()
{
    return queued().load();
}

void AnalyzerInputStream::yield(PcmBuffer buffer)
{
    {
        std::lock_guard locker(m_lock);
        // After finish or cancel, the buffer is dropped before it is counted.
        if (m_finished || m_cancelled)
            return;
        queued() += buffer.frameLength();
        m_buffers.push_back(std::move(buffer));
    }
    m_changed.notify_one();
}

bool AnalyzerInputStream::hasQueued()
{
    std::lock_guard locker(m_lock);
    return !m_buffers.empty();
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
        // The dropped frames leave the process-wide count together with the buffers.
        queued() -= framesIn(m_buffers);
        m_buffers.clear();
    }
    m_changed.notify_one();
}

std::optional<PcmBuffer> AnalyzerInputStream::next()
{
    std::unique_lock locker(m_lock);
    m_changed.wait(locker, [this] { return m_cancelled || m_finished || !m_buffers.empty(); });
    // After finish, queued buffers are still handed out, and the end comes only once the queue is
    // empty. After cancel, nothing is returned at once.
    if (m_cancelled || m_buffers.empty())
        return std::nullopt;
    PcmBuffer buffer = std::move(m_buffers.front());
    m_buffers.pop_front();
    // Subtracted only after the pop, so while the worker still waits, queuedFrames includes this
    // buffer.
    queued() -= buffer.frameLength();
    return buffer;
}

bool AnalyzerInputStream::isCancelled()
{
    std::lock_guard locker(m_lock);
    return m_cancelled;
}
