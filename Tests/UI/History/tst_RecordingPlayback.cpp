// Real playback: a recording archived the way conversations are, played from its second line
// through Qt Multimedia into a private PulseAudio server's null output, whose monitor is
// recorded. The recording must sound while the line plays and be silent before and after.

#include "Audio/AudioArchiver.h"
#include "Model/RecordingsFolder.h"
#include "Support/PulseTestServer.h"
#include "Support/SinkMonitor.h"
#include "Support/TestEnvironment.h"
#include "UI/History/AudioPlayback.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// 16 kHz mono float: 1 s of silence, the second line (1 s of a 440 Hz tone), 1.5 s of silence.
QString writeConversationAudio(const QString &folder)
{
    QString path = folder + QStringLiteral("/raw.f32");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const int rate = AudioArchiver::sampleRate;
    QByteArray samples;
    for (int i = 0; i < rate * 7 / 2; ++i) {
        const bool line = i >= rate && i < 2 * rate;
        const float value = line ? float(0.5 * std::sin(2 * std::numbers::pi * 440.0 * i / rate)) : 0.0f;
        samples.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    file.write(samples);
    return path;
}

} // namespace

class TestRecordingPlayback : public QObject {
    Q_OBJECT

private slots:
    void secondLineSoundsAndNothingElse()
    {
        TestEnvironment environment;
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        QTemporaryDir raw;
        const QString pcm = writeConversationAudio(raw.path());
        QVERIFY(!pcm.isEmpty());
        const QUuid record = QUuid::createUuid();
        const auto name = AudioArchiver::archive(pcm, record, AudioChannel::system);
        QVERIFY(name);
        QVERIFY(QFile::exists(RecordingsFolder::path() + QLatin1Char('/') + *name));

        SinkMonitor monitor(PulseTestServer::outputSink);
        QVERIFY(monitor.isRecording());
        QTest::qWait(600);

        AudioPlayback playback;
        playback.load({{QStringLiteral("电脑"), *name}});
        QVERIFY(playback.player());
        playback.seek(1.0, QStringLiteral("电脑"));
        QVERIFY(playback.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(playback.duration() > 3.0, true, 10000);
        // The line, then the silence after it, to the end of the recording.
        QTRY_VERIFY_WITH_TIMEOUT(!playback.isPlaying(), 15000);
        QVERIFY(playback.progress() >= 1.9);
        QTest::qWait(600);
        const QList<double> levels = monitor.stop();
        QVERIFY2(levels.size() > 100, qPrintable(QString::number(levels.size())));

        // Loud windows: one run about as long as the line (1 s = 50 windows).
        const double loud = 0.05;
        qsizetype first = -1, last = -1, loudCount = 0;
        for (qsizetype i = 0; i < levels.size(); ++i) {
            if (levels[i] > loud) {
                if (first < 0)
                    first = i;
                last = i;
                ++loudCount;
            }
        }
        QVERIFY2(first > 10, "the monitor heard something before playback began");
        QVERIFY2(loudCount >= 40 && loudCount <= 60, qPrintable(QString::number(loudCount)));
        QVERIFY2(last - first <= 62, qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
        // Silence after the line: what follows it in the recording, then nothing.
        for (qsizetype i = last + 3; i < levels.size(); ++i)
            QVERIFY2(levels[i] < 0.01, qPrintable(QStringLiteral("window %1: %2").arg(i).arg(levels[i])));
    }
};

QTEST_MAIN(TestRecordingPlayback)
#include "tst_RecordingPlayback.moc"
