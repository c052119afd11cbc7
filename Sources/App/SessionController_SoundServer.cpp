#include "App/SessionController.h"

#include "App/EngineErrorInfo.h"
#include "Platform/Core/AsyncQueue.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/MainThread.h"

#include <QCoroFuture>

#include <algorithm>

namespace {

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

// A wake-up of the reconnection that is no back-off wait: the server's socket changed.
constexpr int kServerChanged = -1;
// Silence that ends a sentence for the recogniser (it ends an utterance after 0.5 s).
constexpr int kSentenceEndFrames = 16000;
constexpr double kSentenceEndRate = 16000.0;

QCoro::Task<> wakeAfter(Clock *clock, double seconds, std::shared_ptr<AsyncQueue<int>> wakeups, int number)
{
    co_await clock->sleep(seconds);
    wakeups->push(number);
}

} // namespace

const QString SessionController::soundServiceLostMessage =
    QStringLiteral("系统声音服务断开了，现在听不到声音。已有的句子都还在；声音服务恢复后会自动重新连接。");

const QString SessionController::noSoundServerMessage =
    QStringLiteral("连不上系统声音服务，听不到任何声音。请确认声音服务（PulseAudio 或 PipeWire）在运行，再重新开始。");

QCoro::Task<bool> SessionController::soundServerLostDuringStart(quint64 generation)
{
    if (m_captureDisabled)
        co_return false;
    QPointer<SessionController> guard(this);
    QFuture<PulseServerInfo> query = m_services.querySoundServer();
    const PulseServerInfo server = co_await query;
    if (!guard || !isCurrent(generation) || server.ok())
        co_return false;
    log(QStringLiteral("⚠️ 声音服务无法连接: ") + server.error);
    fail(noSoundServerMessage, std::nullopt);
    co_return true;
}

std::unique_ptr<CaptureSource> SessionController::makeCapture(AudioChannel channel, quint64 generation)
{
    std::unique_ptr<CaptureSource> capture =
        channel == AudioChannel::mic ? m_services.makeMicrophone() : m_services.makeSystemAudio();
    capture->setOnBuffer(m_channelHandlers.value(channel));
    capture->setOnInterrupted([self = QPointer<SessionController>(this), channel, generation](const QString &reason) {
        MainThread::post([self, channel, generation, reason] {
            if (self)
                self->captureInterrupted(channel, generation, reason);
        });
    });
    return capture;
}

bool SessionController::conversationRunning(quint64 generation) const
{
    return generation == m_generation && !m_stopping
           && (m_state == SessionState::listening || m_state == SessionState::paused);
}

void SessionController::captureInterrupted(AudioChannel channel, quint64 generation, const QString &reason)
{
    // Lost while the start still prepares: the same loss, taken up once the conversation listens.
    if (isCurrent(generation)) {
        if (m_lostWhileStarting.note(channel, reason))
            log(QStringLiteral("⚠️ 声音服务在开始时断开, 「%1」声道开始后重连: %2").arg(rawValue(channel), reason));
        return;
    }
    if (!conversationRunning(generation) || m_lostChannels.contains(channel))
        return;
    std::unique_ptr<CaptureSource> &slot = channel == AudioChannel::mic ? m_mic : m_systemAudio;
    std::unique_ptr<CaptureSource> lost = std::move(slot);
    m_lostChannels.insert(channel);
    log(QStringLiteral("⚠️ 声音服务断开, 「%1」声道等待重连: %2").arg(rawValue(channel), reason));
    // The sentence under way ends here as a line of its own: the recogniser hears the silence
    // that ends a sentence, and what is heard after the reconnection starts a new one.
    const auto transcriber = m_transcribers.find(channel);
    if (transcriber != m_transcribers.end()) {
        const std::vector<float> silence(kSentenceEndFrames, 0.0f);
        transcriber->second->append(PcmBuffer::fromMonoFloat(silence.data(), kSentenceEndFrames, kSentenceEndRate));
    }
    setAlert(AppAlert{soundServiceLostMessage, std::nullopt});
    if (m_state == SessionState::listening)
        setStatusMessage(QStringLiteral("声音服务已断开，正在等待重新连接…"));
    runReconnection(QPointer<SessionController>(this), &m_clock, channel, generation, std::move(lost));
}

QCoro::Task<> SessionController::runReconnection(QPointer<SessionController> self, Clock *clock, AudioChannel channel,
                                                 quint64 generation, std::unique_ptr<CaptureSource> lost)
{
    if (lost)
        co_await lost->stop();
    lost.reset();
    // Wake-ups: the number of the back-off wait that ended, or kServerChanged when the server's
    // socket changed. Waits that ended after a newer one began are ignored.
    auto wakeups = std::make_shared<AsyncQueue<int>>();
    std::unique_ptr<QObject> watch;
    if (self && self->m_services.watchSoundServer)
        watch = self->m_services.watchSoundServer(
            [wakeups] { MainThread::post([wakeups] { wakeups->push(kServerChanged); }); });
    // The server is asked off the main thread before a capture is opened, so a missing server
    // never blocks the window; the wait doubles up to its bound for as long as the conversation
    // runs, and starts short again whenever the server's socket changes.
    double delay = reconnectFirstDelay;
    int waitNumber = 0;
    QString lastFailure;
    while (true) {
        ++waitNumber;
        (void)wakeAfter(clock, delay, wakeups, waitNumber);
        while (true) {
            QCoro::Task<std::optional<int>> next = wakeups->next();
            const std::optional<int> woken = co_await next;
            if (!woken || *woken == waitNumber)
                break;
            if (*woken == kServerChanged) {
                delay = reconnectFirstDelay / 2.0;
                break;
            }
        }
        delay = std::min(delay * 2.0, reconnectMaxDelay);
        if (!self || !self->conversationRunning(generation))
            co_return;
        QFuture<PulseServerInfo> query = self->m_services.querySoundServer();
        const PulseServerInfo server = co_await query;
        if (!self || !self->conversationRunning(generation))
            co_return;
        if (!server.ok())
            continue;

        std::unique_ptr<CaptureSource> capture = self->makeCapture(channel, generation);
        const bool echoCancellation = self->m_source == AudioSource::both;
        std::exception_ptr error;
        try {
            QCoro::Task<> starting = capture->start(echoCancellation);
            co_await starting;
        } catch (...) {
            error = std::current_exception();
        }
        if (!self || !self->conversationRunning(generation)) {
            if (!error)
                co_await capture->stop();
            co_return;
        }
        if (!error) {
            self->captureRestored(channel, std::move(capture));
            co_return;
        }
        // Logged when the reason changes, not at every try.
        const QString failure = EngineErrorInfo::from(error).text;
        if (failure != lastFailure)
            log(QStringLiteral("⚠️ 「%1」声道重连失败, 稍后再试: %2").arg(rawValue(channel), failure));
        lastFailure = failure;
    }
}

void SessionController::captureRestored(AudioChannel channel, std::unique_ptr<CaptureSource> capture)
{
    (channel == AudioChannel::mic ? m_mic : m_systemAudio) = std::move(capture);
    m_lostChannels.remove(channel);
    log(QStringLiteral("声音服务已恢复, 「%1」声道重新连接").arg(rawValue(channel)));
    if (!m_lostChannels.isEmpty())
        return;
    if (m_alert && m_alert->message == soundServiceLostMessage)
        setAlert(std::nullopt);
    if (m_state == SessionState::listening)
        setStatusMessage(listeningStatus());
}

void SessionController::takeUpLossesOfTheStart(quint64 generation)
{
    for (const auto &[channel, reason] : m_lostWhileStarting.take())
        captureInterrupted(channel, generation, reason);
}
