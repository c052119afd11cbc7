/*
 * Tests AudioArchiver::archive, which turns a raw file of 32-bit float mono samples at 16 kHz into
 * an AAC-LC .m4a in the recordings folder, named from the recording's UUID and its channel.
 * RecordingsFolder::deleteFiles is tested here as well. writeRaw produces the raw inputs, and
 * probe inspects each result twice: FFmpeg reads the container and stream parameters, and
 * AudioFileReader decodes the file to count its frames. Each test works inside its own
 * TestEnvironment, and a LogWatch taken just before archiving limits log comparisons to the
 * messages written afterwards.
 */
#include "Audio/AudioArchiver.h"
#include "Model/RecordingsFolder.h"

#include "Model/UuidText.h"
#include "Platform/Audio/AudioFileReader.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Support/LogWatch.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <numbers>

namespace {

// What FFmpeg finds in an archived file.
struct Probe {
    // Container is FFmpeg's demuxer name. Every field keeps its default when the file cannot be
    // opened, and the stream fields also keep theirs when no audio stream is found.
    QString container;
    QString codec;
    int profile = -1;
    int sampleRate = 0;
    int channels = 0;
    qint64 bitRate = 0;
    qint64 decodedFrames = 0;
};

// If FFmpeg cannot open the file, every field stays at its default. Otherwise the parameters come
// from the best audio stream, and then a separate decode pass adds up frames in 4096-frame reads
// until a read fails or comes back empty.
Probe probe(const QString &path)
{
    Probe result;
    AVFormatContext *container = nullptr;
    if (avformat_open_input(&container, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return result;
    // Fills in stream details that the header alone may not give. Its result is not checked.
    avformat_find_stream_info(container, nullptr);
    const int index = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVCodecParameters *parameters = container->streams[index]->codecpar;
        // For MP4-family files, FFmpeg reports several comma-separated demuxer names here, so the
        // test only checks that "m4a" is contained in the name.
        result.container = QString::fromUtf8(container->iformat->name);
        result.codec = QString::fromUtf8(avcodec_get_name(parameters->codec_id));
        result.profile = parameters->profile;
        result.sampleRate = parameters->sample_rate;
        result.channels = parameters->ch_layout.nb_channels;
        result.bitRate = parameters->bit_rate;
    }
    avformat_close_input(&container);

    auto reader = AudioFileReader::open(path);
    if (reader) {
        PcmBuffer buffer(reader->processingFormat(), 4096);
        while (reader->read(buffer) && buffer.frameLength() > 0)
            result.decodedFrames += buffer.frameLength();
    }
    return result;
}

// Speech-like content: a tone with noise, so the encoder has something to spend its bits on.
QString writeRaw(const QString &path, qint64 samples, int trailingBytes = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    std::vector<float> data(static_cast<std::size_t>(samples));
    // A fixed seed gives the same noise on every run, so encoder results repeat from run to run.
    QRandomGenerator random(7);
    for (qint64 i = 0; i < samples; ++i)
        data[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220 * i / 16000.0)
                                     + 0.1 * (random.generateDouble() - 0.5));
    // Each sample takes 4 bytes in host byte order.
    file.write(reinterpret_cast<const char *>(data.data()), samples * 4);
    // trailingBytes leaves a partial sample after the last whole one.
    file.write(QByteArray(trailingBytes, '\x11'));
    return path;
}

} // namespace

class TestAudioArchiver : public QObject {
    Q_OBJECT

private slots:
    void archive_data()
    {
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<int>("trailingBytes");
        QTest::addColumn<int>("loggedSeconds");

        // The logged seconds are the duration truncated to a whole number. For example,
        // 320000/16000 = 20, 16000 samples plus 2 stray bytes give 1, 479999 samples (29.99994 s)
        // give 29, and 480001 samples (30.00006 s) give 30.
        QTest::newRow("20 s") << qint64(320'000) << 0 << 20;
        QTest::newRow("1 s and two stray bytes") << qint64(16'000) << 2 << 1;
        QTest::newRow("one sample short of a piece") << qint64(479'999) << 0 << 29;
        QTest::newRow("one sample past a piece") << qint64(480'001) << 0 << 30;
    }

    void archive()
    {
        QFETCH(qint64, samples);
        QFETCH(int, trailingBytes);
        QFETCH(int, loggedSeconds);
        TestEnvironment env;
        const QString raw = writeRaw(env.root() + QStringLiteral("/raw.pcm"), samples, trailingBytes);
        const QUuid id = QUuid::createUuid();
        const LogWatch before;

        const std::optional<QString> name = AudioArchiver::archive(raw, id, AudioChannel::mic);

        QVERIFY(name);
        // The name is UuidText::format(id) followed by the microphone channel's suffix and .m4a,
        // and it begins with the UUID in upper case without braces.
        QCOMPARE(*name, UuidText::format(id) + QStringLiteral("-我.m4a"));
        QVERIFY(name->startsWith(id.toString(QUuid::WithoutBraces).toUpper()));
        // Archiving logs exactly one line, carrying the file name and the whole seconds.
        QCOMPARE(before.messages(), QStringList{QStringLiteral("录音已存档: %1 (%2s)").arg(*name).arg(loggedSeconds)});
        const QString path = RecordingsFolder::path() + QLatin1Char('/') + *name;
        // The file is readable and writable by its owner only, and the folder is accessible to its
        // owner only.
        QCOMPARE(TestEnvironment::permissions(path), 0600);
        QCOMPARE(TestEnvironment::permissions(RecordingsFolder::path()), 0700);

        const Probe found = probe(path);
        QVERIFY2(found.container.contains(QStringLiteral("m4a")), qPrintable(found.container));
        QCOMPARE(found.codec, QStringLiteral("aac"));
        QCOMPARE(found.profile, FF_PROFILE_AAC_LOW);
        QCOMPARE(found.sampleRate, 16000);
        QCOMPARE(found.channels, 1);
        const double seconds = static_cast<double>(found.decodedFrames) / 16000.0;
        // The decoded length must lie within 0.1 s of the input's length.
        QVERIFY2(std::abs(seconds - samples / 16000.0) < 0.1, qPrintable(QString::number(seconds)));
        // Bit rates are checked only for the 20 s row. The stream's stated rate must lie near 32
        // kbit/s, and so must the file size divided by the decoded duration, which also counts the
        // container's own bytes.
        if (samples >= 320'000) {
            QVERIFY2(found.bitRate > 28'000 && found.bitRate < 36'000, qPrintable(QString::number(found.bitRate)));
            const double fileRate = QFileInfo(path).size() * 8.0 / seconds;
            QVERIFY2(fileRate > 26'000 && fileRate < 38'000, qPrintable(QString::number(fileRate)));
        }
    }

    // A raw recording holding what no capture gives (left by a version that did not repair it,
    // random bytes, or named by automation) is archived; the encoder refuses NaN, infinities and
    // values as large as 1e20 for good.
    void samplesOutOfRangeAreArchived_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("NaN and infinities") << QStringLiteral("non-finite");
        QTest::newRow("1e10 for a quarter second") << QStringLiteral("1e10");
        QTest::newRow("1e20 for a quarter second") << QStringLiteral("1e20");
        QTest::newRow("3e38 for a quarter second") << QStringLiteral("3e38");
        QTest::newRow("random bytes") << QStringLiteral("random");
    }

    void samplesOutOfRangeAreArchived()
    {
        QFETCH(QString, kind);
        TestEnvironment env;
        // Starts from 2 s of normal signal, then overwrites part of it. Decoding must still give
        // about 2 s, so no samples are dropped.
        const QString raw = writeRaw(env.root() + QStringLiteral("/raw.pcm"), 32'000);
        QFile file(raw);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (kind == QStringLiteral("non-finite")) {
            const float bad[] = {std::nanf(""), INFINITY, -INFINITY, -std::nanf("")};
            for (int i = 0; i < 400; ++i) {
                // Writes a bad value at every 80th sample. 400 positions × 80 = 32000 samples
                // covers the whole file, cycling through the four non-finite values.
                file.seek(qint64(i) * 80 * 4);
                file.write(reinterpret_cast<const char *>(&bad[i % 4]), 4);
            }
        } else if (kind == QStringLiteral("random")) {
            // Replaces all 128000 bytes with seeded random words. Read as floats, these can
            // include NaN, infinities and huge magnitudes.
            QByteArray bytes(32'000 * 4, Qt::Uninitialized);
            QRandomGenerator generator(52);
            generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            file.write(bytes);
        } else {
            const float large = kind.toFloat();
            std::vector<float> quarter(4000);
            for (std::size_t i = 0; i < quarter.size(); ++i)
                quarter[i] = i % 2 == 0 ? large : -large;
            // Starting at sample 8000 (0.5 s), 4000 samples, a quarter second, alternate between
            // +large and -large.
            file.seek(8000 * 4);
            file.write(reinterpret_cast<const char *>(quarter.data()), qint64(quarter.size()) * qint64(sizeof(float)));
        }
        file.close();
        const QUuid id = QUuid::createUuid();
        const std::optional<QString> name = AudioArchiver::archive(raw, id, AudioChannel::mic);
        QVERIFY(name);
        const Probe found = probe(RecordingsFolder::path() + QLatin1Char('/') + *name);
        QCOMPARE(found.codec, QStringLiteral("aac"));
        QVERIFY(std::abs(found.decodedFrames / 16000.0 - 2.0) < 0.1);
    }

    void systemChannelAndArchivingAgain()
    {
        TestEnvironment env;
        const QString raw = writeRaw(env.root() + QStringLiteral("/raw.pcm"), 16'000);
        const QUuid id = QUuid::createUuid();
        const QString name = AudioArchiver::archive(raw, id, AudioChannel::system).value_or(QString());
        QCOMPARE(name, UuidText::format(id) + QStringLiteral("-电脑.m4a"));
        const QString path = RecordingsFolder::path() + QLatin1Char('/') + name;
        // Loosens the file's permissions so that the second archive has to restore 0600.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        // Archiving the same id and channel again returns the same name, and the folder still
        // holds just that one file.
        QCOMPARE(AudioArchiver::archive(raw, id, AudioChannel::system), std::optional<QString>(name));
        QCOMPARE(TestEnvironment::permissions(path), 0600);
        QCOMPARE(QDir(RecordingsFolder::path()).entryList(QDir::Files), QStringList{name});
    }

    void nothingToArchive_data()
    {
        QTest::addColumn<int>("bytes"); // -1: no file at all
        QTest::newRow("missing") << -1;
        QTest::newRow("empty") << 0;
        QTest::newRow("three bytes") << 3;
    }

    void nothingToArchive()
    {
        QFETCH(int, bytes);
        TestEnvironment env;
        const QString raw = env.root() + QStringLiteral("/raw.pcm");
        if (bytes >= 0) {
            QFile file(raw);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(bytes, '\x01'));
        }
        const LogWatch before;
        // A missing file, an empty file or one shorter than a single 4-byte sample gives nullopt,
        // with no log line and no file.
        QCOMPARE(AudioArchiver::archive(raw, QUuid::createUuid(), AudioChannel::mic), std::nullopt);
        QVERIFY(before.messages().isEmpty());
        QVERIFY(QDir(RecordingsFolder::path()).entryList(QDir::Files).isEmpty());
    }

    void failureIsLoggedAndLeavesNoFile()
    {
        TestEnvironment env;
        const QString raw = writeRaw(env.root() + QStringLiteral("/raw.pcm"), 16'000);
        const QUuid id = QUuid::createUuid();
        // Something that is not a file sits where the archive would go.
        const QString blocked =
            RecordingsFolder::path() + QLatin1Char('/') + UuidText::format(id) + QStringLiteral("-我.m4a");
        // A directory at the target path makes writing the archive fail.
        QVERIFY(QDir().mkdir(blocked));
        const LogWatch before;
        QCOMPARE(AudioArchiver::archive(raw, id, AudioChannel::mic), std::nullopt);
        const QStringList lines = before.messages();
        QCOMPARE(lines.size(), 1);
        // The failure is logged as one warning line, and no partial file is left in the folder.
        QVERIFY2(lines.first().startsWith(QStringLiteral("⚠️ 录音存档失败: ")), qPrintable(lines.first()));
        QVERIFY(QDir(RecordingsFolder::path()).entryList(QDir::Files).isEmpty());
    }

    void deleteFiles()
    {
        TestEnvironment env;
        // An empty list is accepted, and the folder exists afterwards.
        RecordingsFolder::deleteFiles({});
        QVERIFY(QDir(RecordingsFolder::path()).exists());
        const QString raw = writeRaw(env.root() + QStringLiteral("/raw.pcm"), 16'000);
        const QString name = *AudioArchiver::archive(raw, QUuid::createUuid(), AudioChannel::mic);
        // A name with no matching file is passed over while the real archive is removed.
        RecordingsFolder::deleteFiles({QStringLiteral("missing.m4a"), name});
        QVERIFY(QDir(RecordingsFolder::path()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAudioArchiver)
#include "tst_AudioArchiver.moc"
