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

// What both ends held while idle, through the processor as if it had run then. The far end's
// newest samples stay pending: those the near end's `arriving` samples go with, and the echo's
// delay before them, as while running.
void EchoCanceller::learnKept(std::size_t arriving)
{
    const std::size_t held = heldBack() + arriving;
    const auto chunk = static_cast<std::size_t>(m_chunk);
    const std::size_t farUsable = m_farPending.size() > held ? m_farPending.size() - held : 0;
    const std::size_t pieces = std::min(farUsable, m_nearKept.size()) / chunk;
    // Both ends line up at their newest samples.
    const float *far = m_farPending.data() + (farUsable - pieces * chunk);
    const float *near = m_nearKept.data() + (m_nearKept.size() - pieces * chunk);
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        processFarPiece(far + piece * chunk);
        processNearPiece(near + piece * chunk);
    }
    m_farPending.erase(m_farPending.begin(), m_farPending.begin() + static_cast<std::ptrdiff_t>(farUsable));
    m_nearKept.clear();
}

void EchoCanceller::follow(std::size_t arriving, std::vector<float> &output)
{
    const bool run = !m_bypassed && m_detector->echoHeard();
    if (run == m_running)
        return;
    m_running = run;
    if (run) {
        learnKept(arriving);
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
    if (!m_running) {
        keepReference();
        return;
    }
    // The far end goes in beside the microphone's pieces; while the microphone is late, what
    // waits is still bounded.
    const std::size_t waiting = farPieces();
    const auto bound = static_cast<std::size_t>(m_rate / m_chunk);
    if (waiting > bound)
        processFarEnd(waiting - bound);
}

std::size_t EchoCanceller::farPieces() const
{
    const std::size_t held = heldBack();
    return m_farPending.size() > held ? (m_farPending.size() - held) / static_cast<std::size_t>(m_chunk) : 0;
}

// The processor wants one 10 ms piece of each end in turn, as a call's audio comes: the far end
// fed in bursts ahead of the microphone cancels much less.
void EchoCanceller::processFarEnd(std::size_t pieces)
{
    pieces = std::min(pieces, farPieces());
    for (std::size_t piece = 0; piece < pieces; ++piece)
        processFarPiece(m_farPending.data() + piece * static_cast<std::size_t>(m_chunk));
    m_farPending.erase(m_farPending.begin(),
                       m_farPending.begin() + static_cast<std::ptrdiff_t>(pieces * static_cast<std::size_t>(m_chunk)));
}

void EchoCanceller::processFarPiece(const float *source)
{
    const webrtc::StreamConfig config(m_rate, 1);
    float *destination = m_piece.data();
    m_processor->ProcessReverseStream(&source, config, config, &destination);
}

bool EchoCanceller::processNearPiece(const float *source)
{
    const webrtc::StreamConfig config(m_rate, 1);
    float *destination = m_piece.data();
    m_processor->set_stream_delay_ms(0);
    return m_processor->ProcessStream(&source, config, config, &destination) == webrtc::AudioProcessing::kNoError;
}

void EchoCanceller::processNearEnd(const float *samples, int count, std::vector<float> &output)
{
    m_detector->addNearEnd(samples, count);
    follow(static_cast<std::size_t>(count), output);
    if (!m_running) {
        output.insert(output.end(), samples, samples + count);
        m_nearKept.insert(m_nearKept.end(), samples, samples + count);
        const auto keep = static_cast<std::size_t>(resumeReferenceSeconds * m_rate);
        if (m_nearKept.size() > 2 * keep) // trimmed in steps, not at every piece
            m_nearKept.erase(m_nearKept.begin(), m_nearKept.end() - static_cast<std::ptrdiff_t>(keep));
        return;
    }
    m_nearPending.insert(m_nearPending.end(), samples, samples + count);
    // Far pieces beyond one for each of the microphone's go first: all but the echo's delay is in
    // once these are done.
    const std::size_t nearPieces = m_nearPending.size() / static_cast<std::size_t>(m_chunk);
    if (farPieces() > nearPieces)
        processFarEnd(farPieces() - nearPieces);
    std::size_t used = 0;
    while (m_nearPending.size() - used >= static_cast<std::size_t>(m_chunk)) {
        processFarEnd(1);
        const float *source = m_nearPending.data() + used;
        if (processNearPiece(source))
            output.insert(output.end(), m_piece.begin(), m_piece.end());
        else
            output.insert(output.end(), source, source + m_chunk); // a piece that fails passes unprocessed
        used += static_cast<std::size_t>(m_chunk);
    }
    m_nearPending.erase(m_nearPending.begin(), m_nearPending.begin() + static_cast<std::ptrdiff_t>(used));
}
