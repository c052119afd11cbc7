#pragma once

#include "Platform/Audio/PcmBuffer.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// The live recogniser of one channel. Callbacks are set before `start` and called on the main
// thread; final times are seconds of audio fed to this transcriber.
class ChannelTranscriber {
public:
    virtual ~ChannelTranscriber() = default;

    virtual void setOnVolatile(std::function<void(const QString &text)> handler) = 0;
    virtual void setOnFinal(std::function<void(const QString &text, double start, double end)> handler) = 0;
    virtual void setOnModelDownloadProgress(std::function<void(double fraction)> handler) = 0;
    // Receives every converted buffer, exactly as the recogniser gets it.
    virtual void setAudioSink(std::function<void(const PcmBuffer &converted)> sink) = 0;
    // The channel heard, so the recogniser can carry what it learnt over to the next conversation.
    virtual void setStreamName(const QString &) {}

    // Throws when the model cannot be had or the recogniser cannot start.
    virtual QCoro::Task<> start(const QString &localeID) = 0;
    // Any format; never fails.
    virtual void append(const PcmBuffer &buffer) = 0;
    // Ends the input and lets the last result through; never fails.
    virtual QCoro::Task<> stop() = 0;

    // When the latest result of any kind arrived, on the session clock's `now()`.
    virtual std::optional<double> lastResultTime() const = 0;
    // Whether audio appended is still waiting for the recogniser to hear it.
    virtual bool hasUnheardAudio() const { return false; }

    // For the diagnostics report: the recogniser's audio format and the buffer counters.
    virtual QString formatDescription() const = 0;
    virtual qint64 buffersAppended() const = 0;
    virtual qint64 buffersDropped() const = 0;
};
