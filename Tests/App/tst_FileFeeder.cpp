/*
 * Tests FileFeeder, which plays opened audio files by handing pieces to a callback and reporting
 * the frames played when a playback ends. The third start argument picks real-time (true) or
 * full-speed (false) playback, and the fourth is the piece size in frames. One ten-second silent
 * file, made once with sox, serves both tests.
 */
#include "App/FileFeeder.h"
#include "Platform/Audio/AudioFileReader.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

class TestFileFeeder : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString tenSeconds;

private slots:
    void initTestCase()
    {
        tenSeconds = dir.filePath(QStringLiteral("silence.wav"));
        // sox -n makes silence: 10 s at 16,000 Hz mono gives the 160,000 frames the tests expect,
        // and a missing sox fails the whole case.
        QCOMPARE(
            QProcess::execute(QStringLiteral("sox"),
                              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"),
                               QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                               tenSeconds, QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("10")}),
            0);
    }

    // Files play side by side; the owner's end stops every real-time playback at once and waits
    // for them.
    void playsSideBySideAndEndsWithItsOwner()
    {
        // Shared and atomic so that the callbacks, which capture them by value, can update them
        // off the test thread and keep them alive after this scope's locals.
        auto pieces = std::make_shared<std::atomic_int>(0);
        auto others = std::make_shared<std::atomic_int>(0);
        auto finishedWith = std::make_shared<std::atomic<qint64>>(-1);
        auto otherFinished = std::make_shared<std::atomic_bool>(false);
        QElapsedTimer timer;
        {
            FileFeeder feeder;
            feeder.start(
                AudioFileReader::open(tenSeconds), [pieces](const PcmBuffer &) { ++*pieces; }, true, 1600,
                [finishedWith](qint64 frames) { *finishedWith = frames; });
            feeder.start(
                AudioFileReader::open(tenSeconds), [others](const PcmBuffer &) { ++*others; }, true, 1600,
                [otherFinished](qint64) { *otherFinished = true; });
            QVERIFY(feeder.busy());
            QTRY_VERIFY(*pieces >= 2 && *others >= 2);
            timer.start();
        }
        QVERIFY(timer.elapsed() < 2000); // not the rest of the ten seconds
        // At least two 1,600-frame pieces (3,200 frames) were played, but fewer than the file's
        // 160,000.
        QVERIFY(*finishedWith >= 3200 && *finishedWith < 160000);
        QVERIFY(*otherFinished);
    }

    void fullSpeedPlaysTheWholeFileThenTakesTheNext()
    {
        FileFeeder feeder;
        auto frames = std::make_shared<std::atomic<qint64>>(0);
        const auto count = [frames](const PcmBuffer &buffer) { *frames += buffer.frameLength(); };
        feeder.start(AudioFileReader::open(tenSeconds), count, false, 4096, [](qint64) {});
        QTRY_VERIFY(!feeder.busy());
        QCOMPARE(frames->load(), qint64(160000));
        feeder.start(AudioFileReader::open(tenSeconds), count, false, 4096, [](qint64) {});
        // A second start after the first has ended plays the whole file again: 2 × 160,000 frames.
        QTRY_COMPARE(frames->load(), qint64(320000));
    }
};

QTEST_GUILESS_MAIN(TestFileFeeder)
#include "tst_FileFeeder.moc"
