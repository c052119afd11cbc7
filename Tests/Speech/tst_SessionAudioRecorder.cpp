/*
 * Tests how SessionAudioRecorder turns per-channel buffers into raw float files in a private cache
 * folder, and how RawRecordingFile reads them back. Appended buffers land in one file per channel,
 * written in order. A failed write or the byte cap ends a channel's audio, finish keeps only files
 * of ten seconds or more, and cleanup or discard remove them. Each test first builds a
 * TestEnvironment, and LogWatch captures the log lines from its own construction, so a test can
 * compare exactly what one step logged. Samples go in as ramps of counts scaled by sampleStep and
 * come back through counts, so every comparison is in whole numbers.
 */
#include "Platform/Audio/RawRecordingFile.h"
#include "Platform/Audio/RawRecordingLocks.h"
#include "Speech/SessionAudioRecorder.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Support/FileSizeLimit.h"
#include "Support/LogWatch.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <numeric>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Reading a recording keeps its samples within full scale, so the counted samples are written
// as steps of 2^-18: every count of these tests stays below 1 and converts back exactly.
constexpr float sampleStep = 1.0f / 262144.0f;

// Builds a mono 16 kHz buffer of frames start, start+1, … scaled by sampleStep, e.g. ramp(3, 1.0f)
// holds the counts 1, 2, 3.
PcmBuffer ramp(int frames, float start = 0.0f)
{
    std::vector<float> samples(static_cast<std::size_t>(frames));
    // The counts are filled first and scaled afterwards, so each sample is an exact multiple of
    // the step.
    std::iota(samples.begin(), samples.end(), start);
    for (float &sample : samples)
        sample *= sampleStep;
    // At 16000 frames a second and 4 bytes a float, one second of a channel is 64,000 bytes on
    // disk.
    return PcmBuffer::fromMonoFloat(samples.data(), frames, 16000);
}

QStringList rawFiles()
{
    // Sorted by name, so tests can compare the list to a fixed order.
    return QDir(SessionAudioRecorder::temporaryFolder()).entryList({QStringLiteral("*.pcm")}, QDir::Files, QDir::Name);
}

// The counts a file holds, as ramp wrote them.
std::vector<float> counts(std::vector<float> samples)
{
    for (float &sample : samples)
        sample /= sampleStep;
    return samples;
}

std::vector<float> fileSamples(const QString &path)
{
    // An unreadable file gives an empty vector rather than aborting, so the comparison itself
    // shows the failure.
    return counts(RawRecordingFile::loadSamples(path).value_or(std::vector<float>{}));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper on failure, so nothing is written to an unopened file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestSessionAudioRecorder : public QObject {
    Q_OBJECT

private slots:
    // The first mic buffer creates the mic file and the second one appends to it; the system
    // channel gets its own file.
    void firstBufferOfEachChannelCreatesOneOwnerOnlyFile()
    {
        TestEnvironment env;
        const LogWatch before;
        const QUuid id = QUuid::createUuid();
        SessionAudioRecorder recorder(id);
        recorder.append(ramp(3, 1.0f), AudioChannel::mic);
        recorder.append(ramp(2, 10.0f), AudioChannel::mic);
        recorder.append(ramp(4), AudioChannel::system);

        // On disk under the cache folder, private, never in the RAM-backed runtime folder.
        const QString folder = SessionAudioRecorder::temporaryFolder();
        // The trailing slash keeps a sibling folder whose name merely begins with the cache path
        // from passing.
        QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                  + QLatin1Char('/')));
        QVERIFY(!folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)));
        QCOMPARE(TestEnvironment::permissions(folder), 0700);
        const QStringList files = rawFiles();
        // The name is built from the uppercase brace-less UUID plus the channel tag, 我 for the
        // mic.
        const QString micFile = QStringLiteral("vornalis-%1-我.pcm").arg(id.toString(QUuid::WithoutBraces).toUpper());
        const QString systemFile =
            QStringLiteral("vornalis-%1-电脑.pcm").arg(id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(files, (QStringList{micFile, systemFile}));
        for (const QString &name : files) {
            const auto owner = SessionAudioRecorder::ownerOf(name);
            QVERIFY(owner && owner->recordID == id);
            QCOMPARE(owner->channel, name == micFile ? AudioChannel::mic : AudioChannel::system);
        }
        // A name that does not follow the pattern has no owner.
        QVERIFY(!SessionAudioRecorder::ownerOf(QStringLiteral("vornalis-我-0A1B2C3D.pcm")));
        const QString micPath = SessionAudioRecorder::temporaryFolder() + QLatin1Char('/') + micFile;
        QCOMPARE(TestEnvironment::permissions(micPath), 0600);
        // Both mic buffers are kept in arrival order: 1, 2, 3 from the first, then 10, 11.
        QCOMPARE(fileSamples(micPath), (std::vector<float>{1, 2, 3, 10, 11}));

        // One creation line per channel; the second mic buffer opens nothing new and logs nothing.
        QCOMPARE(before.messages(),
                 (QStringList{QStringLiteral("录音器: 我 声道文件 created=true handle=true @") + micFile,
                              QStringLiteral("录音器: 电脑 声道文件 created=true handle=true @") + systemFile}));
        recorder.discard();
    }

    void writeFailureEndsTheChannelAndIsToldOnce()
    {
        TestEnvironment env;
        SessionAudioRecorder recorder(QUuid::createUuid());
        QList<AudioChannel> told;
        recorder.setFailureHandler([&](AudioChannel channel) { told << channel; });
        // The mic file already holds 4 samples (16 bytes) before the limit is set.
        recorder.append(ramp(4), AudioChannel::mic);
        const LogWatch mark;
        {
            // The disk fills in the middle of a buffer: 6 samples fit, then nothing.
            FileSizeLimit full(6 * sizeof(float));
            // Under the 24-byte limit only 4 and 5 fit, then the write fails and the mic channel
            // ends.
            recorder.append(ramp(4, 4.0f), AudioChannel::mic);
            // The channel has already ended, so this buffer is not written and no second failure
            // is reported.
            recorder.append(ramp(4, 8.0f), AudioChannel::mic);
            // 16 bytes fit under the limit, so the new system file takes this buffer without
            // failing.
            recorder.append(ramp(4), AudioChannel::system);
        }
        recorder.append(ramp(4, 12.0f), AudioChannel::mic); // room again: the channel stays ended
        QCOMPARE(told, QList<AudioChannel>{AudioChannel::mic});
        const QStringList failures = mark.messages().filter(QStringLiteral("❌ 录音写入失败"));
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().startsWith(QStringLiteral("❌ 录音写入失败（我 声道）")));
        const QString micPath = SessionAudioRecorder::temporaryFolder() + QLatin1Char('/')
                                + rawFiles().filter(QStringLiteral("我")).first();
        // The part of the buffer written before the failure stays in the file.
        QCOMPARE(fileSamples(micPath), (std::vector<float>{0, 1, 2, 3, 4, 5}));
        SessionAudioRecorder::cleanup(recorder.finish());
        QVERIFY(rawFiles().isEmpty());
    }

    void emptyAndInt16Buffers()
    {
        TestEnvironment env;
        SessionAudioRecorder recorder(QUuid::createUuid());
        recorder.append(ramp(0), AudioChannel::mic);
        QVERIFY(rawFiles().isEmpty());

        // Room for 2 frames; setFrameLength below marks both as filled.
        PcmBuffer pcm16(AudioFormat::int16(16000, 1), 2);
        pcm16.int16ChannelData(0)[0] = -32768;
        pcm16.int16ChannelData(0)[1] = 16384;
        pcm16.setFrameLength(2);
        recorder.append(pcm16, AudioChannel::mic);
        QCOMPARE(rawFiles().size(), 1);
        // Compared without counts: int16 samples are scaled by 1/32768, so -32768 reads back as
        // -1.0 and 16384 as 0.5.
        QCOMPARE(RawRecordingFile::loadSamples(SessionAudioRecorder::temporaryFolder() + QLatin1Char('/')
                                               + rawFiles().first())
                     .value_or(std::vector<float>{}),
                 (std::vector<float>{-1.0f, 0.5f}));
        recorder.discard();
    }

    void capIsCheckedBeforeWritingAndWarnedOnce()
    {
        TestEnvironment env;
        const LogWatch before;
        // 400 bytes stand for the real cap: the rule is the same at any size.
        SessionAudioRecorder recorder(QUuid::createUuid(), 400);
        // The cap is checked against the size before a write: 396 < 400, so the next whole
        // 4000-byte buffer still goes in, giving 396 + 4000 = 4396.
        recorder.append(ramp(99), AudioChannel::mic);     // 396 bytes: one below the cap...
        recorder.append(ramp(1000), AudioChannel::mic);   // ...so any buffer still goes in
        recorder.append(ramp(5), AudioChannel::mic);      // past the cap: dropped
        // 400 bytes reach the cap exactly, and a file at the cap takes nothing more.
        recorder.append(ramp(100), AudioChannel::system); // exactly at the cap...
        recorder.append(ramp(1), AudioChannel::system);   // ...takes no more

        QMap<AudioChannel, qint64> sizes;
        for (const QString &name : rawFiles()) {
            const QString path = SessionAudioRecorder::temporaryFolder() + QLatin1Char('/') + name;
            sizes.insert(name.contains(QStringLiteral("我")) ? AudioChannel::mic : AudioChannel::system,
                         QFileInfo(path).size());
        }
        QCOMPARE(sizes.value(AudioChannel::mic), 4396);
        QCOMPARE(sizes.value(AudioChannel::system), 400);
        // Two channels reach the cap but the warning appears once.
        QCOMPARE(before.messages().filter(QStringLiteral("录音已达上限")),
                 QStringList{QStringLiteral("⚠️ 录音已达上限（不到 1 分钟语音/声道），后续只记文字")});
        recorder.discard();
    }

    // The cap's line says how much a channel holds, the cap being what it is.
    void capIsLoggedAsTheLengthItHolds_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The default cap is logged as exactly eight hours.
        QTest::newRow("the recorder's cap") << SessionAudioRecorder::defaultMaxBytes << QStringLiteral("8 小时");
        // 16000 × 4 bytes a second × 5400 seconds = 345,600,000 bytes, shown as hours and minutes.
        QTest::newRow("an hour and a half") << qint64(16000 * 4 * 60 * 90) << QStringLiteral("1 小时 30 分钟");
        // Leftover seconds are dropped, not rounded: 29 min 59 s shows as 29 minutes.
        QTest::newRow("29 minutes and a bit") << qint64(16000 * 4 * (60 * 29 + 59)) << QStringLiteral("29 分钟");
    }

    void capIsLoggedAsTheLengthItHolds()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(SessionAudioRecorder::lengthText(bytes), text);
    }

    // The threshold is 10 s, i.e. 640,000 bytes: one sample short is removed and exactly 10 s is
    // kept.
    void finishKeepsOnlyRecordingsOfTenSecondsOrMore()
    {
        TestEnvironment env;
        SessionAudioRecorder recorder(QUuid::createUuid());
        recorder.append(ramp(159'999), AudioChannel::mic);    // 639,996 bytes
        recorder.append(ramp(160'000), AudioChannel::system); // 640,000 bytes
        const QString systemPath = SessionAudioRecorder::temporaryFolder() + QLatin1Char('/')
                                   + rawFiles().filter(QStringLiteral("电脑")).value(0);
        const LogWatch before;
        const QMap<AudioChannel, QString> kept = recorder.finish();

        QCOMPARE(kept.keys(), QList<AudioChannel>{AudioChannel::system});
        QCOMPARE(kept.value(AudioChannel::system), systemPath);
        QCOMPARE(rawFiles().size(), 1);
        // Sizes are logged in whole KB, truncated: 639,996 / 1024 = 624.99 shows as 624, and
        // 640,000 / 1024 = 625.
        QCOMPARE(before.messages(), (QStringList{QStringLiteral("录音器: 我 声道共写 624 KB (门槛 625 KB)"),
                                                 QStringLiteral("录音器: 电脑 声道共写 625 KB (门槛 625 KB)")}));

        // Audio arriving after the finish is dropped silently: no new file, no log line.
        const LogWatch afterFinish;
        recorder.append(ramp(10), AudioChannel::mic);
        QCOMPARE(rawFiles().size(), 1);
        QVERIFY(afterFinish.messages().isEmpty());

        // Cleanup removes the kept file, and a second cleanup of the same map is a no-op.
        SessionAudioRecorder::cleanup(kept);
        SessionAudioRecorder::cleanup(kept); // already gone: nothing happens
        QVERIFY(rawFiles().isEmpty());
    }

    // A recording this process still needs is locked from its creation until it is removed, after
    // the recorder is finished too: a second launch can tell it from one left behind.
    void recordingsStayLockedUntilRemoved()
    {
        TestEnvironment env;
        SessionAudioRecorder recorder(QUuid::createUuid());
        recorder.append(ramp(160'000), AudioChannel::mic);
        // 160,000 samples is exactly 10 s, so finish keeps this file.
        const QString path = SessionAudioRecorder::temporaryFolder() + QLatin1Char('/') + rawFiles().value(0);
        // Another open file cannot take the lock, as another process could not.
        const auto lockedForOthers = [&path] {
            // A new open gives a separate open file description; flock locks belong to those, so
            // this one conflicts with the recorder's lock the way another process would.
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            // LOCK_NB makes the attempt fail at once instead of waiting; a file that cannot be
            // opened counts as not locked.
            const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            if (fd >= 0)
                ::close(fd);
            return locked;
        };
        QVERIFY(lockedForOthers());
        const QMap<AudioChannel, QString> kept = recorder.finish();
        QCOMPARE(kept.value(AudioChannel::mic), path);
        // The kept file is still locked after finish.
        QVERIFY(lockedForOthers());
        SessionAudioRecorder::cleanup(kept);
        QVERIFY(!QFile::exists(path));
        // After cleanup the file is gone and this process no longer records a lock for it.
        QVERIFY(!RawRecordingLocks::heldHere(path));
    }

    void discardRemovesEveryRecording()
    {
        TestEnvironment env;
        SessionAudioRecorder recorder(QUuid::createUuid());
        // 200,000 samples is over 10 s, yet discard removes it along with the short system file.
        recorder.append(ramp(200'000), AudioChannel::mic);
        recorder.append(ramp(10), AudioChannel::system);
        QCOMPARE(rawFiles().size(), 2);
        recorder.discard();
        QVERIFY(rawFiles().isEmpty());
        // After discard, appends create no new file.
        recorder.append(ramp(10), AudioChannel::mic);
        QVERIFY(rawFiles().isEmpty());
    }

    void loadSamples_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("count");

        // An empty file counts as unreadable, while a file too short for one sample is readable
        // with no samples.
        QTest::newRow("empty file") << QByteArray() << false << 0;
        QTest::newRow("three bytes") << QByteArray(3, '\x01') << true << 0;
        // Samples are whole 4-byte floats; the 2 trailing bytes are ignored.
        QTest::newRow("six bytes: one sample, partial bytes ignored") << QByteArray(6, '\0') << true << 1;
        QTest::newRow("two samples") << QByteArray(8, '\0') << true << 2;
    }

    void loadSamples()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        QFETCH(int, count);
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("/raw.pcm");
        writeBytes(path, content);
        const auto samples = RawRecordingFile::loadSamples(path);
        QCOMPARE(samples.has_value(), readable);
        if (samples)
            QCOMPARE(static_cast<int>(samples->size()), count);
    }

    void loadSamplesOfWhatIsNotARecording()
    {
        TestEnvironment env;
        QVERIFY(!RawRecordingFile::loadSamples(env.root() + QStringLiteral("/missing.pcm")));
        // A directory is not readable as a recording either.
        QVERIFY(!RawRecordingFile::loadSamples(env.root()));
    }

    void loadSamplesRange()
    {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("/raw.pcm");
        std::vector<float> values(10);
        std::iota(values.begin(), values.end(), 0.0f);
        for (float &value : values)
            value *= sampleStep;
        // Ten samples and then 2 stray bytes, which sampleCount ignores.
        writeBytes(path, QByteArray(reinterpret_cast<const char *>(values.data()), 40) + QByteArray(2, '\x7f'));

        QCOMPARE(RawRecordingFile::sampleCount(path), std::optional<qint64>(10));
        // The arguments are a first sample and a count; 8 plus 5 runs past the end and is cut to
        // 8, 9.
        QCOMPARE(counts(*RawRecordingFile::loadSamples(path, 8, 5)), (std::vector<float>{8, 9}));
        // A negative start is moved to 0 while the count stays 2.
        QCOMPARE(counts(*RawRecordingFile::loadSamples(path, -3, 2)), (std::vector<float>{0, 1}));
        // A start past the end still gives a value, just an empty one.
        QVERIFY(RawRecordingFile::loadSamples(path, 50, 2)->empty());
    }
};

QTEST_GUILESS_MAIN(TestSessionAudioRecorder)
#include "tst_SessionAudioRecorder.moc"
