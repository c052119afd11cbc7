/*
 * Adapts LiveTranscriber to the ChannelTranscriber interface: each setter stores its handler in
 * the matching public member of the wrapped transcriber, and every other call forwards unchanged.
 */
#pragma once

#include "App/ChannelTranscriber.h"
#include "Speech/LiveTranscriber.h"

// The live transcriber as the controller uses it, on the controller's clock.
class LiveChannelTranscriber final : public ChannelTranscriber {
public:
    // The transcriber gets the shared speech engine and the address of the controller's clock, so
    // its timing follows that clock.
    explicit LiveChannelTranscriber(Clock &clock) : m_transcriber(SpeechEngine::shared(), &clock) {}

    void setOnVolatile(std::function<void(const QString &)> handler) override
    {
        m_transcriber.onVolatile = std::move(handler);
    }
    void setOnFinal(std::function<void(const QString &, double, double)> handler) override
    {
        m_transcriber.onFinal = std::move(handler);
    }
    void setOnModelDownloadProgress(std::function<void(double)> handler) override
    {
        m_transcriber.onModelDownloadProgress = std::move(handler);
    }
    void setAudioSink(std::function<void(const PcmBuffer &)> sink) override
    {
        m_transcriber.audioSink = std::move(sink);
    }
    void setStreamName(const QString &name) override { m_transcriber.streamName = name; }
    // start() and stop() hand back the transcriber's own tasks, so awaiting them waits on its
    // work.
    QCoro::Task<> start(const QString &localeID) override { return m_transcriber.start(localeID); }
    void append(const PcmBuffer &buffer) override { m_transcriber.append(buffer); }
    QCoro::Task<> stop() override { return m_transcriber.stop(); }
    std::optional<double> lastResultTime() const override { return m_transcriber.lastResultDate(); }
    bool hasUnheardAudio() const override { return m_transcriber.hasUnheardAudio(); }
    QString formatDescription() const override { return m_transcriber.formatDescription(); }
    // The two buffer counters let a caller compare how much audio was appended with how much was
    // dropped.
    qint64 buffersAppended() const override { return m_transcriber.buffersAppended(); }
    qint64 buffersDropped() const override { return m_transcriber.buffersDropped(); }

private:
    LiveTranscriber m_transcriber;
};
