/*
 * Wraps a libswresample context that turns planar PcmBuffers of one rate and sample type into
 * another. It either keeps the channel count or takes only channel 0 for mono output. `create`
 * checks the formats and builds the context, and `convert` hands the channel plane pointers
 * straight to `swr_convert`. `outputCapacity` sizes the output buffer a caller should pass. The
 * context persists across `convert` calls, so samples the filter holds back come out with a later
 * call.
 */
#include "Platform/Audio/AudioConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <limits>
#include <vector>

namespace {

AVSampleFormat planarFormat(AudioFormat::SampleType type)
{
    // Float32 maps to planar float and every other type maps to planar int16, matching PcmBuffer's
    // per-channel planes.
    return type == AudioFormat::SampleType::float32 ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16P;
}

// Channels read from the input: only channel 0 when converting to mono.
int inputChannelsUsed(const AudioFormat &input, const AudioFormat &output)
{
    return output.channelCount == 1 ? 1 : input.channelCount;
}

const uint8_t *planeOf(const PcmBuffer &buffer, int channel)
{
    // The int16 plane is used when the float accessor yields null.
    if (const float *data = buffer.floatChannelData(channel))
        return reinterpret_cast<const uint8_t *>(data);
    return reinterpret_cast<const uint8_t *>(buffer.int16ChannelData(channel));
}

uint8_t *planeOf(PcmBuffer &buffer, int channel)
{
    if (float *data = buffer.floatChannelData(channel))
        return reinterpret_cast<uint8_t *>(data);
    return reinterpret_cast<uint8_t *>(buffer.int16ChannelData(channel));
}

} // namespace

std::unique_ptr<AudioConverter> AudioConverter::create(const AudioFormat &input, const AudioFormat &output)
{
    if (!input.isValid() || !output.isValid())
        return nullptr;
    const int usedChannels = inputChannelsUsed(input, output);
    // Stereo to mono reads 1 channel for 1 and passes, and stereo to stereo passes. Mono to stereo
    // reads 1 channel for 2 and is refused.
    if (usedChannels != output.channelCount)
        return nullptr; // only channel-0 extraction or same-count conversion

    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_default(&inLayout, usedChannels);
    av_channel_layout_default(&outLayout, output.channelCount);
    SwrContext *context = nullptr;
    // Both rates are rounded to whole hertz because the resampler takes integer rates.
    const int rc = swr_alloc_set_opts2(
        &context, &outLayout, planarFormat(output.sampleType), static_cast<int>(std::lround(output.sampleRate)),
        &inLayout, planarFormat(input.sampleType), static_cast<int>(std::lround(input.sampleRate)), 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || !context || swr_init(context) < 0) {
        swr_free(&context);
        return nullptr;
    }
    return std::unique_ptr<AudioConverter>(new AudioConverter(input, output, context));
}

AudioConverter::AudioConverter(const AudioFormat &input, const AudioFormat &output, SwrContext *context)
    : m_input(input), m_output(output), m_context(context)
{
}

AudioConverter::~AudioConverter()
{
    swr_free(&m_context);
}

bool AudioConverter::convert(const PcmBuffer &input, PcmBuffer &output)
{
    if (!(input.format() == m_input) || !(output.format() == m_output))
        return false;

    const int channels = m_output.channelCount;
    // Only the first `channels` input planes are passed, which for mono output means channel 0
    // alone.
    std::vector<const uint8_t *> in(static_cast<std::size_t>(channels));
    std::vector<uint8_t *> out(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        in[c] = planeOf(input, c);
        out[c] = planeOf(output, c);
    }
    // Output is bounded by the buffer's capacity; input that does not fit stays in the context and
    // comes out with the next call.
    const int produced = swr_convert(m_context, out.data(), output.frameCapacity(), in.data(), input.frameLength());
    if (produced < 0) {
        output.setFrameLength(0);
        return false;
    }
    output.setFrameLength(produced);
    return true;
}

std::optional<int> AudioConverter::outputCapacity(qint64 inputFrames) const
{
    // For example, 48 kHz to 16 kHz with 4800 input frames gives 1600 + 1024 = 2624 frames; the
    // 1024 leaves room for samples the filter releases late.
    const double capacity = m_output.sampleRate / m_input.sampleRate * static_cast<double>(inputFrames) + 1024;
    if (!std::isfinite(capacity) || capacity < 0 || capacity > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(capacity);
}
