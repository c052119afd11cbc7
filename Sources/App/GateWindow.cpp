#include "App/GateWindow.h"

#include "Platform/Audio/AudioConverter.h"

void GateWindow::add(std::shared_ptr<const PcmBuffer> buffer)
{
    // One window, one format: a change of format starts it afresh.
    if (!m_buffers.empty() && !(m_buffers.front()->format() == buffer->format())) {
        m_buffers.clear();
        m_seconds = 0.0;
    }
    m_seconds += buffer->seconds();
    m_buffers.push_back(std::move(buffer));
    // A little over one chunk: the resampler holds back a few samples of what it is given.
    constexpr double span = (samples + 160) / sampleRate;
    while (m_buffers.size() > 1 && m_seconds - m_buffers.front()->seconds() >= span) {
        m_seconds -= m_buffers.front()->seconds();
        m_buffers.pop_front();
    }
}

std::vector<float> GateWindow::take()
{
    std::vector<float> joined;
    for (const auto &buffer : m_buffers) {
        const std::vector<float> mono = buffer->monoFloatSamples();
        joined.insert(joined.end(), mono.begin(), mono.end());
    }
    if (m_buffers.empty())
        return joined;
    const double rate = m_buffers.front()->format().sampleRate;
    m_buffers.clear();
    m_seconds = 0.0;

    std::vector<float> window;
    if (rate == sampleRate) {
        window = std::move(joined);
    } else {
        // A converter per take: takes are at least 0.3 s apart, never one continuous signal.
        const PcmBuffer input = PcmBuffer::fromMonoFloat(joined.data(), static_cast<int>(joined.size()), rate);
        auto converter = AudioConverter::create(input.format(), AudioFormat::float32(sampleRate, 1));
        if (!converter)
            return {};
        const std::optional<int> capacity = converter->outputCapacity(input.frameLength());
        if (!capacity)
            return {};
        PcmBuffer output(converter->outputFormat(), *capacity);
        if (!converter->convert(input, output))
            return {};
        window = output.monoFloatSamples();
    }
    if (window.size() > static_cast<std::size_t>(samples))
        window.erase(window.begin(), window.end() - samples);
    return window;
}
