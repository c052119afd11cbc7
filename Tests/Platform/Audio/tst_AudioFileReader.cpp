/*
 * Tests AudioFileReader on WAV files built on the fly, on an AAC file made by AacFileWriter, and
 * on inputs it must refuse. The helpers write a 44-byte RIFF header followed by little-endian
 * samples, and writeWav's counting values let every frame read back be checked against its index.
 * The tests cover reading as float32 at the file's rate and channel count in buffers of at most
 * 4096 frames, repairing out-of-range float samples, seeking, and a write-then-read round trip.
 * They also check that missing, odd, rate-absurd or list-type files are refused without blocking
 * on a FIFO.
 */
#include "Platform/Audio/AacFileWriter.h"
#include "Platform/Audio/AudioFileReader.h"

#include "Support/TestEnvironment.h"

#include <QDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <fcntl.h>
#include <future>
#include <map>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A WAV file of `data`: PCM (`format` 1) or float (3) samples of `bits` bits.
QString writeWavFile(const QString &path, quint16 format, quint16 channels, int rate, quint16 bits,
                     const QByteArray &data)
{
    // Little-endian bytes of a 32-bit field, as RIFF headers require.
    auto u32 = [](quint32 v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char *>(&v), 4);
    };
    auto u16 = [](quint16 v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char *>(&v), 2);
    };
    // Bytes per frame: 2 channels of 16 bits give 4.
    const quint16 frameBytes = channels * bits / 8;
    // The RIFF size counts everything after its own field: the 36 header bytes from "WAVE" through
    // the data size, plus the data. The fmt chunk is 16 bytes, and the byte rate is the rate times
    // the frame size.
    const QByteArray header = "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(format) + u16(channels)
                              + u32(rate) + u32(rate * frameBytes) + u16(frameBytes) + u16(bits) + "data"
                              + u32(data.size());
    QFile file(path);
    // An empty return means failure, which callers detect with isEmpty.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(header + data);
    return path;
}

// A 16-bit PCM WAV file whose left channel counts up from 0 and right channel down from -1.
QString writeWav(const QString &path, int rate, int frames)
{
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        // Frame i holds i on the left and -1-i on the right, so any frame read back shows where it
        // came from.
        const qint16 left = qToLittleEndian(static_cast<qint16>(i));
        const qint16 right = qToLittleEndian(static_cast<qint16>(-1 - i));
        data.append(reinterpret_cast<const char *>(&left), 2).append(reinterpret_cast<const char *>(&right), 2);
    }
    return writeWavFile(path, 1, 2, rate, 16, data);
}

// A 32-bit float mono WAV file of these samples.
QString writeFloatWav(const QString &path, int rate, const std::vector<float> &samples)
{
    // The floats are copied as raw bytes, 4 per sample.
    const QByteArray data(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 4));
    return writeWavFile(path, 3, 1, rate, 32, data);
}

} // namespace

class TestAudioFileReader : public QObject {
    Q_OBJECT

private slots:
    void wavInBuffersOfAtMost4096Frames()
    {
        TestEnvironment env;
        const QString path = writeWav(env.root() + QStringLiteral("/count.wav"), 22050, 10'000);
        auto reader = AudioFileReader::open(path);
        QVERIFY(reader);
        // 16-bit stereo comes out as float32 with its rate and channel count unchanged.
        QCOMPARE(reader->processingFormat(), AudioFormat::float32(22050, 2));
        QCOMPARE(reader->lengthFrames(), qint64(10'000));

        PcmBuffer buffer(reader->processingFormat(), 4096);
        QList<int> sizes;
        int frame = 0;
        // A successful read of zero frames marks the end, while a false return means an error.
        while (reader->read(buffer) && buffer.frameLength() > 0) {
            sizes << buffer.frameLength();
            for (int i = 0; i < buffer.frameLength(); ++i, ++frame) {
                // int16 samples are scaled by 1/32768, so frame n reads n/32768 on the left and
                // (-1-n)/32768 on the right.
                QCOMPARE(buffer.floatChannelData(0)[i], static_cast<float>(frame) / 32768.0f);
                QCOMPARE(buffer.floatChannelData(1)[i], static_cast<float>(-1 - frame) / 32768.0f);
            }
        }
        // 10,000 frames arrive as 4096 + 4096 + 1808.
        QCOMPARE(sizes, (QList<int>{4096, 4096, 1808}));
        QVERIFY(reader->read(buffer)); // the end stays the end
        QCOMPARE(buffer.frameLength(), 0);

        PcmBuffer wrong(AudioFormat::float32(16000, 1), 16);
        // A buffer whose format differs from processingFormat is refused.
        QVERIFY(!reader->read(wrong));
    }

    // A float file holding NaN, infinities and values far beyond full scale (fed through
    // automation) arrives with the non-finite samples silent, the large ones at full scale and
    // the others as they are.
    void samplesOutOfRangeArriveRepaired()
    {
        TestEnvironment env;
        std::vector<float> samples(6000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.25f * std::sin(float(i) / 10.0f);
        // Maps an index to the value written and the value expected back. Indexes 4095 and 4096
        // sit on either side of the first 4096-frame buffer's boundary, and 5999 is the very last
        // sample.
        const std::map<std::size_t, std::pair<float, float>> bad{
            {0, {std::nanf(""), 0.0f}},     {1, {INFINITY, 0.0f}},         {4095, {-INFINITY, 0.0f}},
            {4096, {-std::nanf(""), 0.0f}}, {5999, {std::nanf(""), 0.0f}}, {10, {1e10f, 1.0f}},
            {11, {-1e20f, -1.0f}},          {12, {3e38f, 1.0f}},           {13, {1.5f, 1.0f}}};
        for (const auto &[index, values] : bad)
            samples[index] = values.first;
        const QString path = writeFloatWav(env.root() + QStringLiteral("/nan.wav"), 16000, samples);
        auto reader = AudioFileReader::open(path);
        QVERIFY(reader);
        PcmBuffer buffer(reader->processingFormat(), 4096);
        std::vector<float> read;
        while (reader->read(buffer) && buffer.frameLength() > 0)
            read.insert(read.end(), buffer.floatChannelData(0), buffer.floatChannelData(0) + buffer.frameLength());
        QCOMPARE(read.size(), samples.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            const auto repaired = bad.find(i);
            QCOMPARE(read[i], repaired != bad.end() ? repaired->second.second : samples[i]);
        }
    }

    void seeksToTheFrameAskedFor()
    {
        TestEnvironment env;
        const QString path = writeWav(env.root() + QStringLiteral("/count.wav"), 22050, 10'000);
        auto reader = AudioFileReader::open(path);
        QVERIFY(reader);
        PcmBuffer buffer(reader->processingFormat(), 4096);
        // A first read leaves decoding part-way into the file before the seeks begin.
        QVERIFY(reader->read(buffer));
        // Forwards, backwards, into a piece already decoded, the last frame and past the end.
        for (const int frame : {5000, 1, 4097, 9999, 0, 10'000, 20'000, 3}) {
            QVERIFY(reader->seek(frame));
            QVERIFY(reader->read(buffer));
            // Each read holds min(10,000 − frame, 4096) frames, never below zero: frame 9999 gives
            // 1, frame 20,000 gives 0 and frame 3 gives 4096. Its first sample is frame/32768.
            QCOMPARE(buffer.frameLength(), std::clamp(10'000 - frame, 0, 4096));
            if (buffer.frameLength() > 0)
                QCOMPARE(buffer.floatChannelData(0)[0], static_cast<float>(frame) / 32768.0f);
        }
    }

    void aacWrittenThenRead()
    {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("/tone.m4a");
        QString error;
        // 44.1 kHz stereo at 96 kbit/s; on failure, error receives a message.
        auto writer = AacFileWriter::create(path, 44100, 2, 96000, &error);
        QVERIFY2(writer, qPrintable(error));
        // The writer creates the file readable and writable by its owner only.
        QCOMPARE(TestEnvironment::permissions(path), 0600);
        PcmBuffer second(writer->format(), 44100);
        for (int i = 0; i < 44100; ++i) {
            const auto value = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
            second.floatChannelData(0)[i] = value;
            // The right channel is the inverted tone, and only the left is measured later.
            second.floatChannelData(1)[i] = -value;
        }
        second.setFrameLength(44100);
        QVERIFY2(writer->write(second, &error), qPrintable(error));
        // finish is called and the writer released before the file is opened for reading.
        QVERIFY2(writer->finish(&error), qPrintable(error));
        writer.reset();

        auto reader = AudioFileReader::open(path);
        QVERIFY(reader);
        QCOMPARE(reader->processingFormat(), AudioFormat::float32(44100, 2));
        PcmBuffer buffer(reader->processingFormat(), 4096);
        qint64 frames = 0;
        double energy = 0;
        while (reader->read(buffer) && buffer.frameLength() > 0) {
            frames += buffer.frameLength();
            for (int i = 0; i < buffer.frameLength(); ++i)
                energy += buffer.floatChannelData(0)[i] * buffer.floatChannelData(0)[i];
        }
        // The frame count may differ from 44,100 by less than 2048, allowing for frames the
        // encoder adds or trims.
        QVERIFY2(std::abs(frames - 44100) < 2048, qPrintable(QString::number(frames)));
        const double rms = std::sqrt(energy / static_cast<double>(frames));
        // The RMS of a sine of amplitude 0.5 is 0.5/√2 ≈ 0.354, and lossy coding is allowed 0.05
        // either side.
        QVERIFY2(std::abs(rms - 0.5 / std::sqrt(2.0)) < 0.05, qPrintable(QString::number(rms)));
    }

    void whatCannotBeRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << QStringLiteral("missing.wav");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("text") << QStringLiteral("notes.txt");
        QTest::newRow("FIFO") << QStringLiteral("pipe.wav"); // opening it for reading could wait for ever
        // Headers that claim nonsense rates: resampling them would take gigabytes.
        QTest::newRow("1 Hz") << QStringLiteral("slow.wav");
        // A rate just below 8000 Hz is refused.
        QTest::newRow("7999 Hz") << QStringLiteral("low.wav");
        QTest::newRow("10 MHz") << QStringLiteral("fast.wav");
    }

    void whatCannotBeRead()
    {
        QFETCH(QString, name);
        TestEnvironment env;
        // Every row builds the full set of files, so rows differ only in the name they open.
        QDir(env.root()).mkdir(QStringLiteral("folder"));
        QCOMPARE(::mkfifo(QFile::encodeName(env.root() + QStringLiteral("/pipe.wav")).constData(), 0600), 0);
        QFile text(env.root() + QStringLiteral("/notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("just some words, no audio at all\n");
        text.close();
        // Each odd-rate file has a well-formed header and 400 frames of data, so only its rate
        // makes it unreadable.
        QVERIFY(!writeWav(env.root() + QStringLiteral("/slow.wav"), 1, 400).isEmpty());
        QVERIFY(!writeWav(env.root() + QStringLiteral("/low.wav"), 7999, 400).isEmpty());
        QVERIFY(!writeWav(env.root() + QStringLiteral("/fast.wav"), 10'000'000, 400).isEmpty());
        QString error;
        QVERIFY(!AudioFileReader::open(env.root() + QLatin1Char('/') + name, &error));
        // A refusal must also fill in an error message.
        QVERIFY(!error.isEmpty());
    }

    // Lists that name further files: an HLS playlist or a concat list beside a FIFO would have
    // the decoder open the FIFO and wait for a writer for ever; beside a real file they would
    // read it. Each is refused at once, the FIFO never opened.
    void listsOfOtherFilesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // %1 is replaced in each row with the name of the file the list points to.
        const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n%1\n#EXT-X-ENDLIST\n";
        const QByteArray concat = "ffconcat version 1.0\nfile %1\n";
        QTest::newRow("HLS playlist naming a FIFO") << "list.m3u8" << QByteArray(playlist).replace("%1", "pipe.wav");
        // Giving a playlist the .wav extension does not get it through.
        QTest::newRow("HLS playlist named .wav") << "list.wav" << QByteArray(playlist).replace("%1", "pipe.wav");
        QTest::newRow("concat list naming a FIFO") << "list.ffconcat" << QByteArray(concat).replace("%1", "pipe.wav");
        // Even a list that names a readable WAV file is refused.
        QTest::newRow("concat list naming a WAV file")
            << "real.ffconcat" << QByteArray(concat).replace("%1", "count.wav");
    }

    void listsOfOtherFilesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        TestEnvironment env;
        const QString fifo = env.root() + QStringLiteral("/pipe.wav");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!writeWav(env.root() + QStringLiteral("/count.wav"), 16000, 16000).isEmpty());
        QFile list(env.root() + QLatin1Char('/') + name);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(content);
        list.close();

        // The open runs on another thread, so a blocked open can be detected by a timeout instead
        // of hanging the test.
        std::future<bool> opened = std::async(std::launch::async, [path = list.fileName()] {
            QString error;
            return AudioFileReader::open(path, &error) != nullptr;
        });
        // If there is still no answer after ten seconds, the open is taken to be waiting on the
        // FIFO.
        const bool answered = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!answered) {
            // Lets the blocked open go: a writer that comes and goes.
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        // The check comes after the FIFO is released, so the future can finish; the std::async
        // future's destructor waits for its task to complete.
        QVERIFY2(answered, "the open waited for the FIFO");
        // Every row must be refused.
        QVERIFY(!opened.get());
    }
};

QTEST_GUILESS_MAIN(TestAudioFileReader)
#include "tst_AudioFileReader.moc"
