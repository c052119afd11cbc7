/*
 * Runs a streaming voice detector on its own executor thread, "vornalis.vad". Each public method
 * queues its work there and returns a QFuture, so loading, the stream state and the pending
 * samples are handled in submission order on that one thread. prepare loads the model once; until
 * a load succeeds, containsSpeech answers nothing, and a failed load is remembered. Incoming
 * samples build up and are judged in fixed chunks.
 */
#include "Audio/VoiceActivityDetector.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Voice/SileroVoiceDetector.h"
#include "Platform/Voice/VoiceDetectorError.h"

namespace {

// The chunk counts as speech above this probability (the value itself is not speech).
constexpr float speechProbability = 0.5f;

} // namespace

// The default loader takes the Silero model.
VoiceActivityDetector::VoiceActivityDetector()
    : VoiceActivityDetector(
        []() -> std::unique_ptr<StreamingVoiceDetector> { return SileroVoiceDetector::loadDefault(); })
{
}

VoiceActivityDetector::VoiceActivityDetector(Loader loader)
    : m_loader(std::move(loader)), m_executor(QStringLiteral("vornalis.vad"))
{
}

VoiceActivityDetector::~VoiceActivityDetector()
{
    // Each queued job captures `this`, so queued work must finish before the members are
    // destroyed.
    m_executor.waitForIdle();
}

QFuture<void> VoiceActivityDetector::prepare()
{
    return m_executor.run([this] { prepareNow(); });
}

QFuture<std::optional<bool>> VoiceActivityDetector::containsSpeech(std::vector<float> samples)
{
    return m_executor.run([this, samples = std::move(samples)] { return containsSpeechNow(samples); });
}

QFuture<void> VoiceActivityDetector::reset()
{
    return m_executor.run([this] { resetNow(); });
}

QFuture<qsizetype> VoiceActivityDetector::pendingCount()
{
    return m_executor.run([this] { return static_cast<qsizetype>(m_pending.size()); });
}

void VoiceActivityDetector::prepareNow()
{
    // Returns at once after a success or a recorded failure, so a failed load is not retried for
    // this object's life.
    if (m_manager || m_failed)
        return;
    try {
        std::unique_ptr<StreamingVoiceDetector> loaded = m_loader();
        // A null loader result goes through the same failure path and log as a thrown load error.
        if (!loaded)
            throw VoiceDetectorError(QStringLiteral("人声检测模型不可用"));
        m_state = loaded->initialState();
        m_manager = std::move(loaded);
        DiagnosticsLog::shared().log(QStringLiteral("VAD 模型已就绪（神经网络人声检测）"));
    } catch (const VoiceDetectorError &error) {
        m_failed = true;
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ VAD 模型加载失败，低功耗待命将退回音量判据: ")
                                     + error.message());
    } catch (const std::exception &error) {
        m_failed = true;
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ VAD 模型加载失败，低功耗待命将退回音量判据: ")
                                     + QString::fromLocal8Bit(error.what()));
    }
}

std::optional<bool> VoiceActivityDetector::containsSpeechNow(const std::vector<float> &samples)
{
    if (!m_manager)
        return std::nullopt;
    // Input shorter than a chunk waits here: three pieces of a third of a chunk return false,
    // false, and then the verdict on one whole chunk.
    m_pending.insert(m_pending.end(), samples.begin(), samples.end());
    if (m_pending.size() < static_cast<size_t>(chunk))
        return false;

    bool verdict = false;
    const VadSegmentationConfig config;
    // Every whole chunk in the buffer is judged, and the remainder stays for the next call. One
    // chunk that is speech, or that leaves speech in progress, makes the verdict true.
    while (m_pending.size() >= static_cast<size_t>(chunk)) {
        const std::vector<float> taken(m_pending.begin(), m_pending.begin() + chunk);
        m_pending.erase(m_pending.begin(), m_pending.begin() + chunk);
        VadChunkResult result;
        try {
            result = m_manager->process(taken, m_state, config);
        } catch (const std::exception &) {
            // On a processing error the chunk already taken is lost and the state is not advanced.
            // Later chunks stay pending, and verdicts from earlier chunks in this call are
            // discarded.
            return std::nullopt;
        }
        m_state = std::move(result.state);
        // Speech events are the detector's business; the gate only needs the chunk's verdict.
        if (m_state.speechInProgress || result.probability > speechProbability)
            verdict = true;
    }
    return verdict;
}

void VoiceActivityDetector::resetNow()
{
    // Without a model the state returns to its default. Pending samples are dropped either way, so
    // a partial chunk does not mix with new audio.
    m_state = m_manager ? m_manager->initialState() : VadStreamState{};
    m_pending.clear();
}
