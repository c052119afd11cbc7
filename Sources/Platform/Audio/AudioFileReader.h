#pragma once

#include "Platform/Audio/PcmBuffer.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

// Decodes a file of plain audio (WAV, MP3, FLAC, Ogg, AIFF, AAC, M4A, Matroska and kin; never a
// playlist or list of further files) into 32-bit float buffers with the file's own
// rate and channel count (its processing format). Reads the first audio stream.
class AudioFileReader {
public:
    // Null with `error` set when the file is not a regular file or holds no decodable audio.
    // Returns within seconds whatever the file holds; no other file is opened.
    static std::unique_ptr<AudioFileReader> open(const QString &path, QString *error = nullptr);
    ~AudioFileReader();

    AudioFileReader(const AudioFileReader &) = delete;
    AudioFileReader &operator=(const AudioFileReader &) = delete;

    AudioFormat processingFormat() const { return m_format; }
    // The length the file declares, in frames; -1 when it declares none. Compressed formats may
    // declare an estimate.
    qint64 lengthFrames() const { return m_length; }

    // Fills `buffer` (in the processing format) with up to its capacity of frames and sets its
    // frame length; 0 frames at the end of the file. False on a read or decode failure or a
    // buffer of another format.
    bool read(PcmBuffer &buffer);

    // Goes to `frame` (in the processing format's rate) from the start of the file; the next read
    // begins there. Past the end, the next read gives 0 frames. False when the file cannot seek.
    bool seek(qint64 frame);

private:
    AudioFileReader() = default;
    // Decodes one more frame into the pending samples; false at the end or on a failure.
    bool decodeMore();
    // FFmpeg's interrupt callback: true once the deadline of the open has passed.
    static int interrupted(void *reader);

    AVFormatContext *m_container = nullptr;
    AVCodecContext *m_codec = nullptr;
    SwrContext *m_resampler = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_streamIndex = -1;
    AudioFormat m_format;
    qint64 m_length = -1;
    std::vector<std::vector<float>> m_pending; // decoded samples per channel not yet handed out
    std::size_t m_pendingOffset = 0;
    bool m_inputDone = false;
    bool m_decoderDone = false;
    bool m_failed = false;
    // After a seek: decoded frames before this one are dropped.
    qint64 m_skipTo = -1;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
};
