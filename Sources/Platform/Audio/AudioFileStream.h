#pragma once

#include "Platform/Audio/AudioFileReader.h"
#include "Platform/Audio/PcmBuffer.h"

#include <QIODevice>

#include <memory>

// An audio file as a stream of interleaved 32-bit float frames for an audio sink to pull, decoded
// a piece at a time as the sink asks, from a position that can be set. Nothing is decoded ahead,
// so a recording of hours takes no more memory than one of seconds. Main thread only.
class AudioFileStream final : public QIODevice {
    Q_OBJECT

public:
    // Null with `error` set when the file holds no decodable audio. Opened for reading.
    static std::unique_ptr<AudioFileStream> open(const QString &path, QString *error = nullptr);

    AudioFormat format() const { return m_reader->processingFormat(); }
    // Seconds the file declares; 0 when it declares none.
    double duration() const;
    // The next frame read comes from `seconds` into the file.
    bool setPosition(double seconds);

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_end && m_offset >= m_buffer.frameLength(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    explicit AudioFileStream(std::unique_ptr<AudioFileReader> reader);

    std::unique_ptr<AudioFileReader> m_reader;
    // Decoded frames not yet handed out start at m_offset.
    PcmBuffer m_buffer;
    int m_offset = 0;
    bool m_end = false;
};
