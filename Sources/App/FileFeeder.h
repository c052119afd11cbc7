#pragma once

#include "Platform/Audio/PcmBuffer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class AudioFileReader;

// Plays audio files into handlers, each on a thread of its own; several may play at once. The
// owner's end stops every playback and waits for its thread, so nothing they do outlives the owner.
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
    // Starts playing `reader` in pieces of `pieceFrames`, in real time or at full speed, beside
    // whatever else plays; the caller bounds how many.
    void start(std::shared_ptr<AudioFileReader> reader, Handler handler, bool realtime, int pieceFrames,
               Finished finished, Backlogged backlogged = {});
    // Stops every playback and waits for their threads; each `finished` is still called.
    void stop();

private:
    struct Playback {
        std::thread thread;
        std::shared_ptr<std::atomic_bool> running;
    };
    // Joins the threads of playbacks that have ended.
    void reap();

    std::vector<Playback> m_playbacks;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
};
