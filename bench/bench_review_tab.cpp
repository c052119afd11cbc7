// What the review tab of a long conversation costs to show, to build whole and lay out: 1,000 lines of about a
// dozen words each, with a vocabulary book of 300 words; and what collecting one word costs once
// the tab is built (every row refreshes its words' look).

#include "Model/VocabStore.h"
#include "Platform/Core/ManualClock.h"
#include "QtBenchmarkMain.h"

#include "Support/TestEnvironment.h"
#include "UI/History/ReviewListView.h"
#include "UI/History/ReviewSegmentRow.h"
#include "UI/History/ReviewWordButton.h"
#include <QApplication>

namespace {

SessionRecord longConversation(int lines)
{
    SessionRecord record;
    record.title = QStringLiteral("长对话");
    for (int i = 0; i < lines; ++i) {
        Segment s;
        s.english =
            QStringLiteral("Line %1: today we look at attention, the idea behind transformers and why it works.")
                .arg(i);
        s.chinese = QStringLiteral("第 %1 句：今天我们来看注意力机制，也就是 Transformer 背后的想法。").arg(i);
        s.time = i * 3.0;
        record.segments << s;
    }
    return record;
}

void fillBook(VocabStore &vocab, int words)
{
    for (int i = 0; i < words; ++i)
        vocab.toggle(QStringLiteral("word%1").arg(i), QStringLiteral("A sentence."), std::nullopt,
                     QStringLiteral("书"));
}

// Until the tab is on screen with its first lines.
void BM_ReviewTabShown(benchmark::State &state)
{
    TestEnvironment environment;
    ManualClock clock;
    VocabStore vocab(clock);
    fillBook(vocab, 300);
    const SessionRecord record = longConversation(int(state.range(0)));
    const auto quiet = [](const QString &) {};
    for (auto _ : state) {
        ReviewListView view(record, vocab, nullptr, quiet);
        view.resize(520, 560);
        view.show();
        view.grab(); // laid out and painted once
        benchmark::DoNotOptimize(view.rows().size());
    }
}
BENCHMARK(BM_ReviewTabShown)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Until every line has its block.
void BM_ReviewTabBuilt(benchmark::State &state)
{
    TestEnvironment environment;
    ManualClock clock;
    VocabStore vocab(clock);
    fillBook(vocab, 300);
    const SessionRecord record = longConversation(int(state.range(0)));
    const auto quiet = [](const QString &) {};
    for (auto _ : state) {
        ReviewListView view(record, vocab, nullptr, quiet);
        view.resize(520, 560);
        view.show();
        while (!view.isComplete())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.rows().size());
    }
}
BENCHMARK(BM_ReviewTabBuilt)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CollectWordInBuiltTab(benchmark::State &state)
{
    TestEnvironment environment;
    ManualClock clock;
    VocabStore vocab(clock);
    fillBook(vocab, 300);
    const auto quiet = [](const QString &) {};
    ReviewListView view(longConversation(1000), vocab, nullptr, quiet);
    view.resize(520, 560);
    view.show();
    while (!view.isComplete())
        QCoreApplication::processEvents();
    ReviewWordButton *word = view.rows().first()->wordButtons().at(3);
    for (auto _ : state) {
        word->click();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CollectWordInBuiltTab)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

VORNALIS_QT_WIDGETS_BENCHMARK_MAIN()
