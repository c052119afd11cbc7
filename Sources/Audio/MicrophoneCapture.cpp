#include "Audio/MicrophoneCapture.h"

#include "Audio/CaptureError.h"
#include "Platform/Audio/EchoCanceller.h"
#include "Platform/Audio/FrameAssembler.h"
#include "Platform/Audio/PulseSession.h"
#include "Platform/Core/DiagnosticsLog.h"

MicrophoneCapture::MicrophoneCapture() = default;

MicrophoneCapture::~MicrophoneCapture()
{
    stop();
}

void MicrophoneCapture::start(bool echoCancellation)
{
    // The engine: a connection to the sound server and its default source.
    QString error;
    m_engine = PulseSession::connect(QStringLiteral("vornalis.mic"), &error);
    if (!m_engine)
        throw CaptureError(CaptureError::Kind::soundServer, QStringLiteral("无法连接系统声音服务（%1）").arg(error));
    const PulseServerInfo server = m_engine->serverInfo();
    if (!server.ok())
        throw CaptureError(CaptureError::Kind::soundServer,
                           QStringLiteral("无法连接系统声音服务（%1）").arg(server.error));
    // Without a microphone the server falls back to an output's monitor: recording that would put
    // the computer's sound into the "我" channel.
    if (!server.hasInputSource())
        throw CaptureError(CaptureError::Kind::noDevice, QStringLiteral("找不到麦克风"));
    m_engine->setFailureHandler([this](const QString &reason) {
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 麦克风采集中断: ") + reason);
        onInterrupted(reason);
    });

    // Voice processing: echo cancellation against the default output's monitor, in mono.
    int rate = static_cast<int>(server.defaultSourceFormat.sampleRate);
    if (echoCancellation) {
        QString reason;
        std::unique_ptr<EchoCanceller> canceller;
        if (server.defaultSinkMonitor.isEmpty())
            reason = QStringLiteral("找不到声音输出的监听源");
        else
            canceller = EchoCanceller::create(echoCancellationRate, &reason);
        EchoCanceller *farEnd = canceller.get();
        if (canceller
            && !m_engine->record(
                server.defaultSinkMonitor, echoCancellationRate, 1, echoCancellationRate * bufferMilliseconds / 1000,
                [farEnd](const float *samples, int frames) { farEnd->addFarEnd(samples, frames); }, &reason))
            canceller.reset();
        if (canceller) {
            m_echoCanceller = std::move(canceller);
            rate = echoCancellationRate;
            DiagnosticsLog::shared().log(QStringLiteral("麦克风回声消除已开启"));
        } else {
            DiagnosticsLog::shared().log(QStringLiteral("⚠️ 回声消除不可用: ") + reason);
        }
    }

    // The format as the source delivers it, after voice processing was switched on or not.
    m_format = m_echoCanceller ? AudioFormat::float32(rate, 1) : server.defaultSourceFormat;

    // The tap: buffers of 30 ms handed to onBuffer on the capture thread; in standby as long as
    // standbyFramesPerBuffer at 48 kHz, whatever the rate.
    m_framesPerBuffer = m_echoCanceller ? rate * bufferMilliseconds / 1000 : framesPerBuffer;
    m_standbyFragment = m_echoCanceller ? standbyFramesPerBuffer * rate / 48000 : standbyFramesPerBuffer;
    m_tap = std::make_unique<FrameAssembler>(m_format, m_framesPerBuffer,
                                             [this](const PcmBuffer &buffer) { onBuffer(buffer); });

    // The server is asked for pieces as long as the buffers delivered.
    const int fragment = m_standby.load(std::memory_order_relaxed) ? m_standbyFragment : m_framesPerBuffer;
    if (!m_engine->record(
            server.defaultSourceName, rate, m_format.channelCount, fragment,
            [this](const float *interleaved, int frames) { deliver(interleaved, frames); }, &error))
        throw CaptureError(CaptureError::Kind::startFailed, QStringLiteral("麦克风无法开始录音（%1）").arg(error));
}

void MicrophoneCapture::setStandby(bool standby)
{
    if (m_standby.exchange(standby, std::memory_order_relaxed) == standby)
        return;
    // Both streams (the microphone and the echo canceller's reference) wake its thread for every
    // piece: in standby, a few times a second is enough.
    if (m_engine && m_standbyFragment > 0)
        m_engine->setFragmentFrames(standby ? m_standbyFragment : m_framesPerBuffer);
}

void MicrophoneCapture::deliver(const float *interleaved, int frames)
{
    const bool standby = m_standby.load(std::memory_order_relaxed);
    m_tap->setFramesPerBuffer(standby ? m_standbyFragment : m_framesPerBuffer);
    if (!m_echoCanceller) {
        m_tap->push(interleaved, frames);
        return;
    }
    // Both sides reach the canceller on this thread; the switch happens here, between pieces.
    m_echoCanceller->setBypassed(standby);
    m_cleaned.clear();
    m_echoCanceller->processNearEnd(interleaved, frames, m_cleaned);
    if (m_echoCanceller->echoHeard() != m_echoHeard) {
        m_echoHeard = m_echoCanceller->echoHeard();
        DiagnosticsLog::shared().log(m_echoHeard ? QStringLiteral("麦克风听到扬声器的声音，回声消除开始工作")
                                                 : QStringLiteral("麦克风不再听到扬声器的声音，回声消除暂停"));
    }
    m_tap->push(m_cleaned.data(), static_cast<int>(m_cleaned.size()));
}

void MicrophoneCapture::stop()
{
    if (m_engine)
        m_engine->close();
}
