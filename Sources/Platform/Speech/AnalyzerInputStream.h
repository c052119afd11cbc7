#pragma once

#include "Platform/Audio/PcmBuffer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// The audio input of a SpeechAnalyzer: an unbounded queue that the main thread fills and the
// analyzer's worker drains. Yielding never waits; a producer that can wait (a file played at full
// speed) watches `queuedFrames` instead.
class AnalyzerInputStream {
public:
    AnalyzerInputStream() = default;
    ~AnalyzerInputStream();
    AnalyzerInputStream(const AnalyzerInputStream &) = delete;
    AnalyzerInputStream &operator=(const AnalyzerInputStream &) = delete;

    // Frames waiting for a recogniser in every stream of the process; any thread.
    static qint64 queuedFrames();

    // Dropped after finish().
    void yield(PcmBuffer buffer);
    // The end of the input: the worker drains what is queued, then sees the end.
    void finish();
    // Stops the worker at once; what is queued is dropped.
    void cancel();

    bool isCancelled();
    // Whether buffers wait for the worker.
    bool hasQueued();

    // Blocks until a buffer or the end (nothing) is there.
    std::optional<PcmBuffer> next();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<PcmBuffer> m_buffers;
    bool m_finished = false;
    bool m_cancelled = false;
};
