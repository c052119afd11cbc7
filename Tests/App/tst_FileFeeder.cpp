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
        QCOMPARE(
            QProcess::execute(QStringLiteral("sox"),
                              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"),
                               QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                               tenSeconds, QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("10")}),
            0);
    }

    // One file at a time; the owner's end stops a real-time playback at once and waits for it.
    void oneAtATimeAndEndsWithItsOwner()
    {
        auto pieces = std::make_shared<std::atomic_int>(0);
        auto finishedWith = std::make_shared<std::atomic<qint64>>(-1);
        QElapsedTimer timer;
        {
            FileFeeder feeder;
            QVERIFY(feeder.start(
                AudioFileReader::open(tenSeconds), [pieces](const PcmBuffer &) { ++*pieces; }, true, 1600,
                [finishedWith](qint64 frames) { *finishedWith = frames; }));
            QVERIFY(feeder.busy());
            QVERIFY(!feeder.start(
                AudioFileReader::open(tenSeconds), [](const PcmBuffer &) {}, false, 1600, [](qint64) {}));
            QTRY_VERIFY(*pieces >= 2);
            timer.start();
        }
        QVERIFY(timer.elapsed() < 2000); // not the rest of the ten seconds
        QVERIFY(*finishedWith >= 3200 && *finishedWith < 160000);
    }

    void fullSpeedPlaysTheWholeFileThenTakesTheNext()
    {
        FileFeeder feeder;
        auto frames = std::make_shared<std::atomic<qint64>>(0);
        const auto count = [frames](const PcmBuffer &buffer) { *frames += buffer.frameLength(); };
        QVERIFY(feeder.start(AudioFileReader::open(tenSeconds), count, false, 4096, [](qint64) {}));
        QTRY_VERIFY(!feeder.busy());
        QCOMPARE(frames->load(), qint64(160000));
        QVERIFY(feeder.start(AudioFileReader::open(tenSeconds), count, false, 4096, [](qint64) {}));
        QTRY_COMPARE(frames->load(), qint64(320000));
    }
};

QTEST_GUILESS_MAIN(TestFileFeeder)
#include "tst_FileFeeder.moc"
