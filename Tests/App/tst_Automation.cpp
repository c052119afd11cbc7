// The automation commands against a controller over fakes, delivered as the session bus would
// deliver them. The process has one controller, as the application has: the prefix is fixed at
// the first registration, and registrations are never removed.

#include "App/MainWindowSnapshot.h"
#include "App/PermissionCenter.h"
#include "App/SessionFakes.h"
#include "Platform/Desktop/DistributedNotificationCenter.h"
#include "Platform/Desktop/LocalNotificationCenter.h"

#include <QImageReader>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace fakes;

namespace {

QString pid()
{
    return QString::number(QCoreApplication::applicationPid());
}

// A 16 kHz mono 16-bit WAV file of `frames` frames at half scale.
void writeWav(const QString &path, int frames)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(16000) << quint32(32000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 2);
    for (int i = 0; i < frames; ++i)
        out << qint16(i % 2 ? 16000 : -16000);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A raw recording whose samples hold their own index, so a test sees where a window began.
// Each sample of a raw recording written here tells its own position, within full scale (what
// is beyond it is clipped where audio is read) and exactly for every position below 2^24.
constexpr float kPositionScale = 8388608.0f; // 2^23

void writeRaw(const QString &path, qint64 samples)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    std::vector<float> chunk;
    for (qint64 done = 0; done < samples;) {
        const qint64 n = std::min<qint64>(65536, samples - done);
        chunk.resize(static_cast<size_t>(n));
        for (qint64 i = 0; i < n; ++i)
            chunk[static_cast<size_t>(i)] = float(done + i) / kPositionScale;
        file.write(reinterpret_cast<const char *>(chunk.data()), n * qint64(sizeof(float)));
        done += n;
    }
}

struct FakeWindow final : SnapshotWindow {
    QSize *size;
    bool *sheetOpen;
    explicit FakeWindow(QSize *size, bool *sheetOpen) : size(size), sheetOpen(sheetOpen) {}
    void setContentSize(QSize s) override { *size = s; }
    std::optional<QImage> renderContent() override
    {
        QImage image(*sheetOpen ? QSize(300, 200) : *size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        return image;
    }
};

struct FakeSnapshot final : MainWindowSnapshot {
    QSize size{400, 300};
    bool sheetOpen = false;
    bool windowExists = true;
    std::unique_ptr<SnapshotWindow> mainWindow() override
    {
        if (!windowExists)
            return nullptr;
        return std::make_unique<FakeWindow>(&size, &sheetOpen);
    }
};

} // namespace

class TestAutomation : public QObject {
    Q_OBJECT

    std::unique_ptr<Rig> rig;
    FakeSnapshot *snapshot = nullptr;

    SessionController &controller() { return *rig->controller; }

    // Posts a command as the bus delivers it and runs what it started.
    void post(const QString &command, const QVariantMap &values = {})
    {
        DistributedNotificationCenter::defaultCenter().dispatch({QStringLiteral("vornalis.") + command, values});
        Rig::pump();
    }

    // A flood: the same command many times before the first has run, a second after the
    // commands before it and a second before those after it.
    void flood(const QString &command, const QVariantMap &values, int times)
    {
        rig->clock.advance(1.0);
        for (int i = 0; i < times; ++i)
            DistributedNotificationCenter::defaultCenter().dispatch({QStringLiteral("vornalis.") + command, values});
        Rig::pump();
        rig->clock.advance(1.0);
    }

    void stopConversation()
    {
        auto task = controller().stop();
        Rig::pump();
        QCOMPARE(controller().state(), SessionState::idle);
    }

private slots:
    void initTestCase()
    {
        rig = std::make_unique<Rig>();
        rig->settings.setAutomationEnabled(true);
        rig->make();
        Rig::pump(); // the launch checks write their lines
        auto fake = std::make_unique<FakeSnapshot>();
        snapshot = fake.get();
        MainWindowSnapshot::setShared(std::move(fake));
    }

    void prefixRule_data()
    {
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("prefix"); // empty: automation off
        QTest::newRow("development build") << "org.vornalis.Vornalis.dev" << false << "vornalis.dev.";
        QTest::newRow("development build, setting on") << "org.vornalis.Vornalis.dev" << true << "vornalis.dev.";
        QTest::newRow("setting on") << "org.vornalis.Vornalis" << true << "vornalis.";
        QTest::newRow("setting off") << "org.vornalis.Vornalis" << false << "";
        QTest::newRow("no identifier") << "" << false << "";
    }

    void prefixRule()
    {
        QFETCH(QString, bundle);
        QFETCH(bool, enabled);
        QFETCH(QString, prefix);
        QCOMPARE(SessionController::automationPrefix(bundle, enabled).value_or(QString()), prefix);
    }

    void targetFilterAndNonStringValues_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<int>("runs");
        QTest::newRow("no target") << QVariantMap{} << 1;
        QTest::newRow("this process") << QVariantMap{{"target", pid()}} << 1;
        QTest::newRow("another process") << QVariantMap{{"target", QStringLiteral("1")}} << 0;
        QTest::newRow("padded identifier") << QVariantMap{{"target", QStringLiteral(" ") + pid()}} << 0;
        QTest::newRow("target that is not a string") << QVariantMap{{"target", 1}} << 1;
    }

    void targetFilterAndNonStringValues()
    {
        QFETCH(QVariantMap, values);
        QFETCH(int, runs);
        rig->clock.advance(0.25); // reviews are paced
        const int before = controller().reviewRequest();
        const QStringList log = logLines();
        post(QStringLiteral("review"), values);
        QCOMPARE(controller().reviewRequest(), before + runs);
        QCOMPARE(logSince(log), runs ? QStringList{"自动化: review"} : QStringList{});
        // The unprefixed-by-setting names are not observed.
        post(QStringLiteral("dev.review"));
        QCOMPARE(controller().reviewRequest(), before + runs);
    }

    void startSetsSourceAndCapture()
    {
        controller().setSource(AudioSource::both);
        const QStringList log = logLines();
        post(QStringLiteral("start"), {{"source", QStringLiteral("mic")}, {"capture", QStringLiteral("0")}});
        QCOMPARE(logSince(log).first(), QStringLiteral("自动化: start source=microphone capture=0"));
        QCOMPARE(controller().state(), SessionState::listening);
        QCOMPARE(controller().source(), AudioSource::microphone);
        QVERIFY(controller().captureDisabled());
        QVERIFY(!controller().hasMicrophoneCapture());
        QVERIFY(controller().channelHandler(AudioChannel::mic));

        // Not idle: nothing happens and nothing is logged.
        const QStringList during = logLines();
        post(QStringLiteral("start"), {{"source", QStringLiteral("system")}});
        QCOMPARE(logSince(during), QStringList{});
        QCOMPARE(controller().source(), AudioSource::microphone);
        stopConversation();

        // Unknown or non-string values leave the source; a missing "capture" turns capture on.
        const QStringList again = logLines();
        post(QStringLiteral("start"), {{"source", QStringLiteral("microphone")}, {"capture", 0}});
        QCOMPARE(logSince(again).first(), QStringLiteral("自动化: start source=microphone"));
        QVERIFY(!controller().captureDisabled());
        QVERIFY(controller().hasMicrophoneCapture());
        stopConversation();
    }

    void stopPauseResume()
    {
        post(QStringLiteral("start"), {{"source", QStringLiteral("system")}, {"capture", QStringLiteral("0")}});
        QCOMPARE(controller().state(), SessionState::listening);
        const QStringList log = logLines();
        post(QStringLiteral("pause"));
        QCOMPARE(controller().state(), SessionState::paused);
        post(QStringLiteral("pause")); // ignored by the controller, logged all the same
        post(QStringLiteral("resume"));
        QCOMPARE(controller().state(), SessionState::listening);
        post(QStringLiteral("stop"));
        QCOMPARE(controller().state(), SessionState::idle);
        const QStringList messages = logSince(log);
        QCOMPARE(messages.filter(QStringLiteral("自动化")),
                 (QStringList{"自动化: pause", "自动化: pause", "自动化: resume", "自动化: stop"}));
    }

    void openOnboardingAndUpdateCheck()
    {
        const int seq = controller().openRequest().seq;
        QSignalSpy opened(&controller(), &SessionController::openRequestChanged);
        post(QStringLiteral("open"), {{"tab", QStringLiteral("review")}});
        QCOMPARE(opened.count(), 1);
        // The next opens a quarter of a second after: a repeated tab is a new request all the same.
        post(QStringLiteral("open"), {{"tab", QStringLiteral("review")}});
        QCOMPARE(opened.count(), 1);
        rig->clock.advance(0.25);
        Rig::pump();
        QCOMPARE(opened.count(), 2);
        QCOMPARE(controller().openRequest(), (SessionController::OpenRequest{QStringLiteral("review"), seq + 2}));
        rig->clock.advance(0.25);
        QStringList log = logLines();
        post(QStringLiteral("open"));
        QCOMPARE(controller().openRequest().tab, QStringLiteral("readback"));
        QCOMPARE(logSince(log), QStringList{"自动化: open readback"});

        // A flood opens once per quarter of a second, on the tab of the newest request.
        opened.clear();
        log = logLines();
        for (int i = 0; i < 1000; ++i)
            DistributedNotificationCenter::defaultCenter().dispatch(
                {QStringLiteral("vornalis.open"),
                 {{"tab", i < 999 ? QStringLiteral("review") : QStringLiteral("tidy")}}});
        Rig::pump();
        QCOMPARE(opened.count(), 0);
        rig->clock.advance(0.25);
        Rig::pump();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(controller().openRequest(), (SessionController::OpenRequest{QStringLiteral("tidy"), seq + 4}));
        QCOMPARE(logSince(log), QStringList{"自动化: open tidy"});

        const QList<std::pair<QVariant, int>> pages{{QStringLiteral("2"), 2},
                                                    {QStringLiteral("two"), 0},
                                                    {QStringLiteral("+3"), 3},
                                                    {QStringLiteral("-1"), -1},
                                                    {QStringLiteral(""), 0},
                                                    {2, 0},
                                                    {QVariant(), 0}};
        for (const auto &[value, page] : pages) {
            controller().setShowOnboarding(false);
            const QStringList before = logLines();
            post(QStringLiteral("onboarding"), value.isValid() ? QVariantMap{{"page", value}} : QVariantMap{});
            QCOMPARE(controller().onboardingPage(), page);
            QVERIFY(controller().showOnboarding());
            QCOMPARE(logSince(before), QStringList{QStringLiteral("自动化: onboarding page=%1").arg(page)});
        }

        const QStringList before = logLines();
        post(QStringLiteral("updatecheck"));
        QCOMPARE(logSince(before), QStringList{"自动化: updatecheck (feed 已配置=false)"});
    }

    void showOnboardingIsLocal()
    {
        controller().setOnboardingPage(2);
        controller().setShowOnboarding(false);
        // Over the bus it is not a command.
        post(QStringLiteral("showOnboarding"));
        QVERIFY(!controller().showOnboarding());
        LocalNotificationCenter::defaultCenter().post(QString::fromLatin1(vornalisShowOnboarding));
        Rig::pump();
        QVERIFY(controller().showOnboarding());
        QCOMPARE(controller().onboardingPage(), 0);
    }

    void snapshotWritesAnOwnerOnlyImage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shot.png"));
        QStringList log = logLines();
        post(QStringLiteral("snapshot"),
             {{"width", QStringLiteral("520")}, {"height", QStringLiteral("640")}, {"path", path}});
        QVERIFY(!QFile::exists(path)); // the window settles first
        rig->clock.advance(0.4);
        Rig::pump();
        QCOMPARE(logSince(log), QStringList{QStringLiteral("快照已保存 520×640 → ") + path});
        QCOMPARE(QImageReader(path).size(), QSize(520, 640));
        QCOMPARE(TestEnvironment::permissions(path), 0600);

        // Only a width: the window keeps its size and nothing waits. A sheet is taken instead.
        snapshot->sheetOpen = true;
        log = logLines();
        post(QStringLiteral("snapshot"),
             {{"width", QStringLiteral("100")}, {"height", QStringLiteral(" 80")}, {"path", path}});
        QCOMPARE(snapshot->size, QSize(520, 640));
        QCOMPARE(logSince(log), QStringList{QStringLiteral("快照已保存 300×200 → ") + path});
        QCOMPARE(QImageReader(path).size(), QSize(300, 200));
        snapshot->sheetOpen = false;

        // A relative path is refused, whatever folder the application was started from.
        for (const QString &relative : {QStringLiteral("shot.png"), QStringLiteral("../shot.png"), QString()}) {
            log = logLines();
            post(QStringLiteral("snapshot"), {{"path", relative}});
            QCOMPARE(logSince(log), QStringList{QStringLiteral("快照失败: 不是绝对路径 ") + relative});
            QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("shot.png"))));
        }

        snapshot->windowExists = false;
        log = logLines();
        post(QStringLiteral("snapshot"), {{"path", path}});
        QCOMPARE(logSince(log), QStringList{"快照失败: 无主窗口"});
        snapshot->windowExists = true;
    }

    // An absurd size is clamped (a 100000-pixel side is many gigabytes); one snapshot at a time.
    void snapshotSizeIsClampedAndFloodsAreDropped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shot.png"));
        QStringList log = logLines();
        flood(QStringLiteral("snapshot"),
              {{"width", QStringLiteral("100000")}, {"height", QStringLiteral("1e300")}, {"path", path}}, 20);
        rig->clock.advance(0.4);
        Rig::pump();
        const QString dropped = QStringLiteral("自动化: snapshot 仍在进行，忽略这次及随后的请求");
        QCOMPARE(logSince(log).count(dropped), 1); // one line for the burst
        QVERIFY(logSince(log).contains(QStringLiteral("快照尺寸 100000×1000000000 超出范围，改为 4096×4096")));
        QVERIFY(logSince(log).contains(QStringLiteral("快照已保存 4096×4096 → ") + path));
        QCOMPARE(snapshot->size, QSize(4096, 4096));
        snapshot->size = QSize(400, 300);

        // Once it is done, the next one runs.
        log = logLines();
        post(QStringLiteral("snapshot"), {{"path", path}});
        QCOMPARE(logSince(log), QStringList{QStringLiteral("快照已保存 400×300 → ") + path});
    }

    void snapshotNeverWritesThroughALinkOrOverAnotherUsersFile()
    {
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("victim"));
        const QString link = dir.filePath(QStringLiteral("link.png"));
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        QVERIFY(QFile::link(victim, link));
        post(QStringLiteral("snapshot"), {{"path", link}});
        QCOMPARE(QFileInfo(link).isSymLink(), false); // the link itself was replaced
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));

        if (::geteuid() != 0)
            QSKIP("changing a file's owner needs root");
        const QString foreign = dir.filePath(QStringLiteral("foreign.png"));
        {
            QFile file(foreign);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("theirs");
        }
        QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        const QStringList log = logLines();
        post(QStringLiteral("snapshot"), {{"path", foreign}});
        QCOMPARE(logSince(log), QStringList{QStringLiteral("快照失败: 目标文件属于其他用户 ") + foreign});
        QFile theirs(foreign);
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), QByteArray("theirs"));
    }

    void vadCheckWindows_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QVariant>("offset");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<float>("first"); // the first sample examined
        QTest::newRow("a third in") << qint64(3'000'000 * 4) << QVariant() << 60 << 1'000'000.0f;
        QTest::newRow("shorter than a piece") << qint64(10'000 * 4) << QVariant() << 0 << 0.0f;
        QTest::newRow("offset 0") << qint64(500'000 * 4) << QVariant(QStringLiteral("0")) << 60 << 0.0f;
        QTest::newRow("partial last piece") << qint64(100'000 * 4) << QVariant(QStringLiteral("+3")) << 12 << 3.0f;
        QTest::newRow("offset below the file") << qint64(20'000 * 4) << QVariant(QStringLiteral("-5")) << 2 << 0.0f;
        QTest::newRow("offset past the end") << qint64(20'000 * 4) << QVariant(QStringLiteral("90000")) << 0 << 0.0f;
        QTest::newRow("offset that is not a number") << qint64(30'000 * 4) << QVariant(7) << 2 << 10'000.0f;
        QTest::newRow("two bytes") << qint64(2) << QVariant() << 0 << 0.0f;
    }

    void vadCheckWindows()
    {
        QFETCH(qint64, bytes);
        QFETCH(QVariant, offset);
        QFETCH(int, pieces);
        QFETCH(float, first);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rec.raw"));
        writeRaw(path, bytes / 4);
        if (bytes % 4)
            QVERIFY(QFile::resize(path, bytes));
        rig->gate->consultedSizes.clear();
        rig->gate->consultedFirst.clear();
        rig->gate->answer = true;
        const int resets = rig->gate->resets;
        QVariantMap values{{"path", path}};
        if (offset.isValid())
            values.insert(QStringLiteral("offset"), offset);
        const QStringList log = logLines();
        post(QStringLiteral("vadcheck"), values);
        const QString expected =
            QStringLiteral("VADCHECK 真人录音30秒: %1/%1 判为人声 (%2%)").arg(pieces).arg(pieces ? 100 : 0);
        QTRY_COMPARE(logSince(log), QStringList{expected});
        QCOMPARE(rig->gate->resets, resets + 1);
        QCOMPARE(int(rig->gate->consultedSizes.size()), pieces);
        for (size_t size : rig->gate->consultedSizes)
            QCOMPARE(size, size_t(8000));
        if (pieces)
            QCOMPARE(rig->gate->consultedFirst.front() * kPositionScale, first);
    }

    void vadCheckAnswersAndFailures()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rec.raw"));
        writeRaw(path, 24'000);
        // No model: no piece is answered.
        rig->gate->answer = std::nullopt;
        QStringList log = logLines();
        post(QStringLiteral("vadcheck"), {{"path", path}, {"offset", QStringLiteral("0")}});
        QTRY_COMPARE(logSince(log), QStringList{"VADCHECK 真人录音30秒: 0/0 判为人声 (0%)"});

        rig->gate->answer = false;
        log = logLines();
        post(QStringLiteral("vadcheck"), {{"path", path}, {"offset", QStringLiteral("0")}});
        QTRY_COMPARE(logSince(log), QStringList{"VADCHECK 真人录音30秒: 0/3 判为人声 (0%)"});

        // Missing, empty, a folder and a pipe are not read (a pipe would block for ever).
        const QString empty = dir.filePath(QStringLiteral("empty.raw"));
        QFile(empty).open(QIODevice::WriteOnly);
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        for (const QString &bad : {dir.filePath(QStringLiteral("missing.raw")), empty, dir.path(), pipe}) {
            log = logLines();
            post(QStringLiteral("vadcheck"), {{"path", bad}});
            QTRY_COMPARE(logSince(log), QStringList{"VADCHECK 读取失败"});
        }

        // Without a path nothing happens at all.
        log = logLines();
        post(QStringLiteral("vadcheck"), {{"path", 3}});
        QTest::qWait(50);
        QCOMPARE(logSince(log), QStringList{});
    }

    // Each check holds 1.9 MB of samples: a flood runs one of them.
    void vadCheckFloodsAreDropped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rec.raw"));
        writeRaw(path, 24'000);
        rig->gate->answer = true;
        const QStringList log = logLines();
        flood(QStringLiteral("vadcheck"), {{"path", path}, {"offset", QStringLiteral("0")}}, 50);
        const QString result = QStringLiteral("VADCHECK 真人录音30秒: 3/3 判为人声 (100%)");
        QTRY_VERIFY(logSince(log).contains(result));
        // One line for the whole burst.
        QCOMPARE(logSince(log).count(QStringLiteral("自动化: vadcheck 仍在进行，忽略这次及随后的请求")), 1);
        QCOMPARE(logSince(log).count(result), 1);
    }

    void feedRefusals()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        writeWav(wav, 1600);

        QStringList log = logLines();
        post(QStringLiteral("feed"), {{"path", wav}});
        QCOMPARE(logSince(log), QStringList{"喂音频失败: 会话未在聆听"});

        rig->startListening(AudioSource::microphone);
        Capture *mic = rig->captures.back();
        QVERIFY(mic->onBuffer);
        controller().pause();
        log = logLines();
        post(QStringLiteral("feed"), {{"path", wav}});
        QCOMPARE(logSince(log), QStringList{"喂音频失败: 会话未在聆听"});
        controller().resume();

        log = logLines();
        post(QStringLiteral("feed"), {{"path", wav}, {"channel", QStringLiteral("system")}});
        QCOMPARE(logSince(log), QStringList{"喂音频失败: 电脑 声道未启动"});

        const QString garbage = dir.filePath(QStringLiteral("noise.wav"));
        {
            QFile file(garbage);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not audio");
        }
        for (const QString &bad : {garbage, dir.path()}) {
            log = logLines();
            post(QStringLiteral("feed"), {{"path", bad}});
            QTRY_COMPARE(logSince(log), QStringList{QStringLiteral("喂音频失败: 打不开 ") + QFileInfo(bad).fileName()});
        }
        QVERIFY(mic->onBuffer); // the microphone still feeds the conversation
        stopConversation();
    }

    void feedPlaysTheFileIntoTheChannel()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        writeWav(wav, 10'000);

        // Full speed into a conversation without capture.
        controller().setCaptureDisabled(true);
        rig->startListening(AudioSource::microphone);
        Transcriber *transcriber = rig->transcribers.back();
        QStringList log = logLines();
        post(QStringLiteral("feed"), {{"path", wav}, {"realtime", QStringLiteral("0")}});
        QTRY_VERIFY(logSince(log).contains(QStringLiteral("自动化: feed 完成 (10000 帧)")));
        QCOMPARE(logSince(log).first(), QStringLiteral("自动化: feed tone.wav → 我 16000Hz 全速"));
        QTRY_COMPARE(transcriber->fed.size(), 3); // 4096 + 4096 + 1808 frames
        stopConversation();

        // In real time on the computer's channel while it captures: the capture is detached for
        // the files and gets its handler back when the last has ended. Two files at a time: a
        // flood plays the first two and drops the rest.
        controller().setCaptureDisabled(false);
        rig->startListening(AudioSource::system);
        Capture *system = rig->captures.back();
        QVERIFY(system->onBuffer);
        log = logLines();
        flood(QStringLiteral("feed"),
              {{"path", wav}, {"channel", QStringLiteral("system")}, {"realtime", QStringLiteral("1")}}, 30);
        const QString started = QStringLiteral("自动化: feed tone.wav → 电脑 16000Hz 实时");
        QTRY_COMPARE(logSince(log).count(started), 2);
        QCOMPARE(logSince(log).mid(0, 4),
                 (QStringList{"自动化: 电脑 声道已有 2 个 feed 在进行，忽略这次及随后的请求",
                              "自动化: feed 请求过于频繁（每秒超过 20 次），这一轮不再逐条记录", started, started}));
        QVERIFY(!system->onBuffer);
        QTRY_COMPARE(logSince(log).count(QStringLiteral("自动化: feed 完成 (10000 帧)")), 2);
        QVERIFY(system->onBuffer);
        stopConversation();
    }

    // Each channel takes its files at the same time, and a channel's capture stays detached until
    // its last file has ended, however the files overlap.
    void feedsOverlapPerChannel()
    {
        QTemporaryDir dir;
        const QString second = dir.filePath(QStringLiteral("second.wav"));
        const QString threeSeconds = dir.filePath(QStringLiteral("three.wav"));
        writeWav(second, 16'000);
        writeWav(threeSeconds, 48'000);

        controller().setCaptureDisabled(true);
        rig->startListening(AudioSource::both);
        const std::vector<Transcriber *> made(rig->transcribers.end() - 2, rig->transcribers.end());
        QStringList log = logLines();
        post(QStringLiteral("feed"), {{"path", second}});
        post(QStringLiteral("feed"), {{"path", second}, {"channel", QStringLiteral("system")}});
        // Opened side by side: either may start first.
        QTRY_COMPARE(logSince(log).filter(QStringLiteral("自动化: feed second.wav")).size(), 2);
        const QStringList opened = logSince(log).mid(0, 2);
        QCOMPARE(QSet<QString>(opened.begin(), opened.end()),
                 (QSet<QString>{"自动化: feed second.wav → 我 16000Hz 实时",
                                "自动化: feed second.wav → 电脑 16000Hz 实时"}));
        QTRY_COMPARE(logSince(log).count(QStringLiteral("自动化: feed 完成 (16000 帧)")), 2);
        for (Transcriber *transcriber : made)
            QTRY_COMPARE(transcriber->fed.size(), 4); // 3 × 4096 + 3712 frames each
        stopConversation();

        controller().setCaptureDisabled(false);
        rig->startListening(AudioSource::microphone);
        Capture *mic = rig->captures.back();
        log = logLines();
        post(QStringLiteral("feed"), {{"path", second}});
        post(QStringLiteral("feed"), {{"path", threeSeconds}});
        QTRY_VERIFY(logSince(log).contains(QStringLiteral("自动化: feed 完成 (16000 帧)")));
        QVERIFY(!mic->onBuffer); // the longer file still plays
        QTRY_VERIFY(logSince(log).contains(QStringLiteral("自动化: feed 完成 (48000 帧)")));
        QVERIFY(mic->onBuffer);
        stopConversation();
    }

    // A conversation's files end with it: none plays into the next conversation, whose own files
    // are all taken.
    void feedsEndWithTheirConversation()
    {
        QTemporaryDir dir;
        const QString hour = dir.filePath(QStringLiteral("long.wav"));
        const QString second = dir.filePath(QStringLiteral("second.wav"));
        writeWav(hour, 16'000 * 600);
        writeWav(second, 16'000);
        controller().setCaptureDisabled(true);
        rig->startListening(AudioSource::microphone);
        Transcriber *first = rig->transcribers.back();
        QStringList log = logLines();
        post(QStringLiteral("feed"), {{"path", hour}});
        QTRY_VERIFY(!first->fed.empty());
        stopConversation();
        QTRY_COMPARE(logSince(log).filter(QStringLiteral("自动化: feed 完成")).size(), 1);

        controller().setCaptureDisabled(true);
        rig->startListening(AudioSource::microphone);
        Transcriber *next = rig->transcribers.back();
        QTest::qWait(300);
        Rig::pump();
        QVERIFY(next->fed.empty());
        log = logLines();
        post(QStringLiteral("feed"), {{"path", second}});
        post(QStringLiteral("feed"), {{"path", second}});
        QTRY_COMPARE(logSince(log).count(QStringLiteral("自动化: feed second.wav → 我 16000Hz 实时")), 2);
        QVERIFY(logSince(log).filter(QStringLiteral("feed 在进行")).isEmpty());
        stopConversation();
        controller().setCaptureDisabled(false);
    }

    // A playlist or concat list names further files: a feed refuses it at once, without opening
    // the FIFO it names, and the window's thread is never held meanwhile.
    void feedRefusesListsOfOtherFiles()
    {
        QTemporaryDir dir;
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.wav"))).constData(), 0600), 0);
        const QString playlist = dir.filePath(QStringLiteral("list.m3u8"));
        QFile list(playlist);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\npipe.wav\n#EXT-X-ENDLIST\n");
        list.close();
        controller().setCaptureDisabled(true);
        rig->startListening(AudioSource::microphone);
        const QStringList log = logLines();
        post(QStringLiteral("feed"), {{"path", playlist}});
        QTRY_COMPARE_WITH_TIMEOUT(logSince(log), QStringList{"喂音频失败: 打不开 list.m3u8"}, 10000);
        stopConversation();
        controller().setCaptureDisabled(false);
    }

    // Each review opens a conversation afresh: a flood is answered once, and the next request a
    // quarter of a second after it, not once per signal.
    void reviewFloodsArePaced()
    {
        rig->clock.advance(1.0);
        const int before = controller().reviewRequest();
        const QStringList log = logLines();
        for (int i = 0; i < 1000; ++i)
            DistributedNotificationCenter::defaultCenter().dispatch({QStringLiteral("vornalis.review"), {}});
        Rig::pump();
        QCOMPARE(controller().reviewRequest(), before + 1);
        post(QStringLiteral("review"));
        QCOMPARE(controller().reviewRequest(), before + 1);
        rig->clock.advance(0.25);
        Rig::pump();
        QCOMPARE(controller().reviewRequest(), before + 2);
        QCOMPARE(logSince(log), (QStringList{"自动化: review", "自动化: review"}));
    }

    // A flood of a command without a guard of its own runs every request but writes its lines
    // for the first of the second only, with one line for the burst.
    void otherFloodsLogOncePerBurst()
    {
        QStringList log = logLines();
        flood(QStringLiteral("pause"), {}, 1000);
        QStringList expected(20, QStringLiteral("自动化: pause"));
        expected << QStringLiteral("自动化: pause 请求过于频繁（每秒超过 20 次），这一轮不再逐条记录");
        QCOMPARE(logSince(log), expected);
        log = logLines();
        post(QStringLiteral("pause"));
        QCOMPARE(logSince(log), QStringList{"自动化: pause"});
    }

    // One dropped stop is no flood: a start half a second or more later runs.
    void startSoonAfterADroppedStop_data()
    {
        QTest::addColumn<double>("after");
        QTest::newRow("0.5 s") << 0.5;
        QTest::newRow("0.9 s") << 0.9;
    }

    void startSoonAfterADroppedStop()
    {
        QFETCH(double, after);
        const QVariantMap start{{"source", QStringLiteral("mic")}, {"capture", QStringLiteral("0")}};
        rig->clock.advance(2.0);
        post(QStringLiteral("start"), start);
        QCOMPARE(controller().state(), SessionState::listening);
        Latch stopping;
        rig->transcribers.back()->stopLatch = &stopping;
        const QStringList log = logLines();
        post(QStringLiteral("stop"));
        post(QStringLiteral("stop")); // the first still runs: dropped
        QVERIFY(logSince(log).contains(QStringLiteral("自动化: 开始/结束仍在进行，忽略这次及随后的 start/stop 请求")));
        stopping.open();
        Rig::pump();
        QCOMPARE(controller().state(), SessionState::idle);
        rig->clock.advance(after);
        post(QStringLiteral("start"), start);
        QCOMPARE(controller().state(), SessionState::listening);
        stopConversation();
        controller().setCaptureDisabled(false);
    }

    // A start that was stopped while it prepared may still be loading its recogniser: automation
    // starts nothing more until it has ended.
    void startWaitsForASupersededStart()
    {
        Latch loading;
        rig->prepareTranscriber = [&loading](Transcriber &t, int) { t.startLatch = &loading; };
        post(QStringLiteral("start"), {{"source", QStringLiteral("mic")}, {"capture", QStringLiteral("0")}});
        QCOMPARE(controller().state(), SessionState::preparing);
        auto stop = controller().stop();
        Rig::pump();
        QCOMPARE(controller().state(), SessionState::idle);
        const int made = int(rig->transcribers.size());
        QStringList log = logLines();
        post(QStringLiteral("start"), {{"source", QStringLiteral("mic")}, {"capture", QStringLiteral("0")}});
        QCOMPARE(logSince(log), QStringList{"自动化: 开始/结束仍在进行，忽略这次及随后的 start/stop 请求"});
        QCOMPARE(controller().state(), SessionState::idle);

        rig->prepareTranscriber = nullptr;
        loading.open();
        Rig::pump();
        rig->clock.advance(1.0); // the dropped start is a second old: no flood any more
        post(QStringLiteral("start"), {{"source", QStringLiteral("mic")}, {"capture", QStringLiteral("0")}});
        QCOMPARE(controller().state(), SessionState::listening);
        QCOMPARE(int(rig->transcribers.size()), made + 1);
        stopConversation();
        controller().setCaptureDisabled(false);
    }

    // A flood of starts and stops coalesces: while one runs the others are dropped, with one log
    // line for the burst, and no conversation piles up behind it.
    void startStopFloodsCoalesce()
    {
        Latch loading;
        rig->prepareTranscriber = [&loading](Transcriber &t, int) { t.startLatch = &loading; };
        const int made = int(rig->transcribers.size());
        const QVariantMap start{{"source", QStringLiteral("mic")}, {"capture", QStringLiteral("0")}};
        const QString started = QStringLiteral("自动化: start source=microphone capture=0");
        const QString dropped = QStringLiteral("自动化: 开始/结束仍在进行，忽略这次及随后的 start/stop 请求");

        // The first start runs and the first stop ends it while it loads its recogniser; until
        // that load is over every start and stop is dropped, with one line for the burst.
        QStringList log = logLines();
        for (int i = 0; i < 500; ++i) {
            DistributedNotificationCenter::defaultCenter().dispatch({QStringLiteral("vornalis.start"), start});
            DistributedNotificationCenter::defaultCenter().dispatch({QStringLiteral("vornalis.stop"), {}});
        }
        Rig::pump();
        QCOMPARE(logSince(log).filter(QStringLiteral("自动化")),
                 (QStringList{started, QStringLiteral("自动化: stop"), dropped}));
        QCOMPARE(controller().state(), SessionState::idle);
        QCOMPARE(int(rig->transcribers.size()), made + 1);

        // The stopped start ends. Until a second has passed without a start or stop the flood
        // goes on and starts nothing more; then the next start runs at once.
        rig->prepareTranscriber = nullptr;
        loading.open();
        Rig::pump();
        log = logLines();
        for (int i = 0; i < 500; ++i) {
            DistributedNotificationCenter::defaultCenter().dispatch({QStringLiteral("vornalis.start"), start});
            DistributedNotificationCenter::defaultCenter().dispatch({QStringLiteral("vornalis.stop"), {}});
            Rig::pump();
            rig->clock.advance(0.01);
        }
        QCOMPARE(controller().state(), SessionState::idle);
        QCOMPARE(int(rig->transcribers.size()), made + 1);
        QCOMPARE(logSince(log).filter(QStringLiteral("自动化")), QStringList{}); // the burst was told
        rig->clock.advance(1.0);
        log = logLines();
        post(QStringLiteral("start"), start);
        QCOMPARE(controller().state(), SessionState::listening);
        QCOMPARE(logSince(log).filter(QStringLiteral("自动化")), QStringList{started});
        stopConversation();
        controller().setCaptureDisabled(false);
    }

    // Last: the controller goes away, the registrations stay.
    void commandsWithoutController()
    {
        rig->controller.reset();
        const QStringList log = logLines();
        post(QStringLiteral("start"));
        post(QStringLiteral("open"));
        post(QStringLiteral("stop"));
        post(QStringLiteral("review"));
        QCOMPARE(logSince(log), (QStringList{"自动化: stop", "自动化: review"}));
    }
};

QTEST_GUILESS_MAIN(TestAutomation)
#include "tst_Automation.moc"
