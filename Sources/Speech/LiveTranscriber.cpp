#include "Speech/LiveTranscriber.h"

#include "Platform/Audio/BufferLevel.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/RealClock.h"
#include "Platform/Speech/SpeechError.h"
#include "Speech/SpeechAssets.h"

#include <QCoroFuture>
#include <QStringList>

#include <cmath>

namespace {

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

// ["en-US", "fr-FR"]
QString quotedList(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted.append(QLatin1Char('"') + item + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A sample rate as a decimal number with a fractional part: 48000.0.
QString decimalRate(double rate)
{
    if (std::isfinite(rate) && rate == std::floor(rate) && std::abs(rate) < 1e15)
        return QString::number(static_cast<qint64>(rate)) + QStringLiteral(".0");
    return QString::number(rate, 'g', 15);
}

QString wholeRate(double rate)
{
    return std::isfinite(rate) ? QString::number(static_cast<qint64>(rate)) : QString::number(rate);
}

} // namespace

void LiveTranscriber::ResultsTask::cancel()
{
    *cancelled = true;
    module->finishResults(); // wakes the reader, which then sees the flag
}

LiveTranscriber::LiveTranscriber(SpeechEngine &engine, Clock *clock)
    : m_engine(engine), m_clock(clock ? clock : &RealClock::shared()), m_self(std::make_shared<LiveTranscriber *>(this))
{
}

LiveTranscriber::~LiveTranscriber()
{
    // The tasks hold no pointer to this object once the token is gone; the results reader must
    // not keep the recogniser alive by waiting forever.
    m_self.reset();
    if (m_resultsTask)
        m_resultsTask->cancel();
    if (m_inputBuilder)
        m_inputBuilder->cancel();
}

QCoro::Task<> LiveTranscriber::start(const QString &locale)
{
    const std::weak_ptr<LiveTranscriber *> alive = m_self;

    // 1. What is installed, for the log.
    log(QStringLiteral("识别模型已安装的语言: ") + quotedList(m_engine.installedLocales()) + QStringLiteral("; 需要: ")
        + locale);

    // 2. The recogniser module.
    m_transcriber = std::make_shared<SpeechTranscriber>(locale, SpeechTranscriber::Preset::progressiveTranscription);
    m_transcriber->setStream(streamName);

    // 3. Keep the locale reserved.
    SpeechAssets::reserve(locale, {}, m_engine);

    // 4. The model, installed if needed.
    const std::shared_ptr<SpeechTranscriber> module = m_transcriber;
    co_await ensureModelInstalled(*module);
    if (alive.expired())
        co_return;

    // 5. The analyzer.
    m_analyzer = std::make_shared<SpeechAnalyzer>(module, m_engine);

    // 6, 7. Its audio format.
    m_analyzerFormat = SpeechAnalyzer::bestAvailableAudioFormat(m_engine, *module);
    m_formatDescription = m_analyzerFormat
                              ? wholeRate(m_analyzerFormat->sampleRate) + QStringLiteral("Hz/")
                                    + QString::number(m_analyzerFormat->channelCount) + QStringLiteral("ch")
                              : QStringLiteral("无");
    log(QStringLiteral("识别器就绪 format=") + m_formatDescription);

    // 8. The input stream.
    m_inputBuilder = std::make_shared<AnalyzerInputStream>();

    // 9. The results reader.
    auto cancelled = std::make_shared<bool>(false);
    m_resultsTask = ResultsTask{cancelled, module};
    readResults(m_self, module, cancelled);

    // 10. Start decoding. A stop during the model load must not free the analyzer under us.
    const std::shared_ptr<SpeechAnalyzer> analyzer = m_analyzer;
    const std::shared_ptr<AnalyzerInputStream> input = m_inputBuilder;
    co_await analyzer->start(input);
    if (alive.expired())
        co_return;
    log(QStringLiteral("SpeechAnalyzer 已启动"));
}

QCoro::Task<> LiveTranscriber::ensureModelInstalled(const SpeechTranscriber &module)
{
    std::shared_ptr<SpeechInstallationRequest> request = m_engine.assetInstallationRequest(module.locale());
    if (!request) {
        log(QStringLiteral("本地识别模型已就绪, 无需下载"));
        co_return;
    }
    log(QStringLiteral("本地识别模型需要下载, 开始…"));
    auto progressCancelled = std::make_shared<bool>(false);
    reportProgress(m_self, request, progressCancelled, m_clock);

    const QString failure = co_await request->downloadAndInstall();
    if (failure.isEmpty()) {
        log(QStringLiteral("本地识别模型下载完成"));
        *progressCancelled = true;
        co_return;
    }
    *progressCancelled = true;
    throw SpeechError(SpeechError::Kind::failed, failure);
}

QCoro::Task<> LiveTranscriber::reportProgress(std::weak_ptr<LiveTranscriber *> self,
                                              std::shared_ptr<SpeechInstallationRequest> request,
                                              std::shared_ptr<bool> cancelled, Clock *clock)
{
    const auto report = [&] {
        if (auto owner = self.lock(); owner && (*owner)->onModelDownloadProgress)
            (*owner)->onModelDownloadProgress(request->fractionCompleted());
    };
    report();
    while (true) {
        co_await clock->sleep(0.3);
        if (request->isFinished() || *cancelled)
            co_return;
        report();
    }
}

QCoro::Task<> LiveTranscriber::readResults(std::weak_ptr<LiveTranscriber *> self,
                                           std::shared_ptr<SpeechTranscriber> module, std::shared_ptr<bool> cancelled)
{
    if (self.expired())
        co_return;
    try {
        while (true) {
            std::optional<SpeechResult> result = co_await module->nextResult();
            if (*cancelled)
                co_return;
            if (!result)
                break;
            const auto owner = self.lock();
            if (!owner)
                co_return;
            LiveTranscriber *transcriber = *owner;
            transcriber->m_lastResultDate = transcriber->m_clock->now();
            if (result->isFinal) {
                const double start = std::isfinite(result->start) ? result->start : 0.0;
                const double end = std::isfinite(result->end) ? result->end : 0.0;
                // Its arrival time is what the live figures measure end of speech to line by.
                log(QStringLiteral("定稿 ") + transcriber->streamName);
                if (transcriber->onFinal)
                    transcriber->onFinal(result->text, start, end);
            } else if (transcriber->onVolatile) {
                transcriber->onVolatile(result->text);
            }
        }
        log(QStringLiteral("识别结果流正常结束"));
    } catch (const SpeechError &error) {
        if (!*cancelled)
            log(QStringLiteral("❌ 识别结果流出错: ") + error.message());
    }
}

bool LiveTranscriber::hasUnheardAudio() const
{
    return m_inputBuilder && m_inputBuilder->hasQueued();
}

void LiveTranscriber::append(PcmBuffer buffer)
{
    // 1. Not started, no format, or stopped.
    if (!m_analyzerFormat || !m_inputBuilder) {
        ++m_buffersDropped;
        return;
    }

    // 2, 3. Into the analyzer's format.
    const AudioFormat inputFormat = buffer.format();
    std::optional<PcmBuffer> converted = convert(std::move(buffer), *m_analyzerFormat);
    if (!converted) {
        ++m_buffersDropped;
        if (m_buffersDropped % 50 == 1)
            log(QStringLiteral("⚠️ 音频格式转换失败 inFmt=") + decimalRate(inputFormat.sampleRate)
                + QStringLiteral("Hz/") + QString::number(inputFormat.channelCount) + QStringLiteral("ch"));
        return;
    }

    // 4. Counted; the first one says whether a recorder listens.
    const bool first = m_buffersAppended == 0;
    ++m_buffersAppended;
    if (first)
        log(QStringLiteral("首缓冲: audioSink=") + (audioSink ? QStringLiteral("有") : QStringLiteral("nil")));

    // 5. The recorder gets exactly what the analyzer gets.
    if (audioSink)
        audioSink(*converted);

    // 6. A few level lines, not one per buffer.
    if (m_buffersAppended < 4 || m_buffersAppended == 50)
        log(QStringLiteral("喂入#") + QString::number(m_buffersAppended) + QStringLiteral(" 转换后电平 ")
            + QString::number(static_cast<int>(bufferLevelDB(*converted))) + QStringLiteral(" dB"));

    // 7. To the analyzer.
    if (m_inputBuilder)
        m_inputBuilder->yield(std::move(*converted));
}

std::optional<PcmBuffer> LiveTranscriber::convert(PcmBuffer &&buffer, const AudioFormat &format)
{
    // 1. Already in the format: passed on as it is.
    if (buffer.format() == format)
        return std::move(buffer);

    // 2. A converter for this input format, kept between buffers for its resampling state.
    const AudioFormat &input = buffer.format();
    if (!m_converter || !(m_converter->inputFormat() == input)) {
        m_converter = AudioConverter::create(input, format); // mono output takes channel 0 only
        log(QStringLiteral("音频转换器: ") + wholeRate(input.sampleRate) + QStringLiteral("Hz/")
            + QString::number(input.channelCount) + QStringLiteral("ch → ") + wholeRate(format.sampleRate)
            + QStringLiteral("Hz/") + QString::number(format.channelCount) + QStringLiteral("ch")
            + (input.channelCount >= 2 ? QStringLiteral(" (取ch0)") : QString()));
    }

    // 3.
    if (!m_converter)
        return std::nullopt;

    // 4. Room for the resampled frames plus what the filter may still hold.
    const std::optional<int> capacity = m_converter->outputCapacity(buffer.frameLength());
    if (!capacity)
        return std::nullopt;

    // 5.
    PcmBuffer output(format, *capacity);
    if (!output.isValid())
        return std::nullopt;

    // 6, 7. Nothing is flushed, so the next buffer continues the same signal.
    if (!m_converter->convert(buffer, output))
        return std::nullopt;
    return output;
}

QCoro::Task<> LiveTranscriber::stop()
{
    // 1. The end of the input.
    if (m_inputBuilder)
        m_inputBuilder->finish();
    m_inputBuilder.reset();

    // 2. Everything fed is decoded and its results delivered.
    if (const std::shared_ptr<SpeechAnalyzer> analyzer = m_analyzer) {
        const std::weak_ptr<LiveTranscriber *> alive = m_self;
        co_await analyzer->finalizeAndFinishThroughEndOfInput();
        if (alive.expired())
            co_return;
    }

    // 3. Release the recogniser.
    if (m_resultsTask)
        m_resultsTask->cancel();
    m_resultsTask.reset();
    m_analyzer.reset();
    m_transcriber.reset();
    m_converter.reset();

    // 4.
    log(QStringLiteral("识别器已停止 (共喂入 ") + QString::number(m_buffersAppended) + QStringLiteral(" 个缓冲, 丢弃 ")
        + QString::number(m_buffersDropped) + QStringLiteral(")"));
}
