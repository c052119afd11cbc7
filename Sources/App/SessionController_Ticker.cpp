#include "App/SessionController.h"

#include "Platform/Core/Clock.h"

#include <cmath>

namespace {

constexpr double kTickInterval = 0.5;
constexpr double kRecognitionWindow = 3.0;
constexpr double kSilenceHintAfter = 3.0;

QString silenceHint(AudioSource source)
{
    if (source == AudioSource::system)
        return QStringLiteral("没有收到音频——检查系统的声音设置中的输出设备，或重启 App");
    return QStringLiteral("麦克风没有信号——检查系统的声音设置中的输入设备选择");
}

} // namespace

void SessionController::startTicker()
{
    cancelTicker();
    auto ticker = std::make_shared<Ticker>();
    m_ticker = ticker;
    // Holds the controller weakly; a cancelled ticker ends at its next wake without ticking, so
    // it never acts on a conversation that came after it.
    [](QPointer<SessionController> self, std::shared_ptr<Ticker> ticker, Clock *clock) -> QCoro::Task<> {
        while (!ticker->cancelled) {
            co_await clock->sleep(kTickInterval);
            if (ticker->cancelled || !self)
                co_return;
            self->tick();
        }
    }(QPointer<SessionController>(this), ticker, &m_clock);
}

void SessionController::cancelTicker()
{
    if (m_ticker)
        m_ticker->cancelled = true;
    m_ticker.reset();
}

void SessionController::tick()
{
    const double t = now();
    if (m_state == SessionState::listening && m_listeningSince) {
        const double listened = m_accumulatedTime + (t - *m_listeningSince);
        if (std::floor(listened) != std::floor(m_elapsed))
            setElapsed(listened);
    }

    autosaveIfDue();
    updateStandby();

    std::optional<double> newest;
    for (const auto &[channel, transcriber] : m_transcribers) {
        const auto last = transcriber->lastResultTime();
        if (last && (!newest || *last > *newest))
            newest = last;
    }
    if (newest) {
        const bool active = t - *newest < kRecognitionWindow;
        if (active != m_recognitionActive)
            setRecognitionActive(active);
    }

    // Waiting for the sound server is said by its own alert, not blamed on a device.
    if (m_state != SessionState::listening || !m_lostChannels.isEmpty()) {
        if (m_silentHint)
            setSilentHint(std::nullopt);
        return;
    }
    // Audio the recognisers still hear counts as audio arriving: a file fed faster than it is
    // recognised, or a recogniser that runs behind, keeps lines coming after the last buffer.
    bool hearing = m_feeder.busy();
    for (const auto &[channel, transcriber] : m_transcribers)
        hearing = hearing || transcriber->hasUnheardAudio();
    if (hearing)
        m_lastBufferDate = t;
    // Without capture (automation's "capture" "0") only fed files are heard: silence after one is
    // what was asked for, and there is no device to check.
    const bool silent = !m_captureDisabled && t - m_lastBufferDate > kSilenceHintAfter;
    const std::optional<QString> hint = silent ? std::optional<QString>(silenceHint(m_source)) : std::nullopt;
    if (hint != m_silentHint)
        setSilentHint(hint);
}
