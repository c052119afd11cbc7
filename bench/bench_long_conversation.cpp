// Opening a long conversation of 1,000, 20,000 and 200,000 lines, in the real main window over
// the controller's test fakes (offscreen, so painting goes to memory), and the same conversation in
// the history sheet. Figures per size: the time from the tap to the first painted screen, the
// longest single main-thread step while the conversation stays open (the event loop's turns,
// scrolling through page by page, switching between the read-back and review tabs), and the
// resident memory the open conversation adds. Then the time to copy characters selected by a drag
// from the first line to the last.

#include "ProcessStatus.h"
#include "QtBenchmarkMain.h"
#include "UI/AppFakes.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/HistoryView.h"
#include "UI/History/HomeView.h"
#include "UI/History/LineListView.h"
#include "UI/Main/ContentView.h"
#include "UI/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <malloc.h>

using namespace fakes;

namespace {

SessionRecord conversation(int lines)
{
    SessionRecord record;
    record.title = QStringLiteral("长对话 Long conversation");
    record.date = QDateTime(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc());
    record.duration = lines * 3;
    record.sourceLabel = QStringLiteral("同时听");
    for (int i = 0; i < lines; ++i) {
        Segment segment;
        segment.english = QStringLiteral("Line %1: today we look at attention, the idea behind the quarterly "
                                         "budget review and why it works.")
                              .arg(i);
        segment.chinese = QStringLiteral("第 %1 句：今天我们来看注意力，也就是季度预算审查背后的想法。").arg(i);
        segment.time = i * 3.0;
        segment.origin = i % 2 ? AudioChannel::system : AudioChannel::mic;
        record.segments.append(segment);
    }
    record.audioFiles = QMap<QString, QString>{{QStringLiteral("我"), QStringLiteral("none-我.m4a")}};
    return record;
}

// The longest of the steps timed so far, in milliseconds.
struct Stalls {
    double longest = 0;
    QElapsedTimer budget;

    template <typename Step>
    void time(Step &&step)
    {
        QElapsedTimer timer;
        timer.start();
        step();
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
    }
    // A walk gives up after this long, so a list that never finishes building still reports.
    bool spent() const { return budget.elapsed() > 20000; }
};

// Resident memory once the allocator has given back what it holds free, so two figures differ
// by what is alive.
double residentMB()
{
    malloc_trim(0);
    return processStatusMB("VmRSS:");
}

// The tallest visible scrolling list under `root`: the lines of the tab shown.
QAbstractScrollArea *shownLines(QWidget &root)
{
    QAbstractScrollArea *best = nullptr;
    for (QAbstractScrollArea *area : root.findChildren<QAbstractScrollArea *>()) {
        if (area->isVisible() && (!best || area->height() > best->height()))
            best = area;
    }
    return best;
}

// Turns of the event loop, each followed by a page down and a paint of the window.
void scrollThrough(QWidget &window, QWidget &root, Stalls &stalls, int pages)
{
    for (int i = 0; i < pages && !stalls.spent(); ++i) {
        stalls.time([] { QCoreApplication::processEvents(); });
        stalls.time([&] {
            if (QAbstractScrollArea *area = shownLines(root)) {
                QScrollBar *bar = area->verticalScrollBar();
                bar->setValue(i == pages - 1 ? bar->maximum() : bar->value() + bar->pageStep());
            }
            window.repaint();
        });
    }
}

void clickTab(QWidget &window, ConversationDetail &detail, const QString &label, Stalls &stalls)
{
    stalls.time([&] {
        detail.findChild<QAbstractButton *>(QStringLiteral("tab-") + label)->click();
        window.repaint();
    });
}

// The main window over a history of one conversation of `lines` lines, its list shown.
HomeView &homeWith(AppRig &a, int lines)
{
    a.controller().history()->save(conversation(lines));
    a.rig.settings.setOnboardingVersion(2);
    a.app->openMainWindow();
    QCoreApplication::processEvents();
    return *qobject_cast<HomeView *>(a.app->mainWindow().content().homeView());
}

void BM_OpenLongConversation(benchmark::State &state)
{
    AppRig a;
    HomeView &home = homeWith(a, int(state.range(0)));
    QWidget &window = a.app->mainWindow();
    window.repaint();
    const QUuid id = a.controller().history()->records().first().id;
    const double before = residentMB();
    double firstPaint = 0;
    Stalls stalls;
    for (auto _ : state) {
        QElapsedTimer opening;
        opening.start();
        home.tap(id);
        window.repaint();
        firstPaint = double(opening.nsecsElapsed()) / 1e6;
        stalls.budget.start();
        ConversationDetail &detail = *home.detail();
        scrollThrough(window, detail, stalls, 40);
        clickTab(window, detail, QStringLiteral("复习"), stalls);
        scrollThrough(window, detail, stalls, 40);
        clickTab(window, detail, QStringLiteral("回看"), stalls);
        scrollThrough(window, detail, stalls, 10);
    }
    state.counters["first_paint_ms"] = firstPaint;
    state.counters["longest_stall_ms"] = stalls.longest;
    state.counters["added_MB"] = residentMB() - before;
}
BENCHMARK(BM_OpenLongConversation)->Arg(1000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Characters selected by a drag from the first line's English to the last line's, then copied.
void BM_CopyAcrossLongConversation(benchmark::State &state)
{
    AppRig a;
    HomeView &home = homeWith(a, int(state.range(0)));
    home.tap(a.controller().history()->records().first().id);
    a.app->mainWindow().repaint();
    LineListView &lines = *home.detail()->lines(ConversationDetail::Tab::readback);
    QWidget *viewport = lines.viewport();
    const QPoint from = lines.rowRect(0).topLeft() + QPoint(4, 30);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(40, 0));
    lines.verticalScrollBar()->setValue(lines.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QPoint to = lines.rowRect(lines.rowCount() - 1).topLeft() + QPoint(60, 30);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    qsizetype copied = 0;
    for (auto _ : state)
        copied = lines.selectedText().size();
    state.counters["characters"] = double(copied);
}
BENCHMARK(BM_CopyAcrossLongConversation)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_HistorySheetLongConversation(benchmark::State &state)
{
    AppRig a;
    HistoryStore &history = *a.controller().history();
    history.save(conversation(int(state.range(0))));
    const double before = residentMB();
    double firstPaint = 0;
    Stalls stalls;
    for (auto _ : state) {
        QElapsedTimer opening;
        opening.start();
        HistoryView sheet(history, a.desktop);
        sheet.show();
        sheet.repaint();
        firstPaint = double(opening.nsecsElapsed()) / 1e6;
        stalls.budget.start();
        scrollThrough(sheet, sheet, stalls, 40);
        state.counters["added_MB"] = residentMB() - before;
    }
    state.counters["first_paint_ms"] = firstPaint;
    state.counters["longest_stall_ms"] = stalls.longest;
}
BENCHMARK(BM_HistorySheetLongConversation)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

VORNALIS_QT_WIDGETS_BENCHMARK_MAIN()
