#pragma once

#include "Platform/Audio/PcmBuffer.h"

#include <QString>

#include <memory>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVIOContext;
struct AVStream;

// Writes AAC-LC audio into an MPEG-4 audio (.m4a) file with FFmpeg's own encoder. The file is
// owner-only (0600) from the moment it is created, also when it replaces an older one.
class AacFileWriter {
public:
    // Null with `error` set when the file or the encoder cannot be opened.
    static std::unique_ptr<AacFileWriter> create(const QString &path, int sampleRate, int channels, int bitRate,
                                                 QString *error);
    // Closes the file; without `finish` it is left incomplete.
    ~AacFileWriter();

    AacFileWriter(const AacFileWriter &) = delete;
    AacFileWriter &operator=(const AacFileWriter &) = delete;

    // The format `write` takes: 32-bit float with the file's rate and channels.
    AudioFormat format() const { return m_format; }

    // Encodes the valid frames of `buffer`.
    bool write(const PcmBuffer &buffer, QString *error);
    // Encodes what is left, completes the file and closes it.
    bool finish(QString *error);

private:
    AacFileWriter() = default;
    bool encode(AVFrame *frame, QString *error);
    bool sendPending(QString *error);

    static int writeBytes(void *opaque, uint8_t *data, int size);
    static int64_t seekTo(void *opaque, int64_t offset, int whence);

    int m_fd = -1;
    AudioFormat m_format;
    AVIOContext *m_io = nullptr;
    AVFormatContext *m_container = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    int m_filled = 0; // frames waiting in m_frame
    int64_t m_nextPts = 0;
    bool m_finished = false;
};
