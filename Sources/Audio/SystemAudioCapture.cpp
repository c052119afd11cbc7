/*
 * Captures the default output's monitor. start() asks the sound server up to maxAttempts times for
 * that monitor, then connects and starts recording on a worker thread, keeping the session only
 * once recording has begun. Each chunk the stream delivers goes through a FrameAssembler that cuts
 * it into buffers for onBuffer. The standby flag is an atomic shared by setStandby and the stream
 * callback, so the buffer size and the server's piece size can change while running. stop() and
 * the destructor close the stream.
 */
#include "Audio/SystemAudioCapture.h"

#include "Audio/CaptureError.h"
#include "Platform/Audio/FrameAssembler.h"
#include "Platform/Audio/PulseSession.h"
#include "Platform/Core/DiagnosticsLog.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Carries either a started session or the error text back from the worker thread.
struct StreamStart {
    std::shared_ptr<PulseSession> session;
    QString error;
};

// Runs on a QtConcurrent thread. The recording callback holds the tap and the standby flag by
// shared_ptr. When connect or record fails, the session stays null and `error` says why.
StreamStart startStream(const QString &monitor, const std::shared_ptr<FrameAssembler> &tap,
                        const std::shared_ptr<std::atomic<bool>> &standby,
                        const std::function<void(const QString &)> &interrupted)
{
    StreamStart result;
    std::shared_ptr<PulseSession> session = PulseSession::connect(QStringLiteral("vornalis.sysaudio"), &result.error);
    if (!session)
        return result;
    session->setFailureHandler([interrupted](const QString &reason) {
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 系统声音采集中断: ") + reason);
        interrupted(reason);
    });
    // The first piece size follows the flag at start, so a setStandby made before start still
    // takes effect.
    if (session->record(
            monitor, SystemAudioCapture::sampleRate, SystemAudioCapture::channelCount,
            standby->load(std::memory_order_relaxed) ? SystemAudioCapture::standbyFramesPerBuffer
                                                     : SystemAudioCapture::framesPerBuffer,
            [tap, standby](const float *interleaved, int frames) {
                // The flag is read again for every chunk, so a standby change reaches the buffer
                // size at the next chunk; setStandby changes the server's piece size separately.
                tap->setFramesPerBuffer(standby->load(std::memory_order_relaxed)
                                            ? SystemAudioCapture::standbyFramesPerBuffer
                                            : SystemAudioCapture::framesPerBuffer);
                tap->push(interleaved, frames);
            },
            &result.error))
        result.session = std::move(session);
    return result;
}

} // namespace

SystemAudioCapture::SystemAudioCapture(Clock &clock, ContentQuery query) : m_clock(clock), m_query(std::move(query))
{
}

SystemAudioCapture::~SystemAudioCapture()
{
    if (m_stream)
        m_stream->close();
}

void SystemAudioCapture::setStandby(bool standby)
{
    // exchange returns the old value, so repeating the current value does nothing. Before start
    // m_stream is null: only the flag changes, and startStream reads it.
    if (m_standby->exchange(standby, std::memory_order_relaxed) == standby)
        return;
    // A piece wakes the capture thread: in standby, a few times a second is enough.
    if (m_stream)
        m_stream->setFragmentFrames(standby ? standbyFramesPerBuffer : framesPerBuffer);
}

std::shared_ptr<FrameAssembler> SystemAudioCapture::makeTap()
{
    // The tap calls onBuffer through `this`, so deliveries must end before the object goes away;
    // the destructor closes the stream.
    return std::make_shared<FrameAssembler>(AudioFormat::float32(sampleRate, channelCount), framesPerBuffer,
                                            [this](const PcmBuffer &buffer) { onBuffer(buffer); });
}

QCoro::Task<> SystemAudioCapture::start()
{
    DiagnosticsLog &log = DiagnosticsLog::shared();
    QString monitor;
    // A server that cannot be queried throws at once, with no retry. A missing monitor is retried:
    // with 4 attempts and 0.6 s per sleep, four queries and about 2.4 s of sleeping pass before
    // noOutputMonitor, because the sleep also follows the last attempt.
    for (int attempt = 1;; ++attempt) {
        // Held in a named future before the co_await, for the reason given below.
        QFuture<PulseServerInfo> query = m_query();
        const PulseServerInfo server = co_await query;
        if (!server.ok())
            throw CaptureError(CaptureError::Kind::soundServer,
                               QStringLiteral("无法连接系统声音服务（%1）").arg(server.error));
        if (!server.defaultSinkMonitor.isEmpty()) {
            monitor = server.defaultSinkMonitor;
            // A success after retries is logged, so slow monitors show up in the log.
            if (attempt >= 2)
                log.log(QStringLiteral("系统声音: 第 %1 次尝试拿到显示器").arg(attempt));
            break;
        }
        log.log(QStringLiteral("⚠️ 系统声音: 未发现显示器, 重试 %1/4…").arg(attempt));
        co_await m_clock.sleep(retryDelay);
        if (attempt == maxAttempts)
            throw CaptureError(CaptureError::Kind::noOutputMonitor,
                               QStringLiteral("找不到电脑声音的输出，无法抓取电脑声音——请重试一次"));
    }

    // Connecting and starting the stream wait on the server, so they run off the calling thread.
    // The stream's own thread delivers the buffers. (The future is made outside the co_await:
    // GCC 12 destroys temporaries of a co_await expression twice.)
    const std::function<void(const QString &)> interrupted = [this](const QString &reason) { onInterrupted(reason); };
    // The tap is made on the calling thread. The worker gets the monitor name, the tap, the shared
    // standby flag and the interrupt forwarder.
    QFuture<StreamStart> starting = QtConcurrent::run(&startStream, monitor, makeTap(), m_standby, interrupted);
    const StreamStart started = co_await starting;
    if (!started.session)
        throw CaptureError(CaptureError::Kind::startFailed,
                           QStringLiteral("电脑声音无法开始录制（%1）").arg(started.error));
    // Stored only after a successful start, so isRunning becomes true only then; a throw leaves
    // m_stream unchanged.
    m_stream = started.session;
}

QCoro::Task<> SystemAudioCapture::stop()
{
    // A second stop, or the destructor after stop, finds m_stream null and does nothing.
    if (m_stream)
        m_stream->close();
    m_stream.reset();
    co_return;
}
