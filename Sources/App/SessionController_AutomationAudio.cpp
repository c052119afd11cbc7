#include "App/SessionController.h"

#include "App/AutomationValues.h"
#include "Platform/Audio/AudioFileReader.h"
#include "Platform/Audio/RawRecordingFile.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Speech/AnalyzerInputStream.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// The audio commands of automation: how the gate judges a stretch of a raw recording, and a
// file played into a channel of the running conversation.

namespace {

constexpr qint64 kVadCheckWindow = 480'000;
constexpr qint64 kVadCheckPiece = 8'000;
constexpr int kFeedPiece = 4096;
// Files that may play into one channel at once.
constexpr int kFeedsPerChannel = 2;
// How far a feed may run ahead: buffers not yet routed, and audio not yet recognised (10 s at the
// recogniser's 16 kHz).
constexpr int kFeedBuffersAhead = 32;
constexpr qint64 kFeedFramesAhead = 160'000;

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

QString channelNotStarted(AudioChannel channel)
{
    return QStringLiteral("喂音频失败: ") + rawValue(channel) + QStringLiteral(" 声道未启动");
}

// The examined stretch of a raw recording: at most the window from the offset (one third of the
// recording by default, clamped to it), read without the rest. Nothing when the file cannot be
// read or holds no byte.
std::optional<std::vector<float>> vadCheckWindow(const QString &path, std::optional<qint64> offset)
{
    // Only regular files: opening a pipe could wait for ever.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const std::optional<qint64> count = RawRecordingFile::sampleCount(path);
    if (!count)
        return std::nullopt;
    const qint64 first = std::clamp<qint64>(offset.value_or(*count / 3), 0, *count);
    return RawRecordingFile::loadSamples(path, first, kVadCheckWindow);
}

} // namespace

void SessionController::automationVadCheck(const DistributedNotification &notification)
{
    const std::optional<QString> path = notification.string(QStringLiteral("path"));
    if (!path)
        return;
    const std::optional<qint64> offset = AutomationValues::integer(notification.string(QStringLiteral("offset")));
    // Each check holds a window of samples: one at a time.
    std::shared_ptr<void> claim = m_vadCheckSlot.claim();
    if (!claim)
        return;

    MainThread::startTask([self = QPointer<SessionController>(this), path = *path, offset, claim,
                           quiet = m_automationQuiet]() -> QCoro::Task<> {
        if (!self)
            co_return;
        VoiceGate *gate = self->m_vad.get();
        QCoro::Task<> prepared = gate->prepare();
        co_await prepared;
        if (!self)
            co_return;
        QCoro::Task<> reset = gate->reset();
        co_await reset;
        if (!self)
            co_return;

        QFuture<std::optional<std::vector<float>>> reading = QtConcurrent::run(vadCheckWindow, path, offset);
        const std::optional<std::vector<float>> window = co_await reading;
        if (!self)
            co_return;
        if (!window) {
            logUnlessQuiet(quiet, QStringLiteral("VADCHECK 读取失败"));
            co_return;
        }

        int voiced = 0;
        int answered = 0;
        const qint64 pieces = static_cast<qint64>(window->size()) / kVadCheckPiece;
        for (qint64 i = 0; i < pieces; ++i) {
            std::vector<float> piece(window->begin() + i * kVadCheckPiece, window->begin() + (i + 1) * kVadCheckPiece);
            QCoro::Task<std::optional<bool>> asking = gate->containsSpeech(std::move(piece));
            const std::optional<bool> answer = co_await asking;
            if (!self)
                co_return;
            if (!answer)
                continue;
            ++answered;
            if (*answer)
                ++voiced;
        }
        const int share = answered > 0 ? voiced * 100 / answered : 0;
        logUnlessQuiet(
            quiet, QStringLiteral("VADCHECK 真人录音30秒: %1/%2 判为人声 (%3%)").arg(voiced).arg(answered).arg(share));
    });
}

void SessionController::automationFeed(const DistributedNotification &notification)
{
    const std::optional<QString> path = notification.string(QStringLiteral("path"));
    if (!path)
        return;
    const AudioChannel channel = notification.string(QStringLiteral("channel")) == QLatin1String("system")
                                     ? AudioChannel::system
                                     : AudioChannel::mic;
    const bool realtime = notification.string(QStringLiteral("realtime")) != QLatin1String("0");
    feedFile(*path, channel, realtime);
}

void SessionController::feedFile(const QString &path, AudioChannel channel, bool realtime)
{
    if (m_state != SessionState::listening) {
        automationLog(QStringLiteral("喂音频失败: 会话未在聆听"));
        return;
    }
    if (!m_channelHandlers.value(channel)) {
        automationLog(channelNotStarted(channel));
        return;
    }
    // Each channel takes its own files, a few at a time (those still opening count): a flood
    // cannot pile up readers.
    AutomationBurst &burst =
        m_feedBursts
            .try_emplace(channel, QStringLiteral("自动化: %1 声道已有 %2 个 feed 在进行，忽略这次及随后的请求")
                                      .arg(rawValue(channel))
                                      .arg(kFeedsPerChannel))
            .first->second;
    int &playing = m_feedsPlaying[channel];
    if (playing >= kFeedsPerChannel) {
        burst.dropped();
        return;
    }
    burst.ran();
    ++playing;

    MainThread::startTask([self = QPointer<SessionController>(this), path, channel, realtime,
                           conversation = m_feedConversation, quiet = m_automationQuiet]() -> QCoro::Task<> {
        // Probing a file happens off the window's thread: whatever it holds, the window answers.
        auto open = [path] { return std::shared_ptr<AudioFileReader>(AudioFileReader::open(path)); };
        QFuture<std::shared_ptr<AudioFileReader>> opening = QtConcurrent::run(std::move(open));
        std::shared_ptr<AudioFileReader> reader = co_await opening;
        if (!self)
            co_return;
        // The conversation ended while the file opened: its feeds ended with it.
        if (self->m_feedConversation != conversation) {
            logUnlessQuiet(quiet, QStringLiteral("喂音频失败: 会话未在聆听"));
            co_return;
        }
        if (!reader) {
            --self->m_feedsPlaying[channel];
            logUnlessQuiet(quiet, QStringLiteral("喂音频失败: 打不开 ") + QFileInfo(path).fileName());
            co_return;
        }
        self->playFeed(std::move(reader), QFileInfo(path).fileName(), channel, realtime);
    });
}

void SessionController::playFeed(std::shared_ptr<AudioFileReader> reader, const QString &name, AudioChannel channel,
                                 bool realtime)
{
    const ChannelHandler handler = m_channelHandlers.value(channel);
    if (!handler) {
        --m_feedsPlaying[channel];
        log(channelNotStarted(channel));
        return;
    }
    // From now on the channel hears only its files.
    CaptureSource *capture = channel == AudioChannel::system ? m_systemAudio.get() : m_mic.get();
    if (capture)
        capture->setOnBuffer(nullptr);

    const AudioFormat format = reader->processingFormat();
    log(QStringLiteral("自动化: feed %1 → %2 %3Hz %4")
            .arg(name, rawValue(channel), QString::number(static_cast<int>(format.sampleRate)),
                 realtime ? QStringLiteral("实时") : QStringLiteral("全速")));

    const QPointer<SessionController> self(this);
    // A file read faster than it is heard waits for the routing and the recognisers, so its
    // memory stays bounded whatever its length.
    const auto backlogged = [inFlight = m_buffersInFlight] {
        return inFlight->load() > kFeedBuffersAhead || AnalyzerInputStream::queuedFrames() > kFeedFramesAhead;
    };
    m_feeder.start(
        std::move(reader), handler, realtime, kFeedPiece,
        [self, handler, channel, conversation = m_feedConversation](qint64 delivered) {
            MainThread::post([self, handler, channel, conversation, delivered] {
                // The live capture comes back when the channel's last file has ended. A feed
                // ended by the end of its conversation leaves the next one's count alone.
                if (self && self->m_feedConversation == conversation && --self->m_feedsPlaying[channel] == 0) {
                    CaptureSource *live =
                        channel == AudioChannel::system ? self->m_systemAudio.get() : self->m_mic.get();
                    if (live)
                        live->setOnBuffer(handler);
                }
                log(QStringLiteral("自动化: feed 完成 (%1 帧)").arg(delivered));
            });
        },
        backlogged);
}

void SessionController::endFeeds()
{
    // Waits for each feeding thread, which stops before its next piece.
    m_feeder.stop();
    m_feedsPlaying.clear();
    ++m_feedConversation;
}
