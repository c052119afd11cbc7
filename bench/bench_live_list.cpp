// The live list with 3,000 final lines and their translations, in the real main
// window over the controller's test fakes (offscreen, so painting goes to
// memory): main-thread time to append one line and then its translation until
// the window has laid out and painted again, the memory the 3,000 rows take,
// and the time of one new partial result (a few words more on the same line)
// until it is painted.

#include "QtBenchmarkMain.h"
#include "UI/AppFakes.h"
#include "UI/Live/TranscriptList.h"
#include "UI/Main/ContentView.h"
#include "UI/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace fakes;

namespace {

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Lets layout and painting run, as the event loop does after a change.
void settle(QWidget &window)
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    window.repaint();
}

Segment line(int i)
{
    Segment s;
    s.english = QStringLiteral("Line %1: and this is where the model starts to "
                               "pay attention to the context.")
                    .arg(i);
    s.origin = i % 3 == 0 ? AudioChannel::mic : AudioChannel::system;
    return s;
}

// The main window listening to both channels.
struct ListRig : AppRig {
    ListRig() { openListening(AudioSource::both); }
    MainWindow &window() { return app->mainWindow(); }
    TranscriptStore *store() { return controller().store(); }
    // Final lines with their translations, then laid out and painted.
    void fill(int rows)
    {
        for (int count = 0; count < rows; ++count) {
            Segment s = line(count);
            s.chinese = QStringLiteral("第 %1 句：这就是模型开始关注上下文的地方。").arg(count);
            store()->appendSegment(s);
            if (count % 100 == 0)
                QCoreApplication::processEvents();
        }
        settle(window());
    }
};

void BM_LiveListAppendAt3000(benchmark::State &state)
{
    ListRig a;
    MainWindow &window = a.window();
    TranscriptStore *store = a.store();
    settle(window);
    const double before = residentMiB();
    int count = int(state.range(0));
    a.fill(count);
    const double after = residentMiB();

    // Where the time goes: the store's changes with the list's own work, the
    // event loop that follows (layout, painting what changed), and the full
    // repaint of the window that settle() forces on top.
    qint64 changes = 0, events = 0, repaints = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Segment s = line(count++);
        qint64 mark = timer.nsecsElapsed();
        const auto step = [&](qint64 &into) {
            const qint64 now = timer.nsecsElapsed();
            into += now - mark;
            mark = now;
        };
        store->appendSegment(s);
        step(changes);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        step(events);
        window.repaint();
        step(repaints);
        store->setChinese(QStringLiteral("新的一句，刚刚翻译好。"), s.id);
        step(changes);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        step(events);
        window.repaint();
        step(repaints);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    const double perIteration = 1e6 * double(state.iterations());
    state.counters["changes_ms"] = double(changes) / perIteration;
    state.counters["event_loop_ms"] = double(events) / perIteration;
    state.counters["forced_repaint_ms"] = double(repaints) / perIteration;
    state.counters["rows"] = double(count);
    state.counters["rss_mib_for_rows"] = after - before;
}
BENCHMARK(BM_LiveListAppendAt3000)->Arg(3000)->Arg(300)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_LiveListPartialAt3000(benchmark::State &state)
{
    ListRig a;
    a.fill(int(state.range(0)));
    TranscriptStore *store = a.store();
    store->setVolatile(AudioChannel::system, QStringLiteral("and this is where"));
    settle(a.window());
    const QStringList words = QStringLiteral("and this is where the model starts to pay attention").split(' ');
    int word = 4;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        word = word % words.size() + 1;
        store->setVolatile(AudioChannel::mic, words.mid(0, word).join(' '));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_LiveListPartialAt3000)
    ->Arg(3000)
    ->Arg(30)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

} // namespace

VORNALIS_QT_WIDGETS_BENCHMARK_MAIN()
