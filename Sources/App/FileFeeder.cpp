/*
 * Each start spawns a thread running play, which reads pieces from the reader, hands them to the
 * handler, paces them to the clock when realtime, and reports the frame count to finished. All
 * playbacks started since the last stop share one stop flag: stop sets it, joins every thread and
 * installs a fresh flag. Each playback's own running flag lets start reap the threads that have
 * ended, so the list holds only live or unjoined ones.
 */
#include "App/FileFeeder.h"

#include "Platform/Audio/AudioFileReader.h"

#include <algorithm>
#include <chrono>

namespace {

void play(const std::shared_ptr<AudioFileReader> &reader, const FileFeeder::Handler &handler, bool realtime,
          int pieceFrames, const FileFeeder::Finished &finished, const FileFeeder::Backlogged &backlogged,
          const std::atomic_bool &stopping)
{
    using Clock = std::chrono::steady_clock;
    const AudioFormat format = reader->processingFormat();
    qint64 delivered = 0;
    const qint64 length = reader->lengthFrames();
    // The time the next piece is due: pacing adds each piece's duration to it instead of sleeping
    // a fixed span, so small oversleeps do not add up over a long file.
    Clock::time_point due = Clock::now();
    // A file that declares no length is read to its end.
    while (!stopping.load() && (length < 0 || delivered < length)) {
        // Never further ahead of the receiver than it allows, also at full speed.
        while (backlogged && !stopping.load() && backlogged()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // After a backlog wait, pacing restarts from now, so the file does not rush to make up
            // the time spent waiting.
            due = Clock::now();
        }
        if (stopping.load())
            break;
        PcmBuffer buffer(format, pieceFrames);
        // A failed read or an empty piece ends the playback, which is how a file of unknown length
        // stops.
        if (!reader->read(buffer) || buffer.frameLength() == 0)
            break;
        delivered += buffer.frameLength();
        handler(buffer);
        if (realtime) {
            // For example, 1024 frames at 16000 Hz move the due time 64 ms later.
            due += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(buffer.frameLength() / format.sampleRate));
            // Short sleeps, so that a stop is seen quickly.
            while (!stopping.load() && Clock::now() < due)
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(20)));
        }
    }
    // Called however the loop ended: stopped, failed or complete, with the frames delivered so
    // far.
    finished(delivered);
}

} // namespace

FileFeeder::~FileFeeder()
{
    stop();
}

bool FileFeeder::busy() const
{
    return std::any_of(m_playbacks.begin(), m_playbacks.end(),
                       [](const Playback &playback) { return playback.running->load(); });
}

void FileFeeder::start(std::shared_ptr<AudioFileReader> reader, Handler handler, bool realtime, int pieceFrames,
                       Finished finished, Backlogged backlogged)
{
    // Ended playbacks are joined first, so the list does not grow with every file played.
    reap();
    auto running = std::make_shared<std::atomic_bool>(true);
    std::thread thread([reader = std::move(reader), handler = std::move(handler), realtime, pieceFrames,
                        finished = std::move(finished), backlogged = std::move(backlogged), stopping = m_stop,
                        running] {
        play(reader, handler, realtime, pieceFrames, finished, backlogged, *stopping);
        // Cleared only after play returns, finished included, so reap joins only a thread with no
        // work left.
        running->store(false);
    });
    m_playbacks.push_back({std::move(thread), std::move(running)});
}

void FileFeeder::reap()
{
    for (auto it = m_playbacks.begin(); it != m_playbacks.end();) {
        if (it->running->load()) {
            ++it;
            continue;
        }
        it->thread.join(); // the playback has ended: only its thread is left
        it = m_playbacks.erase(it);
    }
}

void FileFeeder::stop()
{
    // Every playback started since the last stop watches this flag, and each loop checks it before
    // reading or sleeping on.
    m_stop->store(true);
    for (Playback &playback : m_playbacks)
        playback.thread.join();
    m_playbacks.clear();
    // Later playbacks get a flag of their own.
    m_stop = std::make_shared<std::atomic_bool>(false);
}
