// What the main window costs while nothing happens: the process's CPU time per
// second of wall time with the window shown and idle, and while listening with
// the level moving (mascot at up to 24 frames a second, status bar following).
// Offscreen, so painting goes to memory.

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

void BM_MainWindowListening(benchmark::State &state)
{
    AppRig a;
    a.rig.settings.setOnboardingVersion(2);
    a.app->openMainWindow();
    a.listen(AudioSource::both);
    // Audio buffers at 15 a second with a level that swings, as speech does; the
    // manual clock moves with them so the controller republishes the level.
    int n = 0;
    auto step = [&a, &n] {
        a.rig.clock.advance(1.0 / 15);
        const float db = -40.0f + 25.0f * float(std::sin(n++ * 0.7));
        a.controller().channelHandler(AudioChannel::mic)(buffer(db));
    };
    cpuPercent(0.5, 66, step);
    double percent = 0;
    for (auto _ : state)
        percent = cpuPercent(3.0, 66, step);
    state.counters["cpu_percent_of_a_core"] = percent;
    auto stop = a.controller().stop();
    Rig::pump();
}
BENCHMARK(BM_MainWindowListening)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

VORNALIS_QT_WIDGETS_BENCHMARK_MAIN()
