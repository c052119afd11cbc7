/*
 * Encodes 32-bit float PCM into AAC-LC inside an MPEG-4 container, writing through a file
 * descriptor the writer owns instead of letting FFmpeg open the path. `create` opens the
 * descriptor and builds the muxer with the `writeBytes` and `seekTo` callbacks as its I/O. It then
 * opens the encoder, writes the header and allocates one reusable frame of the encoder's frame
 * size. `write` copies samples into that frame and hands it to `encode` each time it fills.
 * `finish` sends the short remainder, drains the encoder, writes the trailer, flushes and closes
 * the descriptor; the destructor frees whatever `create` got as far as allocating.
 */
#include "Platform/Audio/AacFileWriter.h"

#include "Platform/Audio/FfmpegError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// This is the size of the buffer FFmpeg collects output in before calling `writeBytes`.
constexpr int ioBufferSize = 64 * 1024;
}

std::unique_ptr<AacFileWriter> AacFileWriter::create(const QString &path, int sampleRate, int channels, int bitRate,
                                                     QString *error)
{
    std::unique_ptr<AacFileWriter> writer(new AacFileWriter);
    writer->m_format = AudioFormat::float32(sampleRate, channels);

    // Created 0600, and an older file that is replaced is restricted before anything is written.
    writer->m_fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    // O_NOFOLLOW refuses a symbolic link at the path. `fchmod` narrows a file that already
    // existed, because the 0600 mode given to open applies only when the file is created.
    if (writer->m_fd < 0 || ::fchmod(writer->m_fd, 0600) != 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return nullptr;
    }

    const AVCodec *encoder = avcodec_find_encoder_by_name("aac");
    if (!encoder) {
        *error = QStringLiteral("AAC encoder not available");
        return nullptr;
    }
    // The muxer checks the file's extension: it is told the name even though it writes through us.
    int rc = avformat_alloc_output_context2(&writer->m_container, nullptr, "ipod", QFile::encodeName(path).constData());
    if (rc < 0 || !writer->m_container) {
        *error = ffmpegErrorText(rc);
        return nullptr;
    }
    auto *ioBuffer = static_cast<unsigned char *>(av_malloc(ioBufferSize));
    // `writer.get()` is the opaque pointer both callbacks receive, so they reach `m_fd` through
    // it. The write flag is 1 because the context only writes, and a seek callback is supplied so
    // the muxer can reposition in the file.
    writer->m_io = avio_alloc_context(ioBuffer, ioBufferSize, 1, writer.get(), nullptr, &AacFileWriter::writeBytes,
                                      &AacFileWriter::seekTo);
    if (!writer->m_io) {
        // The I/O context was not created and so never took the buffer, which is why it is freed
        // here.
        av_free(ioBuffer);
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    writer->m_container->pb = writer->m_io;
    // AVFMT_FLAG_CUSTOM_IO marks `pb` as caller-supplied I/O, which the destructor frees itself
    // together with its buffer.
    writer->m_container->flags |= AVFMT_FLAG_CUSTOM_IO;

    writer->m_codec = avcodec_alloc_context3(encoder);
    if (!writer->m_codec) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    AVCodecContext *codec = writer->m_codec;
    // Planar float is the sample format the native AAC encoder takes. A time base of one tick per
    // sample makes each pts a sample count.
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = sampleRate;
    av_channel_layout_default(&codec->ch_layout, channels);
    codec->bit_rate = bitRate;
    codec->profile = FF_PROFILE_AAC_LOW;
    codec->time_base = AVRational{1, sampleRate};
    // Containers that keep codec setup in their header get it as extradata instead of in the
    // stream.
    if (writer->m_container->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The fast quantiser search instead of the default two-loop one takes half the time. Without
    // noise substitution (bands replaced by noise blur the consonants a recogniser needs) and
    // temporal noise shaping it recognises within a couple of words per hundred of the default.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "aac_coder", "fast", 0);
    av_dict_set(&options, "aac_pns", "0", 0);
    av_dict_set(&options, "aac_tns", "0", 0);
    rc = avcodec_open2(codec, encoder, &options);
    av_dict_free(&options);
    if (rc < 0) {
        *error = ffmpegErrorText(rc);
        return nullptr;
    }

    writer->m_stream = avformat_new_stream(writer->m_container, nullptr);
    if (!writer->m_stream || avcodec_parameters_from_context(writer->m_stream->codecpar, codec) < 0) {
        *error = QStringLiteral("stream could not be created");
        return nullptr;
    }
    // This is set before the header is written, and the muxer may still change it, which is why
    // `encode` rescales packet timestamps.
    writer->m_stream->time_base = AVRational{1, sampleRate};
    rc = avformat_write_header(writer->m_container, nullptr);
    if (rc < 0) {
        *error = ffmpegErrorText(rc);
        return nullptr;
    }

    writer->m_frame = av_frame_alloc();
    writer->m_packet = av_packet_alloc();
    if (!writer->m_frame || !writer->m_packet) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    writer->m_frame->format = AV_SAMPLE_FMT_FLTP;
    writer->m_frame->sample_rate = sampleRate;
    // `frame_size` is known only once the encoder is open (1024 samples for AAC-LC). The frame
    // buffer is sized for it and reused for every frame.
    writer->m_frame->nb_samples = codec->frame_size;
    av_channel_layout_copy(&writer->m_frame->ch_layout, &codec->ch_layout);
    rc = av_frame_get_buffer(writer->m_frame, 0);
    if (rc < 0) {
        *error = ffmpegErrorText(rc);
        return nullptr;
    }
    return writer;
}

AacFileWriter::~AacFileWriter()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
    if (m_container)
        avformat_free_context(m_container);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

int AacFileWriter::writeBytes(void *opaque, uint8_t *data, int size)
{
    // The loop runs until every byte is written. A write interrupted by a signal is retried, and a
    // partial write continues from where it stopped. A zero-byte write is reported as EIO so the
    // loop cannot spin.
    auto *self = static_cast<AacFileWriter *>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(self->m_fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return AVERROR(n < 0 ? errno : EIO);
        done += static_cast<int>(n);
    }
    return done;
}

int64_t AacFileWriter::seekTo(void *opaque, int64_t offset, int whence)
{
    auto *self = static_cast<AacFileWriter *>(opaque);
    // AVSEEK_SIZE asks for the file's size rather than for a move.
    if (whence == AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(self->m_fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is an FFmpeg flag that lseek does not know, so it is masked off before the
    // call.
    const off_t position = ::lseek(self->m_fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : static_cast<int64_t>(position);
}

bool AacFileWriter::encode(AVFrame *frame, QString *error)
{
    // A null frame starts draining, after which the encoder releases the packets it holds until it
    // returns AVERROR_EOF.
    int rc = avcodec_send_frame(m_codec, frame);
    if (rc < 0) {
        *error = ffmpegErrorText(rc);
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(m_codec, m_packet);
        // EAGAIN means the encoder wants more input and EOF means a drain has finished; both end
        // the call successfully.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0) {
            *error = ffmpegErrorText(rc);
            return false;
        }
        // Timestamps are converted from the codec's per-sample time base to the stream's, which
        // the muxer may have set differently.
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        rc = av_interleaved_write_frame(m_container, m_packet);
        if (rc < 0) {
            *error = ffmpegErrorText(rc);
            return false;
        }
    }
}

bool AacFileWriter::sendPending(QString *error)
{
    // Sends however many samples are filled, which is below `frame_size` only for the last frame.
    // The pts advances by that count: after three full 1024-sample frames, the fourth starts at
    // 3072.
    m_frame->nb_samples = m_filled;
    m_frame->pts = m_nextPts;
    m_nextPts += m_filled;
    m_filled = 0;
    const bool ok = encode(m_frame, error);
    // The full size is restored so that `write` keeps filling whole frames.
    m_frame->nb_samples = m_codec->frame_size;
    return ok;
}

bool AacFileWriter::write(const PcmBuffer &buffer, QString *error)
{
    // Writes after `finish` are refused in the same way as buffers of another format.
    if (m_finished || !(buffer.format() == m_format)) {
        *error = QStringLiteral("buffer does not match the file");
        return false;
    }
    const int frameSize = m_codec->frame_size;
    int offset = 0;
    const int total = buffer.frameLength();
    while (offset < total) {
        // The encoder may still hold the frame's data from the last call.
        if (m_filled == 0 && av_frame_make_writable(m_frame) < 0) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        // Takes the smaller of what is left in the buffer and what still fits in the frame. For
        // example, with 1024-sample frames, 300 already filled and a 2000-frame buffer, it takes
        // 724 and sends, then takes 1024 and sends, and leaves 252 pending.
        const int take = std::min(total - offset, frameSize - m_filled);
        for (int c = 0; c < m_format.channelCount; ++c) {
            const float *from = buffer.floatChannelData(c) + offset;
            // Each channel plane gets the same sample range, placed at the frame's current fill
            // position.
            std::copy(from, from + take, reinterpret_cast<float *>(m_frame->extended_data[c]) + m_filled);
        }
        m_filled += take;
        offset += take;
        if (m_filled == frameSize && !sendPending(error))
            return false;
    }
    return true;
}

bool AacFileWriter::finish(QString *error)
{
    if (m_finished) {
        *error = QStringLiteral("already finished");
        return false;
    }
    // The flag is set first, so after any failure below, another `finish` or `write` is refused.
    m_finished = true;
    // The encoder takes a shorter last frame.
    if (m_filled > 0 && !sendPending(error))
        return false;
    // Draining brings out the packets the encoder still delays.
    if (!encode(nullptr, error))
        return false;
    int rc = av_write_trailer(m_container);
    if (rc < 0) {
        *error = ffmpegErrorText(rc);
        return false;
    }
    // This pushes out bytes still in the I/O buffer; a failure in `writeBytes` shows up as
    // `m_io->error` rather than as a return value here.
    avio_flush(m_io);
    if (m_io->error < 0) {
        *error = ffmpegErrorText(m_io->error);
        return false;
    }
    // The result of close is checked because a write error can first appear there. `m_fd` is
    // cleared either way, so the destructor does not close it a second time.
    rc = ::close(m_fd);
    m_fd = -1;
    if (rc != 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    return true;
}
