// How soon a line's replay is heard: from the press until the monitor of a private sound
// server's output has delivered its first loud 20 ms, with recordings archived the way
// conversations are; "blocked_ms" is the part the press held the main thread. A line
// replayed from paused after the detail waited, and a line's replay pressed while another line
// plays, on the same channel and on the other one. The playing line is quiet and the replayed one
// loud, so the monitor tells them apart. The monitor's own delivery (about 20 ms) is counted in.

#include "QtBenchmarkMain.h"

#include "Audio/AudioArchiver.h"
#include "Support/AudioFixtures.h"
#include "Support/PulseTestServer.h"
#include "Support/SinkMonitor.h"
#include "Support/TestEnvironment.h"
#include "UI/History/AudioPlayback.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// The replayed line: a tone at 0.5 (about 0.35 RMS); the playing one at 0.1 (about 0.07).
constexpr double loudLevel = 0.2;

// The server for the whole program: Qt's sound output stays with the server it first reached.
PulseTestServer &server()
{
    if (qEnvironmentVariableIsEmpty("VORNALIS_SOURCE_DIR"))
        qputenv("VORNALIS_SOURCE_DIR", VORNALIS_BENCH_SOURCE_DIR);
    static PulseTestServer instance;
    return instance;
}

// An archived 16 kHz recording of `seconds` with these tones in silence; its file name.
QString archived(const QUuid &record, AudioChannel channel, double seconds,
                 const std::vector<AudioFixtures::Tone> &tones)
{
    QTemporaryDir raw;
    QFile file(raw.filePath(QStringLiteral("raw.f32")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(AudioFixtures::tones(seconds, tones));
    file.close();
    return AudioArchiver::archive(file.fileName(), record, channel).value_or(QString());
}

// Seconds from `pressed` (a clock started at the press) until the monitor has delivered a loud
// window recorded after `from`, or a negative number after 5 s.
double untilLoud(SinkMonitor &monitor, qsizetype from, const QElapsedTimer &pressed)
{
    while (pressed.elapsed() < 5000) {
        const QList<double> levels = monitor.heardSoFar();
        for (qsizetype i = from; i < levels.size(); ++i) {
            if (levels[i] > loudLevel)
                return double(pressed.nsecsElapsed()) / 1e9;
        }
        QTest::qWait(5);
    }
    return -1;
}

struct Rig {
    // First: the monitor and the player reach the server PULSE_SERVER names.
    PulseTestServer &pulse = server();
    TestEnvironment environment;
    QUuid record = QUuid::createUuid();
    // The loud line at `at` s for 2 s, a quiet stretch in the 8 s before it, on each channel.
    double at;
    QString computer;
    QString microphone;
    SinkMonitor monitor{PulseTestServer::outputSink};

    explicit Rig(double line) : at(line)
    {
        const std::vector<AudioFixtures::Tone> tones{{at - 9, at - 1, 0.1}, {at, at + 2, 0.5}};
        computer = archived(record, AudioChannel::system, at + 3, tones);
        microphone = archived(record, AudioChannel::mic, at + 3, tones);
    }

    bool ready(benchmark::State &state)
    {
        if (!pulse.isRunning()) {
            state.SkipWithError(qPrintable(pulse.failure()));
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
    const qsizetype from = rig.monitor.heardSoFar().size();
    QElapsedTimer pressed;
    pressed.start();
    playback.seek(rig.at, channel);
    state.counters["blocked_ms"] += double(pressed.nsecsElapsed()) / 1e6 / double(state.max_iterations);
    const double heard = untilLoud(rig.monitor, from, pressed);
    if (heard < 0)
        state.SkipWithError("the line was not heard");
    state.SetIterationTime(std::max(heard, 0.0));
    playback.stop();
    QTest::qWait(300);
}

// The detail open a while, nothing playing; the line 10 s or 10 minutes into the conversation.
void BM_ReplayFromPaused(benchmark::State &state)
{
    Rig rig(double(state.range(0)));
    if (!rig.ready(state))
        return;
    AudioPlayback playback;
    playback.load(rig.files());
    for (auto _ : state) {
        QTest::qWait(1500);
        replay(state, rig, playback, QStringLiteral("电脑"));
    }
}
BENCHMARK(BM_ReplayFromPaused)->Arg(10)->Arg(600)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Another line plays (the quiet stretch) when the replay is pressed: on its channel (0) or the
// other one (1); the line 10 s or 10 minutes into the conversation.
void BM_ReplayWhilePlaying(benchmark::State &state)
{
    Rig rig(double(state.range(1)));
    if (!rig.ready(state))
        return;
    AudioPlayback playback;
    playback.load(rig.files());
    const QString other = state.range(0) ? QStringLiteral("我") : QStringLiteral("电脑");
    for (auto _ : state) {
        playback.seek(rig.at - 9, QStringLiteral("电脑"));
        QTest::qWait(1500);
        replay(state, rig, playback, other);
    }
}
BENCHMARK(BM_ReplayWhilePlaying)
    ->ArgsProduct({{0, 1}, {10, 600}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

VORNALIS_QT_BENCHMARK_MAIN();
