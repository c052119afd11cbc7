// The vocabulary book and the glossary sheets in their main states, light and dark, as PNG
// files in <build>/gallery. Run alone: build/Tests/test_UI_Vocab_VocabGallery.

#include "Model/Glossary.h"
#include "Model/VocabStore.h"
#include "Platform/Core/ManualClock.h"
#include "Support/TestEnvironment.h"
#include "UI/GalleryShots.h"
#include "UI/Vocab/GlossaryView.h"
#include "UI/Vocab/VocabBookView.h"

#include <QImage>
#include <QtTest>

namespace {

// Builds the sheet afresh in each appearance (a sheet is built each time it opens) and shoots it.
void shootBoth(const QString &name, QSize size, const std::function<std::unique_ptr<QWidget>()> &make)
{
    // Each returned path is one shot of the sheet, one per appearance, and each PNG must come out
    // at exactly the requested size.
    for (const QString &path : gallery::shootFresh(name, size, make))
        QCOMPARE(QImage(path).size(), size);
}

} // namespace

class TestVocabGallery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set once for the whole run, before any slot builds a sheet, so every shot starts from
        // the same appearance setting.
        qputenv("VORNALIS_APPEARANCE", "");
        gallery::fixTime();
    }

    void vocabBook()
    {
        TestEnvironment environment;
        // The store reads its time from this manual clock rather than the wall clock, so the entry
        // dates on the cards stay the same from run to run.
        ManualClock clock(0, QDateTime(QDate(2026, 3, 1), QTime(20, 5)));
        VocabStore vocab(clock);
        // Pronouncing does nothing here, since the gallery only draws the cards.
        const auto noSpeech = [](const QString &) {};
        // Shot before any word is collected, so this sheet shows the empty state.
        shootBoth(QStringLiteral("vocab-empty"), QSize(520, 500),
                  [&] { return std::make_unique<VocabBookView>(vocab, nullptr, noSpeech); });

        // These three entries are the same kinds the view test covers: a word collected with
        // trailing punctuation, a sentence with a translation, and a sentence without one that
        // looks like markup.
        vocab.toggle(
            QStringLiteral("attention"), QStringLiteral("Today we look at attention, the idea behind transformers."),
            QStringLiteral("今天我们来看注意力机制，也就是 Transformer 背后的想法。"), QStringLiteral("神经网络讲座"));
        vocab.toggle(QStringLiteral("deadline,"), QStringLiteral("The deadline, as far as I know, is next Friday."),
                     QStringLiteral("据我所知，截止日期是下周五。"), QStringLiteral("线上会议 · 项目同步"));
        vocab.toggle(QStringLiteral("<b>tag</b>"), QStringLiteral("Type <b>tag</b> literally, then press Return."),
                     std::nullopt, QStringLiteral("口语练习"));
        // The factory captures the store by reference, so each fresh sheet is built over all three
        // entries.
        shootBoth(QStringLiteral("vocab-words"), QSize(520, 500),
                  [&] { return std::make_unique<VocabBookView>(vocab, nullptr, noSpeech); });
    }

    void glossary()
    {
        TestEnvironment environment;
        Glossary glossary;
        // Shot while the glossary holds no rules.
        shootBoth(QStringLiteral("glossary-empty"), QSize(520, 380),
                  [&] { return std::make_unique<GlossaryView>(glossary, nullptr); });
        // Two filled rules and one with both texts empty, shown side by side in one shot.
        glossary.setRules({GlossaryRule{QUuid::createUuid(), QStringLiteral("莫尔文"), QStringLiteral("Morvin")},
                           GlossaryRule{QUuid::createUuid(), QStringLiteral("变压器"), QStringLiteral("Transformer")},
                           GlossaryRule{QUuid::createUuid(), QString(), QString()}});
        shootBoth(QStringLiteral("glossary-rules"), QSize(520, 380),
                  [&] { return std::make_unique<GlossaryView>(glossary, nullptr); });
    }
};

QTEST_MAIN(TestVocabGallery)
#include "tst_VocabGallery.moc"
