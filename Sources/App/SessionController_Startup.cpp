#include "App/SessionController.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/FreedMemory.h"
#include "Platform/Core/MainThread.h"

#include <algorithm>

namespace {

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

// How a task ended: its failure, or nothing. (A task's own result cannot be an exception_ptr.)
struct Outcome {
    std::exception_ptr failure;
};

// Never throws.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<> task)
{
    Outcome outcome;
    try {
        co_await task;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

} // namespace

std::unique_ptr<ChannelTranscriber>
SessionController::makeChannelTranscriber(AudioChannel channel, const std::shared_ptr<SessionRecorder> &recorder)
{
    std::unique_ptr<ChannelTranscriber> transcriber = m_services.makeTranscriber();
    transcriber->setAudioSink(
        [recorder, channel](const PcmBuffer &converted) { recorder->append(converted, channel); });
    transcriber->setStreamName(rawValue(channel));
    log(QStringLiteral("接线: ") + rawValue(channel) + QStringLiteral(" 声道 audioSink 已设置"));
    transcriber->setOnModelDownloadProgress([self = QPointer<SessionController>(this)](double fraction) {
        MainThread::post([self, fraction] {
            if (self)
                self->setModelDownloadProgress(fraction < 1.0 ? std::optional<double>(fraction) : std::nullopt);
        });
    });
    wireTranscriber(*transcriber, channel, m_source == AudioSource::both);
    return transcriber;
}

QCoro::Task<SessionController::ChannelsStart>
SessionController::startChannels(quint64 generation, std::shared_ptr<SessionRecorder> recorder)
{
    QPointer<SessionController> guard(this);
    // Loading a recogniser is the costly step: never for a start that was superseded.
    if (!isCurrent(generation))
        co_return ChannelsStart{false, nullptr};

    // Tasks run at once up to their first wait: every recogniser loads on its own worker thread
    // while the next one is asked for.
    const QString locale = sourceLocaleID();
    std::vector<std::pair<AudioChannel, std::unique_ptr<ChannelTranscriber>>> transcribers;
    std::vector<QCoro::Task<Outcome>> loads;
    for (AudioChannel channel : channels(m_source)) {
        transcribers.emplace_back(channel, makeChannelTranscriber(channel, recorder));
        loads.push_back(outcomeOf(transcribers.back().second->start(locale)));
    }

    // A start that failed at once (no model for the locale) never opens a capture.
    std::vector<std::optional<std::exception_ptr>> failures(loads.size());
    for (std::size_t i = 0; i < loads.size(); ++i) {
        if (loads[i].isReady()) {
            const Outcome loaded = co_await loads[i];
            failures[i] = loaded.failure;
        }
    }
    const auto firstFailure = [&failures] {
        for (const auto &failure : failures) {
            if (failure && *failure)
                return *failure;
        }
        return std::exception_ptr();
    };
    // Capture starts beside the loading: what it hears meanwhile is held (routeBuffer) and fed
    // once the conversation listens. Without capture (automation feeds the audio) the handlers
    // come once the recognisers are ready, as a feed waits for them.
    std::optional<QCoro::Task<Outcome>> capturing;
    if (!firstFailure() && !m_captureDisabled)
        capturing = outcomeOf(startCapture(generation));

    for (std::size_t i = 0; i < loads.size(); ++i) {
        if (!failures[i]) {
            const Outcome loaded = co_await loads[i];
            failures[i] = loaded.failure;
        }
        if (!guard)
            co_return ChannelsStart{false, nullptr};
    }
    if (!capturing && !firstFailure() && guard && isCurrent(generation))
        capturing = outcomeOf(startCapture(generation));
    std::exception_ptr captureError;
    if (capturing) {
        const Outcome captured = co_await *capturing;
        captureError = captured.failure;
        if (!guard)
            co_return ChannelsStart{false, nullptr};
    }

    if (!isCurrent(generation)) {
        // Stopped meanwhile: these transcribers are the only thing the stop could not see.
        for (std::size_t i = 0; i < transcribers.size(); ++i) {
            if (!*failures[i]) // NOLINT(bugprone-unchecked-optional-access): every load was awaited above
                co_await transcribers[i].second->stop();
        }
        transcribers.clear();
        FreedMemory::releaseInBackground();
        co_return ChannelsStart{false, nullptr};
    }
    // The loaded ones are the conversation's, so a failed start tears them down with the rest.
    for (std::size_t i = 0; i < transcribers.size(); ++i) {
        if (!*failures[i]) // NOLINT(bugprone-unchecked-optional-access): every load was awaited above
            m_transcribers[transcribers[i].first] = std::move(transcribers[i].second);
    }
    const std::exception_ptr loadError = firstFailure();
    co_return ChannelsStart{true, loadError ? loadError : captureError};
}

void SessionController::feedEarlyAudio()
{
    const QMap<AudioChannel, EarlyAudio::Buffers> early = m_earlyAudio.take();
    for (auto it = early.begin(); it != early.end(); ++it) {
        double seconds = 0.0;
        for (const auto &buffer : it.value()) {
            seconds += buffer->seconds();
            feed(it.key(), *buffer);
        }
        log(QStringLiteral("「%1」声道开始前听到的 %2 秒音频已送去识别")
                .arg(rawValue(it.key()))
                .arg(seconds, 0, 'f', 2));
    }
}
