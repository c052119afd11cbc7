#pragma once

#include "Platform/Audio/PcmBuffer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class AudioFileReader;

// Plays one audio file at a time into a handler, on a thread of its own. The owner's end stops
// the playback and waits for the thread, so nothing it does outlives the owner.
class FileFeeder {
public:
    using Handler = std::function<void(const PcmBuffer &)>;
    // Called on the feeding thread with the number of frames delivered.
    using Finished = std::function<void(qint64 frames)>;
    // Asked on the feeding thread before each piece: true while the receiver still holds too much
    // of what it was given, and the file waits. This bounds the memory a feed takes.
    using Backlogged = std::function<bool()>;

    FileFeeder() = default;
    ~FileFeeder();
    FileFeeder(const FileFeeder &) = delete;
    FileFeeder &operator=(const FileFeeder &) = delete;

    // True while a file is playing.
    bool busy() const;
    // Starts playing `reader` in pieces of `pieceFrames`, in real time or at full speed. False
    // (nothing started) while another file plays.
    bool start(std::shared_ptr<AudioFileReader> reader, Handler handler, bool realtime, int pieceFrames,
               Finished finished, Backlogged backlogged = {});
    // Stops the playback and waits for its thread; `finished` is still called.
    void stop();

private:
    std::thread m_thread;
    std::shared_ptr<std::atomic_bool> m_running = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
};
