#include "App/FileFeeder.h"

#include "Platform/Audio/AudioFileReader.h"

#include <algorithm>
#include <chrono>

FileFeeder::~FileFeeder()
{
    stop();
}

bool FileFeeder::busy() const
{
    return m_running->load();
}

bool FileFeeder::start(std::shared_ptr<AudioFileReader> reader, Handler handler, bool realtime, int pieceFrames,
                       Finished finished, Backlogged backlogged)
{
    if (busy())
        return false;
    if (m_thread.joinable())
        m_thread.join(); // the last playback has ended: only its thread is left
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_running->store(true);
    m_thread = std::thread([reader = std::move(reader), handler = std::move(handler), realtime, pieceFrames,
                            finished = std::move(finished), backlogged = std::move(backlogged), stopping = m_stop,
                            running = m_running] {
        using Clock = std::chrono::steady_clock;
        const AudioFormat format = reader->processingFormat();
        qint64 delivered = 0;
        const qint64 length = reader->lengthFrames();
        Clock::time_point due = Clock::now();
        // A file that declares no length is read to its end.
        while (!stopping->load() && (length < 0 || delivered < length)) {
            // Never further ahead of the receiver than it allows, also at full speed.
            while (backlogged && !stopping->load() && backlogged()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                due = Clock::now();
            }
            if (stopping->load())
                break;
            PcmBuffer buffer(format, pieceFrames);
            if (!reader->read(buffer) || buffer.frameLength() == 0)
                break;
            delivered += buffer.frameLength();
            handler(buffer);
            if (realtime) {
                due += std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(buffer.frameLength() / format.sampleRate));
                // Short sleeps, so that a stop is seen quickly.
                while (!stopping->load() && Clock::now() < due)
                    std::this_thread::sleep_for(
                        std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(20)));
            }
        }
        finished(delivered);
        running->store(false);
    });
    return true;
}

void FileFeeder::stop()
{
    m_stop->store(true);
    if (m_thread.joinable())
        m_thread.join();
}
