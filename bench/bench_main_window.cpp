// What the main window costs while nothing happens: the process's CPU time per
// second of wall time with the window shown and idle, and while listening with
// the level moving (mascot at up to 24 frames a second, status bar following);
// then while lines come as in a conversation: a few final lines shown, partial
// results on both channels about four times a second each, a final line every
// few seconds. Offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb
// also counts sending the pixels to the display).

#include "QtBenchmarkMain.h"
#include "UI/AppFakes.h"
#include "UI/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

using namespace fakes;

namespace {

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the event loop for `seconds`, calling `step` every `interval` ms;
// returns CPU % of a core.
double cpuPercent(double seconds, int interval, const std::function<void()> &step)
{
    QTimer timer;
    if (step) {
        QObject::connect(&timer, &QTimer::timeout, step);
        timer.start(interval);
    }
    const double cpuBefore = processSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return 100.0 * (processSeconds() - cpuBefore) / (wall.elapsed() / 1000.0);
}

void BM_MainWindowIdle(benchmark::State &state)
{
    AppRig a;
    a.rig.settings.setOnboardingVersion(2);
    a.app->openMainWindow();
    cpuPercent(0.5, 0, {}); // settle: first paints, launch checks
    double percent = 0;
    for (auto _ : state)
        percent = cpuPercent(3.0, 0, {});
    state.counters["cpu_percent_of_a_core"] = percent;
}
BENCHMARK(BM_MainWindowIdle)->Iterations(1)->Unit(benchmark::kSecond);

// A window listening to both channels.
struct ListeningRig : AppRig {
    ListeningRig() { openListening(AudioSource::both); }
    ~ListeningRig()
    {
        auto stop = controller().stop();
        Rig::pump();
    }
    ListeningRig(const ListeningRig &) = delete;
    ListeningRig &operator=(const ListeningRig &) = delete;

    // CPU % of a core over `seconds` with `step` every 66 ms, after a short settling run.
    static void measure(benchmark::State &state, double seconds, const std::function<void()> &step)
    {
        cpuPercent(0.5, 66, step);
        double percent = 0;
        for (auto _ : state)
            percent = cpuPercent(seconds, 66, step);
        state.counters["cpu_percent_of_a_core"] = percent;
    }
};

void BM_MainWindowListening(benchmark::State &state)
{
    ListeningRig a;
    // Audio buffers at 15 a second with a level that swings, as speech does; the
    // manual clock moves with them so the controller republishes the level.
    int n = 0;
    auto step = [&a, &n] {
        a.rig.clock.advance(1.0 / 15);
        const float db = -40.0f + 25.0f * float(std::sin(n++ * 0.7));
        a.controller().channelHandler(AudioChannel::mic)(buffer(db));
    };
    ListeningRig::measure(state, 3.0, step);
}
BENCHMARK(BM_MainWindowListening)->Iterations(1)->Unit(benchmark::kSecond);

void BM_MainWindowConversation(benchmark::State &state)
{
    ListeningRig a;
    TranscriptStore *store = a.controller().store();
    const QStringList words =
        QStringLiteral("so the next thing we should look at is the budget for the quarter").split(' ');
    const auto finalLine = [store, &words](int n) {
        Segment s;
        s.english = words.join(' ');
        s.chinese = QStringLiteral("所以接下来我们应该看看这个季度的预算");
        s.origin = n % 2 ? AudioChannel::mic : AudioChannel::system;
        store->appendSegment(s);
    };
    for (int n = 0; n < 4; ++n)
        finalLine(n);
    // 66 ms steps: a buffer with a swinging level each, a partial result on one channel or the
    // other every second step, a final line every 45 steps.
    int n = 0;
    auto step = [&] {
        a.rig.clock.advance(1.0 / 15);
        const float db = -40.0f + 25.0f * float(std::sin(n * 0.7));
        a.controller().channelHandler(AudioChannel::mic)(buffer(db));
        const AudioChannel channel = (n / 2) % 2 ? AudioChannel::mic : AudioChannel::system;
        if (n % 2 == 0)
            store->setVolatile(channel, words.mid(0, 2 + (n / 4) % (words.size() - 2)).join(' '));
        if (n % 45 == 44) {
            store->removeVolatile(channel);
            finalLine(n);
        }
        ++n;
    };
    ListeningRig::measure(state, 6.0, step);
}
BENCHMARK(BM_MainWindowConversation)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

VORNALIS_QT_WIDGETS_BENCHMARK_MAIN()
