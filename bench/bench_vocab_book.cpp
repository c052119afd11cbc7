// The vocabulary book sheet with 20 and 2,000 entries (offscreen, so painting goes to memory):
// the time from building the sheet to its first painted screen, and the longest time the window
// is held by deleting an entry (its card's delete button, through the store's save and the
// sheet's update, to the next paint), over several deletions spread through the book, beside the
// store's own share (a deletion with no sheet open: the book written to its file).

#include "Model/VocabStore.h"
#include "Platform/Core/ManualClock.h"
#include "QtBenchmarkMain.h"
#include "Support/TestEnvironment.h"
#include "UI/Vocab/VocabBookView.h"
#include "UI/Vocab/VocabCard.h"
#include "UI/Vocab/VocabCardList.h"
#include "UI/Widgets/IconButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QList<VocabItem> book(int count, const QDateTime &date)
{
    QList<VocabItem> items;
    for (int i = count - 1; i >= 0; --i) {
        VocabItem item;
        item.word = QStringLiteral("attention%1").arg(i);
        item.sentenceEN = QStringLiteral("Today we look at attention%1, the idea behind transformers and why the "
                                         "quarterly budget review works.")
                              .arg(i);
        item.sentenceZH = QStringLiteral("第 %1 句：今天我们来看注意力机制，也就是 Transformer 背后的想法。").arg(i);
        item.recordTitle = QStringLiteral("神经网络讲座 %1").arg(i / 10);
        item.date = date;
        items << item;
    }
    return items;
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_VocabBook(benchmark::State &state)
{
    TestEnvironment environment;
    ManualClock clock;
    VocabStore vocab(clock);
    vocab.setItems(book(int(state.range(0)), clock.currentDate()));
    QWidget window;
    window.resize(600, 600);
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer saving;
    saving.start();
    vocab.remove(vocab.items().last().id);
    const double storeDelete = elapsedMs(saving);
    double open = 0;
    double longestDelete = 0;
    const auto noSpeech = [](const QString &) {};
    for (auto _ : state) {
        QElapsedTimer opening;
        opening.start();
        VocabBookView view(vocab, &window, noSpeech);
        view.open();
        view.repaint();
        open = elapsedMs(opening);
        QCoreApplication::processEvents();

        // Deletions at the top, then at three places further down the book.
        QScrollBar *bar = view.cardList()->verticalScrollBar();
        for (int place = 0; place < 4; ++place) {
            bar->setValue(bar->maximum() * place / 3);
            QCoreApplication::processEvents();
            for (int i = 0; i < 3; ++i) {
                const QList<VocabCard *> cards = view.cards();
                VocabCard *card = cards.at(cards.size() / 2);
                QElapsedTimer deleting;
                deleting.start();
                card->deleteButton()->click();
                view.repaint();
                longestDelete = std::max(longestDelete, elapsedMs(deleting));
                QCoreApplication::processEvents();
            }
        }
    }
    state.counters["open_ms"] = open;
    state.counters["longest_delete_ms"] = longestDelete;
    state.counters["store_delete_ms"] = storeDelete;
}
BENCHMARK(BM_VocabBook)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

VORNALIS_QT_WIDGETS_BENCHMARK_MAIN()
