/*
 * Loads the voice network from a checked weights file and runs it over a stream of 16 kHz chunks.
 * load hashes the bytes it read and builds the network from those same bytes. process does not
 * modify the state it is given. It unpacks LSTM memory and 64 samples of context, steps the
 * network once per 512-sample window and turns the probabilities into speech start and end events.
 * It then returns the packed next state, which must be passed to the next call, in stream order.
 */
#include "Platform/Voice/SileroVoiceDetector.h"

#include "Platform/Core/DataFileLocator.h"
#include "Platform/Core/Settings.h"
#include "Platform/Voice/VoiceDetectorError.h"

#include <QCryptographicHash>
#include <QFile>

#include <cmath>
#include <cstring>

namespace {

// The network vector holds hidden in [0, 128), cell in [128, 256) and the last 64 samples in [256,
// 320).
constexpr int memorySize = 2 * SileroVadNetwork::hiddenSize;
constexpr int stateSize = memorySize + SileroVadNetwork::context;

} // namespace

QString SileroVoiceDetector::defaultModelPath()
{
    // An empty environment variable or setting counts as unset. The last fallback is a relative
    // path, which QFile resolves against the working directory.
    QString fromEnvironment = qEnvironmentVariable(kModelPathVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QString fromSettings = Settings().value(QString::fromLatin1(kModelPathSetting)).toString();
    if (!fromSettings.isEmpty())
        return fromSettings;
    QString found = DataFileLocator::find(QStringLiteral("silero-vad"), QLatin1String(kModelFileName));
    if (!found.isEmpty())
        return found;
    return QStringLiteral("third_party_data/silero-vad/") + kModelFileName;
}

std::unique_ptr<SileroVoiceDetector> SileroVoiceDetector::loadDefault()
{
    return load(defaultModelPath());
}

std::unique_ptr<SileroVoiceDetector> SileroVoiceDetector::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw VoiceDetectorError(QStringLiteral("找不到人声检测模型文件 %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw VoiceDetectorError(QStringLiteral("无法读取人声检测模型文件 %1").arg(path));
    // Checked and parsed from the same bytes, so the file cannot change in between.
    const QByteArray bytes = file.readAll();
    // toHex gives lowercase digits, so kModelSha256 must be written in lowercase to match.
    if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != QByteArray(kModelSha256))
        throw VoiceDetectorError(QStringLiteral("人声检测模型文件校验不符 %1").arg(path));
    // The constructor is private, so the object is made with new rather than std::make_unique.
    return std::unique_ptr<SileroVoiceDetector>(new SileroVoiceDetector(SileroVadNetwork::fromModel(bytes)));
}

SileroVoiceDetector::SileroVoiceDetector(SileroVadNetwork network) : m_network(std::move(network))
{
}

VadStreamState SileroVoiceDetector::initialState() const
{
    VadStreamState state;
    state.network.assign(stateSize, 0.0f);
    return state;
}

VadChunkResult SileroVoiceDetector::process(std::span<const float> chunk, const VadStreamState &state,
                                            const VadSegmentationConfig &config)
{
    constexpr int window = SileroVadNetwork::window;
    constexpr int context = SileroVadNetwork::context;
    if (chunk.empty() || chunk.size() % window != 0)
        throw VoiceDetectorError(QStringLiteral("人声检测的音频块长度不是 %1 的倍数").arg(window));
    if (state.network.size() != static_cast<size_t>(stateSize))
        throw VoiceDetectorError(QStringLiteral("人声检测状态无效"));
    // A non-finite sample would poison the network's memory for the rest of the stream.
    for (float sample : chunk) {
        if (!std::isfinite(sample))
            throw VoiceDetectorError(QStringLiteral("人声检测的音频含无效采样"));
    }

    VadChunkResult result;
    result.state = state;
    VadStreamState &next = result.state;

    SileroVadNetwork::Memory memory;
    memory.hidden = Eigen::Map<const Eigen::VectorXf>(state.network.data(), SileroVadNetwork::hiddenSize);
    memory.cell = Eigen::Map<const Eigen::VectorXf>(state.network.data() + SileroVadNetwork::hiddenSize,
                                                    SileroVadNetwork::hiddenSize);
    float input[context + window];
    std::memcpy(input, state.network.data() + memorySize, context * sizeof(float));

    // In samples: 0.1 s of minimum silence at 16 kHz is 1600.
    const qint64 minSilence = std::llround(config.minSilenceDuration * sampleRate);
    for (size_t offset = 0; offset < chunk.size(); offset += window) {
        std::memcpy(input + context, chunk.data() + offset, window * sizeof(float));
        const float probability = m_network.step(input, memory);
        // The window's last 64 samples become the context of the next window, or, after the loop,
        // of the next chunk.
        std::memmove(input, input + window, context * sizeof(float));
        result.probability = std::max(result.probability, probability);
        next.samplesProcessed += window;

        // Two thresholds give hysteresis. A probability at or above threshold starts or sustains
        // speech and cancels a pending end. One below negativeThreshold counts as silence. One in
        // between changes nothing.
        if (probability >= config.threshold) {
            next.pendingSpeechEnd.reset();
            if (!next.speechInProgress) {
                next.speechInProgress = true;
                // samplesProcessed already counts this window, so the start is the window's first
                // sample: after 1536 samples, the start is 1024. A later event in the same chunk
                // replaces this one.
                result.event = VadSpeechEvent{VadSpeechEvent::Kind::speechStart,
                                              std::max<qint64>(0, next.samplesProcessed - window)};
            }
        } else if (probability < config.negativeThreshold && next.speechInProgress) {
            // The end is placed at the start of the first quiet window and is reported once
            // minSilence samples have passed since then. With minSilence 1600 and the end pending
            // at 5120, quiet windows ending at 5632, 6144 and 6656 fall short. The one ending at
            // 7168 (2048 ≥ 1600) reports the end at 5120.
            if (!next.pendingSpeechEnd)
                next.pendingSpeechEnd = next.samplesProcessed - window;
            if (next.samplesProcessed - *next.pendingSpeechEnd >= minSilence) {
                result.event = VadSpeechEvent{VadSpeechEvent::Kind::speechEnd, *next.pendingSpeechEnd};
                next.pendingSpeechEnd.reset();
                next.speechInProgress = false;
            }
        }
    }

    std::memcpy(next.network.data(), memory.hidden.data(), SileroVadNetwork::hiddenSize * sizeof(float));
    std::memcpy(next.network.data() + SileroVadNetwork::hiddenSize, memory.cell.data(),
                SileroVadNetwork::hiddenSize * sizeof(float));
    std::memcpy(next.network.data() + memorySize, input, context * sizeof(float));
    return result;
}
