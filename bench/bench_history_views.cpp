// The conversation list with 500 saved conversations: one search keystroke
// (filter and show the matching cards, laid out); and opening the detail of a
// 1,000-line conversation until its first screen is drawn. Offscreen, so
// painting goes to memory.

#include "Model/HistoryStore.h"
#include "UI/AppFakes.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/HomeView.h"
#include "UI/Main/ContentView.h"
#include "UI/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace fakes;

namespace {

// Builds a conversation of `lines` segments 3 s apart, with the line and conversation numbers in
// both languages; each index moves the date one hour later.
SessionRecord conversation(int index, int lines)
{
    SessionRecord record;
    record.title = QStringLiteral("Conversation %1 对话").arg(index);
    record.date = QDateTime(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc()).addSecs(index * 3600);
    record.duration = 600 + index;
    record.sourceLabel = QStringLiteral("同时听");
    for (int i = 0; i < lines; ++i) {
        Segment segment;
        segment.english = QStringLiteral("This is line %1 of conversation %2 about "
                                         "the quarterly budget review.")
                              .arg(i)
                              .arg(index);
        segment.chinese = QStringLiteral("这是第 %2 段对话的第 %1 句，关于季度预算审查。").arg(i).arg(index);
        segment.time = i * 3.0;
        record.segments.append(segment);
    }
    return record;
}

// Saves the records through the controller's history before the main window opens, so the home
// view is built over records that are already present.
struct ListRig : AppRig {
    explicit ListRig(int records, int lines)
    {
        for (int i = 0; i < records; ++i)
            controller().history()->save(conversation(i, lines));
        rig.settings.setOnboardingVersion(2);
        app->openMainWindow();
        // Runs queued events once, so the benchmark loop starts after the window's initial work
        // has been handled.
        QCoreApplication::processEvents();
    }
    HomeView &home() { return *qobject_cast<HomeView *>(app->mainWindow().content().homeView()); }
};

void BM_SearchKeystroke500(benchmark::State &state)
{
    ListRig a(500, 40);
    // Four queries in turn, the last one empty; iteration 5 uses index 1, "bu".
    const QStringList queries{QStringLiteral("b"), QStringLiteral("bu"), QStringLiteral("budget 7"), QString()};
    int i = 0;
    for (auto _ : state) {
        a.home().setQuery(queries[i++ % queries.size()]);
        // The layout and paint of the new result, as the next frame would do them.
        a.app->mainWindow().repaint();
    }
}
BENCHMARK(BM_SearchKeystroke500)->Unit(benchmark::kMillisecond);

void BM_OpenDetail1000Lines(benchmark::State &state)
{
    ListRig a(1, 1000);
    // The id of the one saved conversation, which each iteration opens.
    const QUuid id = a.controller().history()->records().first().id;
    for (auto _ : state) {
        a.home().tap(id);
        a.app->mainWindow().repaint();
        // Going back and processing events stays untimed, so every iteration opens the detail from
        // the list again.
        state.PauseTiming();
        a.home().detail()->findChild<QAbstractButton *>(QStringLiteral("backButton"))->click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDetail1000Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is used only when the caller has not chosen a platform, and QApplication must
    // exist before any benchmark builds widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Called after QApplication, so the benchmark library parses the arguments left in argc/argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
