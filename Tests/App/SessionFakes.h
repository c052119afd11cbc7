#pragma once

// Fakes of every engine the session controller uses, and a rig that builds a controller over
// them with a manual clock. Buffers carry their level in sample 0 and a marker in sample 1, so
// the fake level meter reads sample 0 and tests can follow a buffer by its marker.

#include "App/DomainError.h"
#include "App/SessionController.h"
#include "Platform/Audio/RawRecordingFile.h"
#include "Platform/Core/AsyncQueue.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/ManualClock.h"
#include "Platform/Core/Settings.h"
#include "Platform/Speech/SpeechError.h"
#include "Platform/Translation/FakeTranslationEngine.h"
#include "Platform/Translation/TranslationEngines.h"
#include "Platform/Voice/DiarizationError.h"
#include "Speech/SessionAudioRecorder.h"
#include "Support/SettingsText.h"
#include "Support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <stdexcept>
#include <vector>

namespace fakes {

// Something fakes can wait on until the test opens it; any number of them at once.
class Latch {
public:
    QCoro::Task<> wait()
    {
        if (m_open)
            co_return;
        // A queue wakes one waiter: each wait has its own.
        auto queue = std::make_shared<AsyncQueue<int>>();
        m_queues.push_back(queue);
        co_await queue->next();
    }
    void open()
    {
        m_open = true;
        for (const auto &queue : std::exchange(m_queues, {}))
            queue->close();
    }
    bool waiting() const { return !m_queues.empty() && !m_open; }

private:
    bool m_open = false;
    std::vector<std::shared_ptr<AsyncQueue<int>>> m_queues;
};

inline PcmBuffer buffer(float db, float marker = 0.0f, double rate = 16000.0, int frames = 160)
{
    std::vector<float> samples(static_cast<size_t>(frames), 0.0f);
    samples[0] = db;
    if (frames > 1)
        samples[1] = marker;
    return PcmBuffer::fromMonoFloat(samples.data(), frames, rate);
}

inline float markerOf(const PcmBuffer &buffer)
{
    return buffer.frameLength() > 1 ? buffer.floatChannelData(0)[1] : 0.0f;
}

struct Permissions final : ::PermissionAccess {
    bool speech = true;
    bool microphone = true;
    bool preflight = false;
    int speechAsks = 0;
    int microphoneAsks = 0;
    QCoro::Task<bool> requestSpeechAuthorization() override
    {
        ++speechAsks;
        co_return speech;
    }
    std::function<void()> whileAskingMicrophone; // e.g. the sound server going away
    QCoro::Task<bool> requestMicrophoneAccess() override
    {
        ++microphoneAsks;
        if (whileAskingMicrophone)
            whileAskingMicrophone();
        co_return microphone;
    }
    bool screenCapturePreflight() override { return preflight; }
    ::PermissionCenter *centre = nullptr; // what the onboarding shows, when a test gives one
    ::PermissionCenter *center() override { return centre; }
};

struct VoiceGate final : ::VoiceGate {
    int prepares = 0;
    int resets = 0;
    std::optional<bool> answer;         // what every consultation answers
    std::vector<size_t> consultedSizes; // sample counts of the consultations
    std::vector<float> consultedFirst;  // the first sample of each consultation
    Latch *prepareLatch = nullptr;
    Latch *answerLatch = nullptr; // holds the answers back until opened
    QCoro::Task<> prepare() override
    {
        ++prepares;
        if (prepareLatch)
            co_await prepareLatch->wait();
    }
    QCoro::Task<> reset() override
    {
        ++resets;
        co_return;
    }
    QCoro::Task<std::optional<bool>> containsSpeech(std::vector<float> samples) override
    {
        consultedSizes.push_back(samples.size());
        consultedFirst.push_back(samples.empty() ? 0.0f : samples.front());
        if (answerLatch)
            co_await answerLatch->wait();
        co_return answer;
    }
};

// Writes one real file per channel, so tests can see raw recordings appear and go.
struct Recorder final : ::SessionRecorder {
    QString folder;
    RecordingFiles files;
    bool finished = false;
    int lateBuffers = 0;
    explicit Recorder(QString folder) : folder(std::move(folder)) {}
    void append(const PcmBuffer &converted, AudioChannel channel) override
    {
        if (finished) {
            ++lateBuffers;
            return;
        }
        if (!files.contains(channel))
            files.insert(channel, QDir(folder).filePath(
                                      QStringLiteral("vornalis-%1-%2.pcm")
                                          .arg(rawValue(channel), QUuid::createUuid().toString(QUuid::Id128).left(8))));
        QFile file(files.value(channel));
        if (file.open(QIODevice::Append))
            file.write(reinterpret_cast<const char *>(converted.floatChannelData(0)),
                       converted.frameLength() * qint64(sizeof(float)));
    }
    RecordingFiles finish() override
    {
        finished = true;
        return files;
    }
    std::function<void(AudioChannel)> failureHandler;
    void setFailureHandler(std::function<void(AudioChannel)> handler) override { failureHandler = std::move(handler); }
};

struct Transcriber final : ::ChannelTranscriber {
    std::function<void(const QString &)> onVolatile;
    std::function<void(const QString &, double, double)> onFinal;
    std::function<void(double)> onProgress;
    std::function<void(const PcmBuffer &)> sink;
    std::shared_ptr<std::exception> startError;
    Latch *startLatch = nullptr;
    Latch *stopLatch = nullptr;
    bool started = false;
    bool stopped = false;
    std::function<void()> whileStopping; // e.g. a last final result
    QList<float> fed;                    // markers, in order
    std::optional<double> lastResult;

    void setOnVolatile(std::function<void(const QString &)> h) override { onVolatile = std::move(h); }
    void setOnFinal(std::function<void(const QString &, double, double)> h) override { onFinal = std::move(h); }
    void setOnModelDownloadProgress(std::function<void(double)> h) override { onProgress = std::move(h); }
    void setAudioSink(std::function<void(const PcmBuffer &)> s) override { sink = std::move(s); }
    QCoro::Task<> start(const QString &) override
    {
        if (startLatch)
            co_await startLatch->wait();
        if (startError)
            throw DomainError(QStringLiteral("test"), QString::fromUtf8(startError->what()));
        started = true;
    }
    void append(const PcmBuffer &buffer) override
    {
        fed.append(markerOf(buffer));
        if (sink)
            sink(buffer);
    }
    QCoro::Task<> stop() override
    {
        if (stopLatch)
            co_await stopLatch->wait();
        if (whileStopping)
            whileStopping();
        stopped = true;
    }
    std::optional<double> lastResultTime() const override { return lastResult; }
    bool unheard = false; // audio still waits for the recogniser
    bool hasUnheardAudio() const override { return unheard; }
    QString format = QStringLiteral("16000Hz/1ch/Float32");
    qint64 appended = 0;
    qint64 dropped = 0;
    QString formatDescription() const override { return format; }
    qint64 buffersAppended() const override { return appended; }
    qint64 buffersDropped() const override { return dropped; }
};

struct Capture final : ::CaptureSource {
    BufferHandler onBuffer;
    InterruptionHandler onInterrupted;
    std::exception_ptr startError;
    bool started = false;
    bool stopped = false;
    std::optional<bool> echoCancellation;
    std::optional<bool> standby; // what the controller last told it
    void setOnBuffer(BufferHandler handler) override { onBuffer = std::move(handler); }
    void setStandby(bool value) override { standby = value; }
    void setOnInterrupted(InterruptionHandler handler) override { onInterrupted = std::move(handler); }
    QCoro::Task<> start(bool echo) override
    {
        echoCancellation = echo;
        if (startError)
            std::rethrow_exception(startError);
        started = true;
        co_return;
    }
    QCoro::Task<> stop() override
    {
        stopped = true;
        co_return;
    }
};

// What the controller owns: a handle to a fake that the Rig keeps alive, so tests can still read
// what happened to it after the controller let it go.
struct TranscriberHandle final : ::ChannelTranscriber {
    std::shared_ptr<Transcriber> fake;
    explicit TranscriberHandle(std::shared_ptr<Transcriber> t) : fake(std::move(t)) {}
    void setOnVolatile(std::function<void(const QString &)> h) override { fake->setOnVolatile(std::move(h)); }
    void setOnFinal(std::function<void(const QString &, double, double)> h) override { fake->setOnFinal(std::move(h)); }
    void setOnModelDownloadProgress(std::function<void(double)> h) override
    {
        fake->setOnModelDownloadProgress(std::move(h));
    }
    void setAudioSink(std::function<void(const PcmBuffer &)> s) override { fake->setAudioSink(std::move(s)); }
    QCoro::Task<> start(const QString &locale) override { return fake->start(locale); }
    void append(const PcmBuffer &buffer) override { fake->append(buffer); }
    QCoro::Task<> stop() override { return fake->stop(); }
    std::optional<double> lastResultTime() const override { return fake->lastResultTime(); }
    bool hasUnheardAudio() const override { return fake->hasUnheardAudio(); }
    QString formatDescription() const override { return fake->formatDescription(); }
    qint64 buffersAppended() const override { return fake->buffersAppended(); }
    qint64 buffersDropped() const override { return fake->buffersDropped(); }
};

struct CaptureHandle final : ::CaptureSource {
    std::shared_ptr<Capture> fake;
    explicit CaptureHandle(std::shared_ptr<Capture> c) : fake(std::move(c)) {}
    void setOnBuffer(BufferHandler handler) override { fake->setOnBuffer(std::move(handler)); }
    void setOnInterrupted(InterruptionHandler handler) override { fake->setOnInterrupted(std::move(handler)); }
    QCoro::Task<> start(bool echo) override { return fake->start(echo); }
    QCoro::Task<> stop() override { return fake->stop(); }
    void setStandby(bool standby) override { fake->setStandby(standby); }
};

struct HotKey final : ::GlobalHotKey {};

template <typename T>
inline QFuture<T> readyFuture(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// The after-session engines over the fake recorder's files, answering at once: archiving names
// the archive it would write, reconciling changes nothing unless told, and each channel has the
// speaker turns the test gives it. The samples handed on carry their channel in sample 0.
struct Analysis {
    QSet<AudioChannel> archiveFailures;
    QMap<AudioChannel, QList<SpeakerDiarizer::SpeakerSpan>> spans;
    QSet<AudioChannel> diarizeFailures;
    std::function<LanguageReconciler::Reconciled(QList<Segment>, AudioChannel, bool singleChannel)> reconcile;
    // What the offline transcription of each channel's recording gives.
    QMap<AudioChannel, QList<Segment>> transcripts;
    // What happens meanwhile, as the archive of a conversation's channel runs.
    std::function<void(const QUuid &, AudioChannel)> whileArchiving;
    // The transcription runs on until the quit stops it.
    bool transcriptionRunsUntilStopped = false;
    // When set, the transcription throws this from its worker thread, as the real one does.
    QString transcriptionError;
    QStringList calls; // "archive 我", "reconcile 我", "diarize 电脑", "transcribe 我", ...
    // Where the samples loaded lay, and where those handed to reconcile and diarize lay, in
    // order: the same places when the analysis hands on what it loaded without copying it.
    QList<const float *> loadedSamples;
    QList<const float *> handedSamples;

    static AudioChannel channelOf(const QString &path)
    {
        return QFileInfo(path).fileName().contains(rawValue(AudioChannel::mic)) ? AudioChannel::mic
                                                                                : AudioChannel::system;
    }

    SessionController::AnalysisEngines engines()
    {
        SessionController::AnalysisEngines e;
        e.archive = [this](const QString &pcm, const QUuid &id, AudioChannel channel) {
            calls << QStringLiteral("archive ") + rawValue(channel);
            const bool fails = archiveFailures.contains(channel) || !QFile::exists(pcm);
            if (whileArchiving)
                whileArchiving(id, channel);
            if (fails)
                return readyFuture(std::optional<QString>());
            return readyFuture(std::optional<QString>(id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-')
                                                      + rawValue(channel) + QStringLiteral(".m4a")));
        };
        e.loadSamples = [this](const QString &pcm) {
            if (RawRecordingFile::sampleCount(pcm).value_or(0) == 0)
                return readyFuture(std::optional<std::vector<float>>());
            std::vector<float> samples{float(channelOf(pcm) == AudioChannel::system)};
            loadedSamples << samples.data();
            return readyFuture(std::optional<std::vector<float>>(std::move(samples)));
        };
        e.reconcile = [this](QList<Segment> segments, std::vector<float> samples, AudioChannel channel, bool single,
                             const QString &) {
            Q_ASSERT(!samples.empty() && (samples[0] != 0.0f) == (channel == AudioChannel::system));
            calls << QStringLiteral("reconcile ") + rawValue(channel);
            handedSamples << samples.data();
            if (reconcile)
                return readyFuture(reconcile(std::move(segments), channel, single));
            return readyFuture(LanguageReconciler::Reconciled{std::move(segments), {}});
        };
        e.diarize = [this](std::vector<float> samples) {
            const AudioChannel channel = samples.at(0) != 0.0f ? AudioChannel::system : AudioChannel::mic;
            calls << QStringLiteral("diarize ") + rawValue(channel);
            handedSamples << samples.data();
            QFutureInterface<QList<SpeakerDiarizer::SpeakerSpan>> promise;
            promise.reportStarted();
            if (diarizeFailures.contains(channel))
                promise.reportException(DiarizationError(QStringLiteral("测试失败")));
            else
                promise.reportResult(spans.value(channel));
            promise.reportFinished();
            return promise.future();
        };
        e.transcribe = [this](const QString &pcm, const QString &, const std::stop_token &stop) {
            const AudioChannel channel = channelOf(pcm);
            calls << QStringLiteral("transcribe ") + rawValue(channel);
            if (!transcriptionError.isEmpty()) {
                return QtConcurrent::run([error = transcriptionError]() -> QList<Segment> {
                    throw std::runtime_error(error.toStdString());
                });
            }
            if (!transcriptionRunsUntilStopped)
                return readyFuture(transcripts.value(channel));
            // A recording of hours: it ends only when told to (or after a minute, as a bound).
            return QtConcurrent::run([stop, lines = transcripts.value(channel)] {
                QDeadlineTimer bound(60000);
                while (!stop.stop_requested() && !bound.hasExpired())
                    QThread::msleep(5);
                if (stop.stop_requested())
                    throw SpeechError(SpeechError::Kind::failed, QStringLiteral("转写已中止"));
                return lines;
            });
        };
        return e;
    }
};

// A controller over fakes. Every object the controller asks for is kept here for inspection.
struct Rig {
    TestEnvironment environment;
    ManualClock clock{100.0};
    Settings settings{environment.settingsPath()};
    QTemporaryDir rawFolder;
    QStringList built; // what the constructor made, in order
    Permissions *permissions = nullptr;
    ::PermissionCenter *permissionCentre = nullptr; // handed to the permissions fake when set
    VoiceGate *gate = nullptr;
    // What the sound server answers: reachable unless a test takes it away.
    bool soundServerUp = true;
    int soundServerQueries = 0;
    bool hotKeyRegisters = true;
    std::function<void()> hotKeyAction;
    int hotKeyCode = 0;
    int hotKeyModifiers = 0;
    std::vector<std::shared_ptr<Recorder>> recorders;
    std::vector<Transcriber *> transcribers;
    std::vector<Capture *> captures;
    // Keep the fakes readable after the controller has released its handles.
    std::vector<std::shared_ptr<Transcriber>> keptTranscribers;
    std::vector<std::shared_ptr<Capture>> keptCaptures;
    // Applied to each new transcriber, by creation index.
    std::function<void(Transcriber &, int)> prepareTranscriber;
    std::function<void(Capture &, bool microphone)> prepareCapture;
    std::unique_ptr<SessionController> controller;
    // The translation engine the controller's launch check asks: ready unless a test says not.
    std::shared_ptr<FakeTranslationEngine> engine = std::make_shared<FakeTranslationEngine>(clock);
    Analysis analysis;

    Rig()
    {
        TranslationEngines::setActive(engine);
        // The locale comes from the settings file, as after any edit in the settings window.
        settings.setSourceLocaleID(settingsText(u"en-US"));
    }
    ~Rig()
    {
        controller.reset();
        TranslationEngines::setActive(nullptr);
    }

    SessionServices services()
    {
        SessionServices s;
        s.clock = &clock;
        s.settings = &settings;
        s.makePermissions = [this] {
            built << "permissions";
            auto p = std::make_unique<Permissions>();
            p->centre = permissionCentre;
            permissions = p.get();
            return std::unique_ptr<::PermissionAccess>(std::move(p));
        };
        s.makeOverlay = [this] {
            built << "overlay";
            return std::make_unique<OverlayWindowController>();
        };
        s.makeVoiceGate = [this] {
            built << "vad";
            auto g = std::make_unique<VoiceGate>();
            gate = g.get();
            return std::unique_ptr<::VoiceGate>(std::move(g));
        };
        s.registerHotKey = [this](int code, int modifiers,
                                  std::function<void()> action) -> std::unique_ptr<GlobalHotKey> {
            built << "hotKey";
            if (!hotKeyRegisters)
                return nullptr;
            hotKeyCode = code;
            hotKeyModifiers = modifiers;
            hotKeyAction = std::move(action);
            return std::make_unique<HotKey>();
        };
        s.makeRecorder = [this](const QUuid &) {
            auto r = std::make_shared<Recorder>(rawFolder.path());
            recorders.push_back(r);
            return std::shared_ptr<SessionRecorder>(r);
        };
        s.cleanupRecordings = [](const RecordingFiles &files) {
            for (const QString &path : files)
                QFile::remove(path);
        };
        s.makeTranscriber = [this] {
            auto t = std::make_shared<Transcriber>();
            transcribers.push_back(t.get());
            keptTranscribers.push_back(t);
            if (prepareTranscriber)
                prepareTranscriber(*t, int(transcribers.size()) - 1);
            return std::unique_ptr<ChannelTranscriber>(std::make_unique<TranscriberHandle>(t));
        };
        s.makeMicrophone = [this] { return makeCapture(true); };
        s.makeSystemAudio = [this] { return makeCapture(false); };
        s.defaultInputDeviceName = [] { return QStringLiteral("测试麦克风"); };
        s.querySoundServer = [this] {
            ++soundServerQueries;
            PulseServerInfo info;
            if (!soundServerUp)
                info.error = QStringLiteral("Connection refused");
            return readyFuture(info);
        };
        s.bufferLevel = [](const PcmBuffer &b) { return b.frameLength() > 0 ? b.floatChannelData(0)[0] : -90.0f; };
        return s;
    }

    std::unique_ptr<CaptureSource> makeCapture(bool microphone)
    {
        auto c = std::make_shared<Capture>();
        captures.push_back(c.get());
        keptCaptures.push_back(c);
        if (prepareCapture)
            prepareCapture(*c, microphone);
        return std::make_unique<CaptureHandle>(c);
    }

    SessionController &make()
    {
        controller = std::make_unique<SessionController>(services());
        controller->setAnalysisEngines(analysis.engines());
        return *controller;
    }

    // As `make`, with the real audio archiver behind the fake analysis: files written for real.
    SessionController &makeArchiving()
    {
        SessionController &c = make();
        SessionController::AnalysisEngines engines = analysis.engines();
        engines.archive = SessionController::defaultAnalysisEngines().archive;
        c.setAnalysisEngines(engines);
        return c;
    }

    // Runs the main-thread work that handlers and tasks posted.
    static void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Starts a conversation whose fakes answer at once; it is listening when this returns.
    void startListening(AudioSource source)
    {
        controller->setSource(source);
        auto task = controller->start();
        pump();
    }

    void feed(AudioChannel channel, float db, float marker = 0.0f)
    {
        controller->channelHandler(channel)(buffer(db, marker));
        pump();
    }

    QStringList rawFiles() const { return QDir(rawFolder.path()).entryList(QDir::Files); }

    // Microphone audio long enough to be kept at the stop (the rest of it silence), from a
    // conversation that listens; the name of its raw file, empty when there is none.
    QString recordKeptAudio()
    {
        for (int i = 1; i <= 20; ++i)
            feed(AudioChannel::mic, -20, float(i));
        const QStringList raw = rawFiles();
        if (raw.size() != 1
            || !QFile::resize(QDir(rawFolder.path()).filePath(raw.first()), SessionAudioRecorder::minimumBytes))
            return {};
        return raw.first();
    }
};

// What a fresh launch lists, once its history has been read.
inline QList<SessionRecord> savedOnDisk()
{
    HistoryStore store;
    return QTest::qWaitFor([&] { return store.isLoaded(); }, 5000) ? store.records() : QList<SessionRecord>{};
}

// Lines of the shared log, to compare before and after.
inline QStringList logLines()
{
    return DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity);
}

// The messages written between two snapshots, also when the log dropped its oldest lines.
inline QStringList logSince(const QStringList &before)
{
    const QStringList after = logLines();
    int dropped = 0;
    while (dropped < before.size() && after.mid(0, before.size() - dropped) != before.mid(dropped))
        ++dropped;
    QStringList messages;
    for (int i = before.size() - dropped; i < after.size(); ++i) {
        const QString message = after.at(i).section(QStringLiteral("] "), 1);
        // The history is read by a worker and says so whenever it is done, not at a test's step.
        if (!message.startsWith(QStringLiteral("历史加载: ")))
            messages << message;
    }
    return messages;
}

} // namespace fakes
