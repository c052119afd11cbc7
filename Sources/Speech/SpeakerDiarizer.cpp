/*
 * Runs speaker diarisation away from the caller's thread. diarize queues the samples on a serial
 * executor, and diarizeNow loads the models and builds the engine on first use, then turns the
 * engine's turns into spans.
 */
#include "Speech/SpeakerDiarizer.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Voice/DiarizationError.h"

SpeakerDiarizer &SpeakerDiarizer::shared()
{
    // Leaked on purpose: the after-session analysis may still be running while the process exits.
    static SpeakerDiarizer *instance = new SpeakerDiarizer;
    return *instance;
}

SpeakerDiarizer::SpeakerDiarizer(ModelSource obtainModels)
    : m_obtainModels(std::move(obtainModels)), m_executor(QStringLiteral("vornalis.diarizer"))
{
}

SpeakerDiarizer::~SpeakerDiarizer()
{
    // Waits for queued runs, since each one captures this.
    m_executor.waitForIdle();
}

QFuture<QList<SpeakerDiarizer::SpeakerSpan>> SpeakerDiarizer::diarize(std::vector<float> samples)
{
    return m_executor.run([this, samples = std::move(samples)] { return diarizeNow(samples); });
}

QList<SpeakerDiarizer::SpeakerSpan> SpeakerDiarizer::diarizeNow(const std::vector<float> &samples)
{
    // If loading throws or yields no models, m_manager stays empty and the next call tries again.
    if (!m_manager) {
        DiagnosticsLog::shared().log(QStringLiteral("说话人分离: 加载模型…"));
        std::shared_ptr<const DiarizationModels> models = m_obtainModels();
        if (!models)
            throw DiarizationError(QStringLiteral("说话人分离模型不可用"));
        auto engine = std::make_unique<DiarizationEngine>();
        engine->initialize(std::move(models));
        m_manager = std::move(engine);
        DiagnosticsLog::shared().log(QStringLiteral("说话人分离: 模型就绪"));
    }

    const std::vector<DiarizationEngine::Turn> turns = m_manager->process(samples, DiarizationModels::sampleRate, 0.0);
    QList<SpeakerSpan> spans;
    spans.reserve(static_cast<qsizetype>(turns.size()));
    for (const DiarizationEngine::Turn &turn : turns)
        spans.append({turn.speakerId, static_cast<double>(turn.start), static_cast<double>(turn.end)});
    return spans;
}
