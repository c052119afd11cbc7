/*
 * Decodes the best audio stream of a local file to planar 32-bit float at the file's own rate and
 * channel count. `open` accepts only a regular file and opens it through its descriptor, allowing
 * only plain audio containers and the file protocol. It then sets up the decoder and a
 * libswresample context that changes only the sample format, and estimates the length. `read`
 * copies samples out of the per-channel `m_pending` planes and refills them through `decodeMore`,
 * which alternates between receiving frames and reading packets. `seek` moves the demuxer back to
 * a position at or before the target and sets `m_skipTo`, so that `decodeMore` drops the samples
 * that come before it.
 */
#include "Platform/Audio/AudioFileReader.h"

#include "Platform/Audio/FfmpegError.h"
#include "Platform/Audio/ValidSamples.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plain audio containers only: a playlist or concat list names further files or addresses, and
// opening one of those (a FIFO beside it, a device) could wait for ever. mov stays for the
// conversation archives, with its references to other files off.
constexpr const char *kAudioContainers = "wav,w64,mp3,flac,ogg,aiff,caf,au,aac,mov,matroska";
// Opening and probing a file of plain audio takes milliseconds; this bounds a pathological one.
constexpr auto kOpenDeadline = std::chrono::seconds(5);

} // namespace

std::unique_ptr<AudioFileReader> AudioFileReader::open(const QString &path, QString *error)
{
    // Every failure path can assign `why` without checking whether the caller asked for the error.
    QString ignored;
    QString &why = error ? *error : ignored;
    // Opened without blocking and checked through the descriptor: a name swapped for a pipe
    // after a check of the name would block the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    // Directories, devices, pipes and anything else that is not a regular file are refused before
    // FFmpeg sees them.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        why = QStringLiteral("not a regular file");
        return nullptr;
    }

    std::unique_ptr<AudioFileReader> reader(new AudioFileReader);
    reader->m_container = avformat_alloc_context();
    if (!reader->m_container) {
        ::close(fd);
        why = QStringLiteral("out of memory");
        return nullptr;
    }
    // The deadline bounds only opening and probing; `interrupted` compares the current time
    // against it.
    reader->m_deadline = std::chrono::steady_clock::now() + kOpenDeadline;
    reader->m_container->interrupt_callback = {&AudioFileReader::interrupted, reader.get()};
    AVDictionary *options = nullptr;
    // The format whitelist limits probing to `kAudioContainers`, the protocol whitelist keeps the
    // demuxer to files, and `enable_drefs` off stops mov from following references.
    av_dict_set(&options, "format_whitelist", kAudioContainers, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    // The same file through its descriptor, never a name that could have changed since.
    const QByteArray url = "file:/proc/self/fd/" + QByteArray::number(fd);
    // On failure, `avformat_open_input` frees the context and nulls the pointer, so the destructor
    // has nothing left to close.
    int rc = avformat_open_input(&reader->m_container, url.constData(), nullptr, &options);
    av_dict_free(&options);
    ::close(fd);
    if (rc < 0) {
        why = ffmpegErrorText(rc);
        return nullptr;
    }
    rc = avformat_find_stream_info(reader->m_container, nullptr);
    if (rc < 0) {
        why = ffmpegErrorText(rc);
        return nullptr;
    }
    const AVCodec *decoder = nullptr;
    // On success the return value is the stream's index, which becomes `m_streamIndex`.
    rc = av_find_best_stream(reader->m_container, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (rc < 0 || !decoder) {
        why = rc < 0 ? ffmpegErrorText(rc) : QStringLiteral("no decoder");
        return nullptr;
    }
    reader->m_streamIndex = rc;
    AVStream *stream = reader->m_container->streams[rc];

    reader->m_codec = avcodec_alloc_context3(decoder);
    if (!reader->m_codec || avcodec_parameters_to_context(reader->m_codec, stream->codecpar) < 0) {
        why = QStringLiteral("decoder could not be set up");
        return nullptr;
    }
    rc = avcodec_open2(reader->m_codec, decoder, nullptr);
    if (rc < 0) {
        why = ffmpegErrorText(rc);
        return nullptr;
    }
    const int rate = reader->m_codec->sample_rate;
    const int channels = reader->m_codec->ch_layout.nb_channels;
    // A header claiming 1 Hz would have a small file grow into gigabytes once resampled.
    constexpr int minimumRate = 8000;
    constexpr int maximumRate = 384000;
    constexpr int maximumChannels = 32;
    // For example, 22050 Hz stereo passes, while 4000 Hz or 64 channels is refused.
    if (rate < minimumRate || rate > maximumRate || channels <= 0 || channels > maximumChannels) {
        why = QStringLiteral("unusable header: %1 Hz, %2 channels").arg(rate).arg(channels);
        return nullptr;
    }
    reader->m_format = AudioFormat::float32(rate, channels);

    AVChannelLayout layout;
    // An unspecified layout is replaced by the default layout for that channel count so that
    // swresample gets a usable one.
    if (reader->m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, channels);
    else
        av_channel_layout_copy(&layout, &reader->m_codec->ch_layout);
    // The same layout and rate are used on both sides, so the context only converts the decoder's
    // sample format to planar float, one sample in for one sample out.
    rc = swr_alloc_set_opts2(&reader->m_resampler, &layout, AV_SAMPLE_FMT_FLTP, rate, &layout,
                             reader->m_codec->sample_fmt, rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (rc < 0 || swr_init(reader->m_resampler) < 0) {
        why = QStringLiteral("sample format conversion could not be set up");
        return nullptr;
    }

    // The length in frames prefers the stream's duration in its own time base, then the
    // container's in AV_TIME_BASE units. For example, 2.5 s at 44100 Hz is 110250 frames. When
    // neither duration is known, `m_length` keeps its initial value.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        reader->m_length = av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
    else if (reader->m_container->duration != AV_NOPTS_VALUE && reader->m_container->duration > 0)
        reader->m_length =
            av_rescale_q(reader->m_container->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate});

    reader->m_packet = av_packet_alloc();
    reader->m_frame = av_frame_alloc();
    if (!reader->m_packet || !reader->m_frame) {
        why = QStringLiteral("out of memory");
        return nullptr;
    }
    // There is one pending plane per channel; `read` and `decodeMore` take plane 0's size as the
    // size of all of them.
    reader->m_pending.assign(static_cast<std::size_t>(channels), {});
    // Reading a regular file goes at the speed of the disk, however long the file.
    reader->m_deadline = std::chrono::steady_clock::time_point::max();
    return reader;
}

int AudioFileReader::interrupted(void *reader)
{
    // A nonzero return makes the blocking FFmpeg call give up with an error.
    return std::chrono::steady_clock::now() > static_cast<AudioFileReader *>(reader)->m_deadline ? 1 : 0;
}

AudioFileReader::~AudioFileReader()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    swr_free(&m_resampler);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_container);
}

bool AudioFileReader::decodeMore()
{
    // The loop runs until a frame yields samples, the input and decoder are exhausted, or an error
    // sets `m_failed`.
    while (!m_failed && !m_decoderDone) {
        int rc = avcodec_receive_frame(m_codec, m_frame);
        if (rc == 0) {
            qint64 skip = 0;
            // After a seek, a frame may start before the target, and `skip` counts its samples to
            // drop. For example, a target of 10000 and a 1152-sample frame starting at 9216 give a
            // skip of 784; samples remain, so `m_skipTo` is cleared.
            if (m_skipTo >= 0 && m_frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                const AVRational rate{1, int(m_format.sampleRate)};
                const qint64 first =
                    av_rescale_q(m_frame->best_effort_timestamp, m_container->streams[m_streamIndex]->time_base, rate);
                skip = std::clamp<qint64>(m_skipTo - first, 0, m_frame->nb_samples);
                if (skip < m_frame->nb_samples)
                    m_skipTo = -1;
            }
            // A frame lying wholly before the target is dropped without being converted.
            if (skip == m_frame->nb_samples) {
                av_frame_unref(m_frame);
                continue;
            }
            // Output is appended after the samples already pending: each plane grows by the most
            // swresample may produce, then shrinks to what it actually produced.
            const int room = swr_get_out_samples(m_resampler, m_frame->nb_samples);
            std::vector<uint8_t *> planes(m_pending.size());
            const std::size_t start = m_pending.front().size();
            for (std::size_t c = 0; c < m_pending.size(); ++c) {
                m_pending[c].resize(start + static_cast<std::size_t>(room));
                planes[c] = reinterpret_cast<uint8_t *>(m_pending[c].data() + start);
            }
            const int produced = swr_convert(m_resampler, planes.data(), room,
                                             const_cast<const uint8_t **>(m_frame->extended_data), m_frame->nb_samples);
            av_frame_unref(m_frame);
            for (auto &plane : m_pending)
                plane.resize(start + static_cast<std::size_t>(std::max(0, produced)));
            if (produced < 0) {
                m_failed = true;
                return false;
            }
            // The same rate in and out: the frame's samples come out one for one.
            m_pendingOffset += static_cast<std::size_t>(std::min<qint64>(skip, produced));
            if (produced > 0)
                return true;
            // A frame that produced nothing sends the loop round again.
            continue;
        }
        if (rc == AVERROR_EOF) {
            m_decoderDone = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            m_failed = true;
            return false;
        }
        // EAGAIN after the flush packet has been sent means no more frames will come.
        if (m_inputDone) { // the decoder wants input that will not come
            m_decoderDone = true;
            return false;
        }
        rc = av_read_frame(m_container, m_packet);
        if (rc == AVERROR_EOF) {
            m_inputDone = true;
            // A null packet puts the decoder into draining, so the frames it holds come out before
            // AVERROR_EOF.
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        if (rc < 0) {
            m_failed = true;
            return false;
        }
        // Packets of other streams are released without being decoded.
        if (m_packet->stream_index == m_streamIndex) {
            // A damaged packet is skipped; decoding goes on with the next one.
            avcodec_send_packet(m_codec, m_packet);
        }
        av_packet_unref(m_packet);
    }
    return false;
}

bool AudioFileReader::read(PcmBuffer &buffer)
{
    // The length is cleared first, so a refused or empty read never shows stale frames.
    buffer.setFrameLength(0);
    if (!(buffer.format() == m_format))
        return false;
    const int capacity = buffer.frameCapacity();
    int filled = 0;
    while (filled < capacity) {
        // The planes are refilled only once every pending sample has been handed out, and they are
        // cleared first so they do not grow across the whole stream.
        const std::size_t available = m_pending.front().size() - m_pendingOffset;
        if (available == 0) {
            m_pendingOffset = 0;
            for (auto &plane : m_pending)
                plane.clear();
            if (!decodeMore())
                break;
            continue;
        }
        const int take =
            static_cast<int>(std::min<std::size_t>(available, static_cast<std::size_t>(capacity - filled)));
        for (std::size_t c = 0; c < m_pending.size(); ++c) {
            const float *from = m_pending[c].data() + m_pendingOffset;
            float *to = buffer.floatChannelData(static_cast<int>(c)) + filled;
            std::copy(from, from + take, to);
            // A float file may hold NaN, infinities or values far beyond full scale.
            ValidSamples::repair(to, static_cast<std::size_t>(take));
        }
        m_pendingOffset += static_cast<std::size_t>(take);
        filled += take;
    }
    buffer.setFrameLength(filled);
    // Frames decoded before a failure are handed out; the failure shows on the next read.
    return filled > 0 || !m_failed;
}

bool AudioFileReader::seek(qint64 frame)
{
    AVStream *stream = m_container->streams[m_streamIndex];
    // A negative frame number is clamped to 0.
    const qint64 target = std::max<qint64>(0, frame);
    const int64_t timestamp = av_rescale_q(target, AVRational{1, int(m_format.sampleRate)}, stream->time_base);
    // AVSEEK_FLAG_BACKWARD lands at or before the timestamp, and the skip in `decodeMore` covers
    // the gap up to the target.
    if (av_seek_frame(m_container, m_streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Flushing drops frames decoded at the old position. The flags are reset so that a reader that
    // had reached the end or failed can decode again.
    avcodec_flush_buffers(m_codec);
    for (auto &plane : m_pending)
        plane.clear();
    m_pendingOffset = 0;
    m_inputDone = false;
    m_decoderDone = false;
    m_failed = false;
    m_skipTo = target;
    return true;
}
