// What the review tab of a long conversation costs to show and to scroll through page by page: 1,000 lines
// of about a dozen words each, with a vocabulary book of 300 words; and what collecting one word
// costs on the shown tab (the rows in view paint their words' look again).

#include "Model/VocabStore.h"
#include "Platform/Core/ManualClock.h"
#include "QtBenchmarkMain.h"

#include "Model/HistoryStore.h"
#include "Support/TestEnvironment.h"
#include "Support/UpdateFakes.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/LineListView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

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

struct ReviewRig {
    TestEnvironment environment;
    ManualClock clock;
    VocabStore vocab{clock};
    HistoryStore history;
    FakeDesktopLinks desktop;

    ReviewRig() { fillBook(vocab, 300); }
    std::unique_ptr<ConversationDetail> open(const SessionRecord &record)
    {
        auto detail = std::make_unique<ConversationDetail>(record, history, &vocab, true, QStringLiteral("readback"),
                                                           desktop, [] {});
        detail->setPronounce([](const QString &) {});
        detail->resize(520, 600);
        detail->show();
        return detail;
    }
};

// Until the tab is on screen with its first lines.
void BM_ReviewTabShown(benchmark::State &state)
{
    ReviewRig rig;
    const SessionRecord record = longConversation(int(state.range(0)));
    for (auto _ : state) {
        auto detail = rig.open(record);
        detail->grab(); // laid out and painted once
        benchmark::DoNotOptimize(detail->lines(ConversationDetail::Tab::review)->rowCount());
    }
}
BENCHMARK(BM_ReviewTabShown)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every page of the tab painted once, top to bottom.
void BM_ReviewTabScrolledThrough(benchmark::State &state)
{
    ReviewRig rig;
    const SessionRecord record = longConversation(int(state.range(0)));
    for (auto _ : state) {
        auto detail = rig.open(record);
        LineListView *lines = detail->lines(ConversationDetail::Tab::review);
        QScrollBar *bar = lines->verticalScrollBar();
        for (int value = 0; value < bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            lines->viewport()->repaint();
        }
        benchmark::DoNotOptimize(lines->measuredRows());
    }
}
BENCHMARK(BM_ReviewTabScrolledThrough)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CollectWordInShownTab(benchmark::State &state)
{
    ReviewRig rig;
    const SessionRecord record = longConversation(1000);
    auto detail = rig.open(record);
    LineListView *lines = detail->lines(ConversationDetail::Tab::review);
    const QPoint word = lines->targetRect(1, {LineRowPainter::Target::word, 3}).center();
    for (auto _ : state) {
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, word);
        lines->viewport()->repaint();
    }
}
BENCHMARK(BM_CollectWordInShownTab)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

VORNALIS_QT_WIDGETS_BENCHMARK_MAIN()
