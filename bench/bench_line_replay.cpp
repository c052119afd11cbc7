// How soon a line's replay is heard: from the press to the first loud 20 ms on the monitor of a
// private sound server's output, with recordings archived the way conversations are. A line
// replayed from paused after the detail waited, and a line's replay pressed while another line
// plays, on the same channel and on the other one. The playing line is quiet and the replayed one
// loud, so the monitor tells them apart. The monitor's own delivery adds up to a few windows.

#include "QtBenchmarkMain.h"

#include "Audio/AudioArchiver.h"
#include "Support/PulseTestServer.h"
#include "Support/SinkMonitor.h"
#include "Support/TestEnvironment.h"
#include "UI/History/AudioPlayback.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cmath>
#include <numbers>

namespace {

constexpr double windowSeconds = 0.02;
// The replayed line: a tone at 0.5 (about 0.35 RMS); the playing one at 0.1 (about 0.07).
constexpr double loudLevel = 0.2;

// The server for the whole program: Qt's sound output stays with the server it first reached.
PulseTestServer &server()
{
    static PulseTestServer instance;
    return instance;
}

struct Tone {
    double from;
    double to;
    double amplitude;
};

// An archived 16 kHz recording of `seconds` with these tones in silence; its file name.
QString archived(const QUuid &record, AudioChannel channel, double seconds, const QList<Tone> &tones)
{
    QTemporaryDir raw;
    QFile file(raw.filePath(QStringLiteral("raw.f32")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const int rate = AudioArchiver::sampleRate;
    QByteArray samples;
    for (int i = 0; i < int(rate * seconds); ++i) {
        const double t = double(i) / rate;
        float value = 0;
        for (const Tone &tone : tones) {
            if (t >= tone.from && t < tone.to)
                value = float(tone.amplitude * std::sin(2 * std::numbers::pi * 440.0 * t));
        }
        samples.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    file.write(samples);
    file.close();
    return AudioArchiver::archive(file.fileName(), record, channel).value_or(QString());
}

// Seconds from now until the monitor hears a loud window, or a negative number after 5 s.
double untilLoud(SinkMonitor &monitor, qsizetype pressed)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        const QList<double> levels = monitor.heardSoFar();
        for (qsizetype i = pressed; i < levels.size(); ++i) {
            if (levels[i] > loudLevel)
                return double(i - pressed) * windowSeconds;
        }
        QTest::qWait(10);
    }
    return -1;
}

struct Rig {
    TestEnvironment environment;
    QUuid record = QUuid::createUuid();
    // Each channel: a quiet stretch at 1–9 s and a loud line at 10–12 s.
    QString computer = archived(record, AudioChannel::system, 13, {{1, 9, 0.1}, {10, 12, 0.5}});
    QString microphone = archived(record, AudioChannel::mic, 13, {{1, 9, 0.1}, {10, 12, 0.5}});
    SinkMonitor monitor{PulseTestServer::outputSink};

    bool ready(benchmark::State &state)
    {
        if (!server().isRunning()) {
            state.SkipWithError(qPrintable(server().failure()));
            return false;
        }
        if (computer.isEmpty() || microphone.isEmpty() || !monitor.isRecording()) {
            state.SkipWithError("no recording or no monitor");
            return false;
        }
        QElapsedTimer started;
        started.start();
        while (monitor.heardSoFar().size() < 20 && started.elapsed() < 5000)
            QTest::qWait(20);
        return true;
    }
    QMap<QString, QString> files() const
    {
        return {{QStringLiteral("电脑"), computer}, {QStringLiteral("我"), microphone}};
    }
};

// Presses the loud line's replay on `channel` and records the time until it is heard.
void replay(benchmark::State &state, Rig &rig, AudioPlayback &playback, const QString &channel)
{
    const qsizetype pressed = rig.monitor.heardSoFar().size();
    playback.seek(10.0, channel);
    const double heard = untilLoud(rig.monitor, pressed);
    if (heard < 0)
        state.SkipWithError("the line was not heard");
    state.SetIterationTime(std::max(heard, 0.0));
    playback.stop();
    QTest::qWait(300);
}

// The detail open a while, nothing playing.
void BM_ReplayFromPaused(benchmark::State &state)
{
    Rig rig;
    if (!rig.ready(state))
        return;
    AudioPlayback playback;
    playback.load(rig.files());
    for (auto _ : state) {
        QTest::qWait(1500);
        replay(state, rig, playback, QStringLiteral("电脑"));
    }
}
BENCHMARK(BM_ReplayFromPaused)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Another line plays (the quiet stretch) when the replay is pressed: on its channel (0) or the
// other one (1).
void BM_ReplayWhilePlaying(benchmark::State &state)
{
    Rig rig;
    if (!rig.ready(state))
        return;
    AudioPlayback playback;
    playback.load(rig.files());
    const QString other = state.range(0) ? QStringLiteral("我") : QStringLiteral("电脑");
    for (auto _ : state) {
        playback.seek(1.0, QStringLiteral("电脑"));
        QTest::qWait(1500);
        replay(state, rig, playback, other);
    }
}
BENCHMARK(BM_ReplayWhilePlaying)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

VORNALIS_QT_BENCHMARK_MAIN();
