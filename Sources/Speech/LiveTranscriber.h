#pragma once

#include "Platform/Audio/AudioConverter.h"
#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/PcmBuffer.h"
#include "Platform/Core/Clock.h"
#include "Platform/Speech/AnalyzerInputStream.h"
#include "Platform/Speech/SpeechAnalyzer.h"
#include "Platform/Speech/SpeechEngine.h"
#include "Platform/Speech/SpeechTranscriber.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Turns one channel's live audio into partial and final text. The session controller makes one
// per heard channel, sets the callbacks, starts it, appends every buffer it decides to feed and
// stops it at teardown. Main thread only. Final times are seconds of the audio appended to this
// transcriber, which is also the audio handed to `audioSink`.
class LiveTranscriber {
public:
    explicit LiveTranscriber(SpeechEngine &engine = SpeechEngine::shared(), Clock *clock = nullptr);
    // Releases the recogniser without finalising it.
    ~LiveTranscriber();

    LiveTranscriber(const LiveTranscriber &) = delete;
    LiveTranscriber &operator=(const LiveTranscriber &) = delete;

    std::function<void(const QString &text)> onVolatile;
    std::function<void(const QString &text, double start, double end)> onFinal;
    std::function<void(double fraction)> onModelDownloadProgress;
    std::function<void(const PcmBuffer &buffer)> audioSink;
    // The channel it hears, so the recogniser can start from what it learnt about it last time.
    QString streamName;

    qint64 buffersAppended() const { return m_buffersAppended; }
    qint64 buffersDropped() const { return m_buffersDropped; }
    // Monotonic seconds (the injected clock's now()) of the latest result of any kind.
    std::optional<double> lastResultDate() const { return m_lastResultDate; }
    QString formatDescription() const { return m_formatDescription; }
    // Audio appended that the recogniser has not taken yet.
    bool hasUnheardAudio() const;

    // Throws SpeechError when the model is missing or the recogniser cannot start.
    QCoro::Task<> start(const QString &locale);
    void append(PcmBuffer buffer);
    QCoro::Task<> stop();

private:
    struct ResultsTask {
        std::shared_ptr<bool> cancelled;
        std::shared_ptr<SpeechTranscriber> module;
        void cancel();
    };

    QCoro::Task<> ensureModelInstalled(const SpeechTranscriber &module);
    std::optional<PcmBuffer> convert(PcmBuffer &&buffer, const AudioFormat &format);

    static QCoro::Task<> readResults(std::weak_ptr<LiveTranscriber *> self, std::shared_ptr<SpeechTranscriber> module,
                                     std::shared_ptr<bool> cancelled);
    static QCoro::Task<> reportProgress(std::weak_ptr<LiveTranscriber *> self,
                                        std::shared_ptr<SpeechInstallationRequest> request,
                                        std::shared_ptr<bool> cancelled, Clock *clock);

    SpeechEngine &m_engine;
    Clock *m_clock;
    std::shared_ptr<LiveTranscriber *> m_self;

    qint64 m_buffersAppended = 0;
    qint64 m_buffersDropped = 0;
    std::optional<double> m_lastResultDate;
    QString m_formatDescription = QStringLiteral("未初始化");
    std::shared_ptr<SpeechAnalyzer> m_analyzer;
    std::shared_ptr<SpeechTranscriber> m_transcriber;
    std::shared_ptr<AnalyzerInputStream> m_inputBuilder;
    std::optional<AudioFormat> m_analyzerFormat;
    std::unique_ptr<AudioConverter> m_converter;
    std::optional<ResultsTask> m_resultsTask;
};
