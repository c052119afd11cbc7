/*
 * Presents an AudioFileReader as a read-only, sequential QIODevice. readData refills one buffer of
 * chunkFrames frames from the reader whenever the frames past m_offset run out, then copies them
 * out interleaved. setPosition seeks the reader and drops whatever the buffer still held. m_end
 * stays set once the reader gives nothing more, until the next successful seek.
 */
#include "Platform/Audio/AudioFileStream.h"

#include <algorithm>
#include <cmath>

namespace {
// Frames decoded per pass: 0.25 s at 16 kHz.
constexpr int chunkFrames = 4096;
} // namespace

std::unique_ptr<AudioFileStream> AudioFileStream::open(const QString &path, QString *error)
{
    std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(path, error);
    if (!reader)
        return nullptr;
    std::unique_ptr<AudioFileStream> stream(new AudioFileStream(std::move(reader)));
    // Reads on a QIODevice that was never opened fail, so the base device is opened here.
    stream->QIODevice::open(QIODevice::ReadOnly);
    return stream;
}

AudioFileStream::AudioFileStream(std::unique_ptr<AudioFileReader> reader)
    : m_reader(std::move(reader)), m_buffer(m_reader->processingFormat(), chunkFrames)
{
}

double AudioFileStream::duration() const
{
    const qint64 frames = m_reader->lengthFrames();
    return frames > 0 ? double(frames) / format().sampleRate : 0.0;
}

bool AudioFileStream::setPosition(double seconds)
{
    // NaN, infinite and negative times all seek to the start; 1.5 s at 44100 Hz seeks to frame
    // 66150.
    const double at = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    if (!m_reader->seek(qint64(std::llround(at * format().sampleRate))))
        return false;
    m_buffer.setFrameLength(0);
    m_offset = 0;
    m_end = false;
    return true;
}

qint64 AudioFileStream::readData(char *data, qint64 maxSize)
{
    const int channels = format().channelCount;
    const qint64 frameBytes = qint64(sizeof(float)) * channels;
    auto *out = reinterpret_cast<float *>(data);
    // A partial frame left over in maxSize is not written: 100 bytes of stereo (8 bytes a frame)
    // give 12 frames, 96 bytes.
    const qint64 wanted = maxSize / frameBytes;
    qint64 written = 0;
    while (written < wanted) {
        if (m_offset >= m_buffer.frameLength()) {
            m_offset = 0;
            // A read failure ends the stream just as the file's end does.
            if (m_end || !m_reader->read(m_buffer) || m_buffer.frameLength() == 0) {
                m_buffer.setFrameLength(0);
                m_end = true;
                break;
            }
        }
        const qint64 take = std::min<qint64>(wanted - written, m_buffer.frameLength() - m_offset);
        for (qint64 i = 0; i < take; ++i) {
            for (int c = 0; c < channels; ++c)
                out[(written + i) * channels + c] = m_buffer.floatChannelData(c)[m_offset + i];
        }
        written += take;
        m_offset += int(take);
    }
    return written * frameBytes;
}

qint64 AudioFileStream::writeData(const char *, qint64)
{
    return -1;
}
