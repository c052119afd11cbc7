/*
 * Routes captured audio buffers to the transcribers and decides, buffer by buffer, whether the
 * audio counts as voiced and whether listening enters or leaves standby. makeHandler measures each
 * buffer's level on the delivering thread and posts it to the main thread. There enqueueBuffer
 * queues it and starts drainRouteQueue if no drain is running; the drain awaits routeBuffer for
 * one buffer at a time, so delivery order holds even while the voice gate is asked.
 * m_buffersInFlight counts buffers that have been posted but not yet dequeued or dropped.
 */
#include "App/SessionController.h"

#include "Platform/Core/Clock.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/MainThread.h"
#include "Translate/DeadlineExceeded.h"
#include "Translate/WithDeadline.h"

#include <cmath>

namespace {

// Level in dB above which a buffer counts as voiced without the gate's help; standby uses the
// lower threshold.
constexpr float kVoicedThreshold = -30.0f;
constexpr float kStandbyVoicedThreshold = -65.0f;
constexpr float kGateFloor = -80.0f;
constexpr float kGateMargin = 8.0f;
constexpr double kGateInterval = 0.5;
constexpr double kStandbyGateInterval = 0.3;
// Weights in updateNoiseFloor: the floor drops quickly toward quieter levels and rises only slowly
// toward louder ones.
constexpr float kFloorFalling = 0.3f;
constexpr float kFloorRising = 0.01f;
// A level is published only when both the interval has passed and the change exceeds the step.
constexpr double kFastPublishInterval = 0.066;
constexpr float kFastPublishStep = 1.5f;
constexpr double kSlowPublishInterval = 1.0;
constexpr float kSlowPublishStep = 6.0f;
// How long routing waits for the gate's answer; a buffer without one is judged by its level alone.
constexpr double kGateAnswerLimit = 0.5;
// Buffers waiting to be routed, several seconds of audio; newer ones are dropped while it is full.
constexpr std::size_t kRouteQueueLimit = 500;

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

} // namespace

// The handlers are rebuilt before any capture so that makeCapture can attach them. After each
// start, a capture whose generation was superseded is stopped rather than kept.
QCoro::Task<> SessionController::startCapture(quint64 generation)
{
    QPointer<SessionController> guard(this);
    m_channelHandlers.clear();
    for (AudioChannel channel : channels(m_source))
        m_channelHandlers.insert(channel, makeHandler(channel));

    if (m_captureDisabled) {
        log(QStringLiteral("capture=0：只建处理链，不开麦克风/系统采集（音频只从 feed 进来）"));
        co_return;
    }

    // The microphone opens unless the source is system only, and asks for echo cancellation only
    // when both sources are used.
    if (m_source != AudioSource::system) {
        std::unique_ptr<CaptureSource> mic = makeCapture(AudioChannel::mic, generation);
        co_await mic->start(m_source == AudioSource::both);
        if (!guard)
            co_return;
        if (!isCurrent(generation)) {
            co_await mic->stop();
            co_return;
        }
        m_mic = std::move(mic);
        log(QStringLiteral("麦克风采集启动 设备=") + m_services.defaultInputDeviceName());
    }

    if (m_source != AudioSource::microphone) {
        std::unique_ptr<CaptureSource> systemAudio = makeCapture(AudioChannel::system, generation);
        co_await systemAudio->start(false);
        if (!guard)
            co_return;
        if (!isCurrent(generation)) {
            co_await systemAudio->stop();
            co_return;
        }
        m_systemAudio = std::move(systemAudio);
        log(QStringLiteral("系统声音采集启动 (PulseAudio 默认输出的监听源)"));
    }
}

SessionController::ChannelHandler SessionController::makeHandler(AudioChannel channel)
{
    // Runs on the delivering thread: measure, then hand everything else to the main thread in
    // delivery order, the buffer travelling with it.
    return [self = QPointer<SessionController>(this), level = m_services.bufferLevel, channel,
            inFlight = m_buffersInFlight](const PcmBuffer &buffer) {
        const float db = level(buffer);
        // The buffer is copied into a shared pointer so that the posted task owns data independent
        // of the callback's reference.
        auto owned = std::make_shared<const PcmBuffer>(buffer);
        // Incremented before posting and decremented exactly once: when the buffer is dequeued,
        // dropped on overflow, or found with the controller gone.
        ++*inFlight;
        MainThread::post([self, db, channel, owned, inFlight] {
            if (self)
                self->enqueueBuffer(db, channel, owned);
            else
                --*inFlight;
        });
    };
}

void SessionController::enqueueBuffer(float db, AudioChannel channel, std::shared_ptr<const PcmBuffer> buffer)
{
    // One buffer at a time, in delivery order: a buffer that waits for the gate must not let
    // later buffers reach the transcriber before it.
    if (m_routeQueue.size() >= kRouteQueueLimit) {
        // The overflow is logged once per backlog episode; the flag clears when a buffer is
        // accepted again.
        if (!m_routeOverflowTold)
            log(QStringLiteral("⚠️ 音频处理积压，丢弃新到的音频"));
        m_routeOverflowTold = true;
        --*m_buffersInFlight;
        return;
    }
    m_routeOverflowTold = false;
    m_routeQueue.push_back({db, channel, std::move(buffer)});
    // m_routing keeps a single drain running; the drain's task is started without being awaited.
    if (!m_routing) {
        m_routing = true;
        (void)drainRouteQueue();
    }
}

QCoro::Task<> SessionController::drainRouteQueue()
{
    QPointer<SessionController> guard(this);
    while (!m_routeQueue.empty()) {
        QueuedBuffer next = std::move(m_routeQueue.front());
        m_routeQueue.pop_front();
        --*m_buffersInFlight;
        QCoro::Task<> routing = routeBuffer(next.db, next.channel, std::move(next.buffer));
        co_await routing;
        if (!guard)
            co_return;
    }
    m_routing = false;
}

QCoro::Task<> SessionController::routeBuffer(float db, AudioChannel channel, std::shared_ptr<const PcmBuffer> buffer)
{
    QPointer<SessionController> guard(this);
    // The timestamp and level update even while preparing or paused.
    m_lastBufferDate = now();
    publishLevel(db);
    // Heard while the recognisers still load: kept for them.
    if (m_state == SessionState::preparing) {
        m_earlyAudio.hold(channel, std::move(buffer));
        co_return;
    }
    if (m_state != SessionState::listening)
        co_return;

    // The noise floor and gate window advance only while listening.
    updateNoiseFloor(db, channel);
    m_gateWindows[channel].add(buffer);
    std::optional<bool> gate;
    // When the gate is not consulted, gate stays empty and voicing falls to the level alone.
    if (shouldConsultVAD(db, channel)) {
        // A gate still busy with an answer it did not give in time is not asked again meanwhile.
        if (!*m_gateOverdue) {
            VoiceGate *vad = m_vad.get();
            auto ask = [vad, samples = m_gateWindows[channel].take(),
                        overdue = m_gateOverdue]() mutable -> QCoro::Task<std::optional<bool>> {
                QCoro::Task<std::optional<bool>> answering = vad->containsSpeech(std::move(samples));
                const std::optional<bool> answer = co_await answering;
                *overdue = false;
                co_return answer;
            };
            QCoro::Task<std::optional<bool>> asking = withDeadline(kGateAnswerLimit, std::move(ask), m_clock);
            try {
                gate = co_await asking;
            } catch (const DeadlineExceeded &) {
                if (!guard)
                    co_return;
                // No answer leaves the buffer's voicing to its level: a loaded machine must not
                // turn noise into speech and keep the listening out of standby.
                *m_gateOverdue = true;
            }
        }
        if (!guard)
            co_return;
    }

    // Standby is read afresh: it may have changed while the gate worked.
    bool voiced = db > (m_standby ? kStandbyVoicedThreshold : kVoicedThreshold);
    // Only a true answer overrides the level; a false answer leaves a loud buffer voiced.
    if (gate == true) {
        m_wakeRequestedByVAD = true;
        voiced = true;
    }

    // In standby this counts consecutive voiced buffers. Outside standby it is only reset by an
    // unvoiced one.
    if (m_standby)
        m_vadVoicedRun = voiced ? m_vadVoicedRun + 1 : 0;
    else if (!voiced)
        m_vadVoicedRun = 0;

    if (m_standby) {
        // The newest second or so, however many buffers capture cut it into.
        auto &roll = m_preRoll[channel];
        roll.push_back(buffer);
        double held = 0.0;
        for (const auto &kept : roll)
            held += kept->seconds();
        // Oldest buffers are dropped while the rest still cover preRollSeconds, always keeping
        // one. With 1.0 s and four 0.4 s buffers (1.6 s), one is dropped (1.2 s remain), then 0.8
        // < 1.0 stops the trimming.
        while (roll.size() > 1 && held - roll.front()->seconds() >= preRollSeconds) {
            held -= roll.front()->seconds();
            roll.pop_front();
        }
    }

    if (voiced)
        m_lastVoiceAt[channel] = now();

    // Waking needs at least two consecutive voiced buffers in standby.
    if (voiced && m_standby && m_vadVoicedRun > 1) {
        exitStandby();
        // Fed even when the dwell keeps standby on; the current buffer is the last of them.
        const auto pending = std::exchange(m_preRoll[channel], {});
        for (const auto &held : pending)
            feed(channel, *held);
    } else if (!m_standby) {
        feed(channel, *buffer);
    }
}

void SessionController::feed(AudioChannel channel, const PcmBuffer &buffer)
{
    const auto found = m_transcribers.find(channel);
    if (found != m_transcribers.end())
        found->second->append(buffer);
}

void SessionController::publishLevel(float db)
{
    // Fast publishing applies while listening out of standby or while diagnostics are shown.
    const bool fast = !m_standby || m_showDiagnostics;
    const double interval = fast ? kFastPublishInterval : kSlowPublishInterval;
    const float step = fast ? kFastPublishStep : kSlowPublishStep;
    const double t = now();
    if (t - m_lastLevelPublish > interval && std::abs(db - m_levelDB) > step) {
        m_lastLevelPublish = t;
        setLevelDB(db);
    }
}

void SessionController::updateNoiseFloor(float db, AudioChannel channel)
{
    // A channel's first buffer seeds the floor with its own level.
    const float floor = m_noiseFloor.value(channel, db);
    const float weight = db < floor ? kFloorFalling : kFloorRising;
    // For example, with a floor of -60: a -70 dB buffer gives -60 + (-10)(0.3) = -63, while a -40
    // dB buffer gives -60 + 20(0.01) = -59.8.
    m_noiseFloor.insert(channel, floor + (db - floor) * weight);
}

bool SessionController::shouldConsultVAD(float db, AudioChannel channel)
{
    // The negated comparisons make a NaN level return false.
    if (!(db > kGateFloor))
        return false;
    // With a floor of -60, the gate is consulted only above -52 dB.
    if (!(db > m_noiseFloor.value(channel, db) + kGateMargin))
        return false;
    const double interval = m_standby ? kStandbyGateInterval : kGateInterval;
    const double t = now();
    const auto last = m_lastVADAt.constFind(channel);
    // The timestamp is recorded only when consulting is allowed, which rate-limits each channel
    // separately.
    if (last != m_lastVADAt.constEnd() && t - *last < interval)
        return false;
    m_lastVADAt.insert(channel, t);
    return true;
}

void SessionController::enterStandby()
{
    if (m_standby)
        return;
    setStandby(true);
    m_standbySince = now();
    m_preRoll.clear();
    m_vadVoicedRun = 0;
    // Reset runs as a task that is not awaited; the gate pointer is passed in as its argument.
    [](VoiceGate *vad) -> QCoro::Task<> { co_await vad->reset(); }(m_vad.get());
    log(QStringLiteral("低功耗待命：静音 %1s，暂停识别").arg(static_cast<int>(standbyAfter)));
}

void SessionController::exitStandby()
{
    if (!m_standby)
        return;
    // Within minStandbyDwell, leaving is refused unless the gate asked for the wake. The wake flag
    // clears only on an actual exit.
    if (m_standbySince && now() - *m_standbySince < minStandbyDwell && !m_wakeRequestedByVAD)
        return;
    const int seconds = m_standbySince ? static_cast<int>(now() - *m_standbySince) : 0;
    setStandby(false);
    m_standbySince.reset();
    m_wakeRequestedByVAD = false;
    log(QStringLiteral("检测到人声，恢复识别（待命 %1s）").arg(seconds));
}

void SessionController::updateStandby()
{
    // Outside listening, standby is dropped, subject to the dwell rule.
    if (m_state != SessionState::listening) {
        if (m_standby)
            exitStandby();
        return;
    }
    const double t = now();
    for (AudioChannel channel : channels(m_source)) {
        const auto last = m_lastVoiceAt.constFind(channel);
        // Any channel heard within standbyAfter keeps or brings listening out of standby; channels
        // never voiced do not count.
        if (last != m_lastVoiceAt.constEnd() && t - *last <= standbyAfter) {
            if (m_standby)
                exitStandby();
            return;
        }
    }
    enterStandby();
}
