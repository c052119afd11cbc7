#include "Platform/Audio/EchoCanceller.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <utility>

bool EchoCanceller::supportsRate(int sampleRate)
{
    return sampleRate == 8000 || sampleRate == 16000 || sampleRate == 32000 || sampleRate == 48000;
}

std::unique_ptr<EchoCanceller> EchoCanceller::create(int sampleRate, QString *error)
{
    if (!supportsRate(sampleRate)) {
        *error = QStringLiteral("不支持的采样率 %1 Hz").arg(sampleRate);
        return nullptr;
    }
    // The detector finds the bulk of the delay between what is played and what the microphone
    // hears (heldBack); the processor estimates what is left itself.
    webrtc::Config config;
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    std::unique_ptr<EchoDetector> detector = EchoDetector::create(sampleRate);
    webrtc::AudioProcessing *processor = detector ? webrtc::AudioProcessing::Create(config) : nullptr;
    if (!processor) {
        *error = QStringLiteral("回声消除模块无法创建");
        return nullptr;
    }
    // Echo cancellation only, its suppression of what is left at its lowest: where both talk at
    // once, a stronger one takes more of the speaker's words, and the recogniser needs no more.
    if (processor->high_pass_filter()->Enable(true) != webrtc::AudioProcessing::kNoError
        || processor->echo_cancellation()->enable_drift_compensation(false) != webrtc::AudioProcessing::kNoError
        || processor->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kLowSuppression)
               != webrtc::AudioProcessing::kNoError
        || processor->echo_cancellation()->Enable(true) != webrtc::AudioProcessing::kNoError) {
        delete processor;
        *error = QStringLiteral("回声消除模块无法启用");
        return nullptr;
    }
    return std::unique_ptr<EchoCanceller>(new EchoCanceller(sampleRate, processor, std::move(detector)));
}

EchoCanceller::EchoCanceller(int sampleRate, webrtc::AudioProcessing *processor, std::unique_ptr<EchoDetector> detector)
    : m_chunk(sampleRate / 100)
    , m_rate(sampleRate)
    , m_processor(processor)
    , m_detector(std::move(detector))
    , m_piece(static_cast<std::size_t>(sampleRate / 100))
{
}

EchoCanceller::~EchoCanceller()
{
    delete m_processor;
}

void EchoCanceller::setBypassed(bool bypassed)
{
    if (bypassed == m_bypassed)
        return;
    m_bypassed = bypassed;
}

// The far end as the microphone hears it lags by the echo's delay; the processor finds only a
// short delay well, so it is fed the far end that much later, less 20 ms in case the delay shrinks.
std::size_t EchoCanceller::heldBack() const
{
    return static_cast<std::size_t>(std::max(m_detector->delay() - 2 * m_chunk, 0));
}

void EchoCanceller::keepReference()
{
    const auto keep = static_cast<std::size_t>(resumeReferenceSeconds * m_rate) + heldBack();
    if (m_farPending.size() > keep)
        m_farPending.erase(m_farPending.begin(), m_farPending.end() - static_cast<std::ptrdiff_t>(keep));
}

void EchoCanceller::follow(std::vector<float> &output)
{
    const bool run = !m_bypassed && m_detector->echoHeard();
    if (run == m_running)
        return;
    m_running = run;
    if (run) {
        processFarEnd(); // the reference kept while idle goes through first
    } else {
        output.insert(output.end(), m_nearPending.begin(), m_nearPending.end());
        m_nearPending.clear();
        keepReference();
    }
}

void EchoCanceller::addFarEnd(const float *samples, int count)
{
    m_detector->addFarEnd(samples, count);
    m_farPending.insert(m_farPending.end(), samples, samples + count);
    if (m_running)
        processFarEnd();
    else
        keepReference();
}

void EchoCanceller::processFarEnd()
{
    const webrtc::StreamConfig config(m_rate, 1);
    const std::size_t held = heldBack();
    std::size_t used = 0;
    while (m_farPending.size() >= used + held + static_cast<std::size_t>(m_chunk)) {
        const float *source = m_farPending.data() + used;
        float *destination = m_piece.data();
        m_processor->ProcessReverseStream(&source, config, config, &destination);
        used += static_cast<std::size_t>(m_chunk);
    }
    m_farPending.erase(m_farPending.begin(), m_farPending.begin() + static_cast<std::ptrdiff_t>(used));
}

void EchoCanceller::processNearEnd(const float *samples, int count, std::vector<float> &output)
{
    m_detector->addNearEnd(samples, count);
    follow(output);
    if (!m_running) {
        output.insert(output.end(), samples, samples + count);
        return;
    }
    m_nearPending.insert(m_nearPending.end(), samples, samples + count);
    const webrtc::StreamConfig config(m_rate, 1);
    std::size_t used = 0;
    while (m_nearPending.size() - used >= static_cast<std::size_t>(m_chunk)) {
        const float *source = m_nearPending.data() + used;
        float *destination = m_piece.data();
        m_processor->set_stream_delay_ms(0);
        if (m_processor->ProcessStream(&source, config, config, &destination) == webrtc::AudioProcessing::kNoError)
            output.insert(output.end(), m_piece.begin(), m_piece.end());
        else
            output.insert(output.end(), source, source + m_chunk); // a piece that fails passes unprocessed
        used += static_cast<std::size_t>(m_chunk);
    }
    m_nearPending.erase(m_nearPending.begin(), m_nearPending.begin() + static_cast<std::ptrdiff_t>(used));
}
