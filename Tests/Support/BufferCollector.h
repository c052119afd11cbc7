#pragma once

#include "Platform/Audio/PcmBuffer.h"

#include <mutex>
#include <vector>

// Keeps the buffers a capture delivers on its own thread, for the test thread to look at.
class BufferCollector {
public:
    void add(const PcmBuffer &buffer)
    {
        std::lock_guard lock(m_mutex);
        m_buffers.push_back(buffer);
    }
    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_buffers.size();
    }
    std::vector<PcmBuffer> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_buffers, {});
    }

private:
    mutable std::mutex m_mutex;
    std::vector<PcmBuffer> m_buffers;
};
