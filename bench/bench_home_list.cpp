// The conversation list with 20 and with 2,000 saved conversations, in the real main window over the
// controller's fakes (offscreen, so painting goes to memory): the first show of the window, a
// search keystroke that narrows the list and the BackSpace that clears it again, End on the first
// card, Tab from the search field and deleting the card the keyboard is on through its menu, each
// until the next paint (the median of five); beside them the Tab press alone (the window's Tab
// order is set anew on each press) and the store's own shares of the search and the deletion.

#include "Model/HistoryStore.h"
#include "QtBenchmarkMain.h"
#include "UI/AppFakes.h"
#include "UI/History/ConversationSelection.h"
#include "UI/History/HomeCardList.h"
#include "UI/History/HomeListRow.h"
#include "UI/History/HomeView.h"
#include "UI/Main/ContentView.h"
#include "UI/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace fakes;

namespace {

SessionRecord conversation(int index)
{
    SessionRecord record;
    record.title = QStringLiteral("Talk %1 对话").arg(index);
    record.date = QDateTime(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc()).addSecs(qint64(index) * 3600);
    record.duration = 600 + index;
    record.sourceLabel = QStringLiteral("同时听");
    // Every other conversation talks of the budget: a search for "b" keeps half of them.
    const bool budget = index % 2 == 1;
    for (int i = 0; i < 3; ++i) {
        Segment segment;
        segment.english = budget ? QStringLiteral("We planned the budget, part %1.").arg(i)
                                 : QStringLiteral("We drew the roadmap, part %1.").arg(i);
        segment.chinese = budget ? QStringLiteral("我们做了预算，第 %1 部分。").arg(i)
                                 : QStringLiteral("我们画了路线图，第 %1 部分。").arg(i);
        segment.time = i * 3.0;
        record.segments.append(segment);
    }
    return record;
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void press(QWidget *to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &up);
}

// The median of a few runs of `step`, each after `prepare`: the machine's noise stays out.
double medianMs(const std::function<void()> &prepare, const std::function<void()> &step)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        prepare();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(elapsedMs(timer));
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_HomeList(benchmark::State &state)
{
    // What the first window of the process pays once (fonts, style, icons) is paid before timing.
    static const bool warm = [] {
        AppRig rig;
        rig.rig.settings.setOnboardingVersion(2);
        rig.app->openMainWindow();
        rig.app->mainWindow().repaint();
        return true;
    }();
    Q_UNUSED(warm);
    const int count = int(state.range(0));
    double launch = 0;
    double narrow = 0;
    double clear = 0;
    double end = 0;
    double tab = 0;
    double tabPress = 0;
    double remove = 0;
    double scan = 0;
    double cards = 0;
    double storeDelete = 0;
    for (auto _ : state) {
        AppRig a;
        for (int i = 0; i < count; ++i)
            a.controller().history()->save(conversation(i));
        a.rig.settings.setOnboardingVersion(2);
        QElapsedTimer timer;
        timer.start();
        a.app->openMainWindow();
        MainWindow &window = a.app->mainWindow();
        window.repaint();
        launch = elapsedMs(timer);
        cards = double(qobject_cast<HomeView *>(window.content().homeView())->cardList()->cards().size());
        QCoreApplication::processEvents();
        auto &home = *qobject_cast<HomeView *>(window.content().homeView());
        auto *field = home.findChild<QLineEdit *>(QStringLiteral("searchField"));
        HomeCardList *list = home.cardList();
        field->setFocus();

        // "b" typed narrows the list to half; BackSpace on it clears the search.
        narrow = medianMs([field] { field->clear(); },
                          [field, &window] {
                              press(field, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
                              window.repaint();
                          });
        clear = medianMs([field] { field->setText(QStringLiteral("b")); },
                         [field, &window] {
                             press(field, Qt::Key_Backspace);
                             window.repaint();
                         });
        // End on the first card.
        end = medianMs([list] { list->showRow(0)->setFocus(Qt::TabFocusReason); },
                       [&window] {
                           press(QApplication::focusWidget(), Qt::Key_End);
                           window.repaint();
                       });
        // Tab from the search field to the first card; then the press alone, without the paint.
        tab = medianMs([field] { field->setFocus(Qt::TabFocusReason); },
                       [field, &window] {
                           press(field, Qt::Key_Tab);
                           window.repaint();
                       });
        tabPress = medianMs([field] { field->setFocus(Qt::TabFocusReason); }, [field] { press(field, Qt::Key_Tab); });
        // 删除 in the menu of the card the keyboard is on, the last.
        std::unique_ptr<QMenu> menu;
        remove = medianMs(
            [&] {
                HomeListRow *last = list->showRow(list->rowCount() - 1);
                last->setFocus(Qt::TabFocusReason);
                menu.reset(home.contextMenu(last->record()));
            },
            [&] {
                menu->actions().last()->trigger();
                window.repaint();
            });
        a.controller().history()->finishBackgroundWrites();
        // The store's own shares: the search's scan over every conversation and its lines, and a
        // deletion with no list following the store.
        const HistoryStore &history = *a.controller().history();
        scan = medianMs([] {},
                        [&history] {
                            benchmark::DoNotOptimize(
                                ConversationSelection::filtered(history.records(), QStringLiteral("b")));
                        });
        AppRig alone;
        for (int i = 0; i < count; ++i)
            alone.controller().history()->save(conversation(i));
        HistoryStore &store = *alone.controller().history();
        storeDelete = medianMs([] {}, [&store] { store.remove(store.records().last()); });
        store.finishBackgroundWrites();
    }
    state.counters["launch_ms"] = launch;
    state.counters["search_narrow_ms"] = narrow;
    state.counters["search_clear_ms"] = clear;
    state.counters["end_ms"] = end;
    state.counters["tab_ms"] = tab;
    state.counters["tab_press_ms"] = tabPress;
    state.counters["delete_ms"] = remove;
    state.counters["store_scan_ms"] = scan;
    state.counters["cards_built"] = cards;
    state.counters["store_delete_ms"] = storeDelete;
}
BENCHMARK(BM_HomeList)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

VORNALIS_QT_WIDGETS_BENCHMARK_MAIN()
