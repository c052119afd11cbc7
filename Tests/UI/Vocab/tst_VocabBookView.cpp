// The vocabulary book sheet over a real store in a temporary data root, offscreen.

#include "Model/VocabStore.h"
#include "Platform/Core/ManualClock.h"
#include "Support/TestEnvironment.h"
#include "UI/Vocab/VocabBookView.h"
#include "UI/Vocab/VocabCard.h"
#include "UI/Vocab/VocabHighlight.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/SentenceText.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

using Range = VocabHighlight::Range;
Q_DECLARE_METATYPE(std::optional<Range>)

namespace {

struct BookRig {
    TestEnvironment environment;
    ManualClock clock;
    VocabStore vocab{clock};
    QStringList spoken;
    QWidget window;
    std::unique_ptr<VocabBookView> view;

    BookRig()
    {
        window.resize(600, 600);
        window.show();
    }
    VocabBookView &open()
    {
        view = std::make_unique<VocabBookView>(vocab, &window, [this](const QString &w) { spoken << w; });
        view->open();
        return *view;
    }
    void collect(const QString &word, const QString &sentence, const std::optional<QString> &chinese = std::nullopt)
    {
        vocab.toggle(word, sentence, chinese, QStringLiteral("周会"));
        clock.advance(60);
    }
    QString count() { return view->findChild<QLabel *>(QStringLiteral("count"))->text(); }
    bool emptyShown()
    {
        return view->findChild<QStackedWidget *>()->currentWidget()->objectName() == QLatin1String("emptyState");
    }
    QStringList words()
    {
        QStringList shown;
        for (VocabCard *card : view->cards())
            shown << card->findChild<QLabel *>(QStringLiteral("word"))->text();
        return shown;
    }
};

} // namespace

class TestVocabBookView : public QObject {
    Q_OBJECT

private slots:
    void highlightRange_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("word");
        QTest::addColumn<std::optional<Range>>("expected");
        QTest::newRow("case-insensitive")
            << QStringLiteral("Attention is all you need") << QStringLiteral("attention") << std::optional(Range{0, 9});
        QTest::newRow("first occurrence, inside a longer word")
            << QStringLiteral("Atomic tom and Tom") << QStringLiteral("tom") << std::optional(Range{1, 3});
        QTest::newRow("stored without its punctuation")
            << QStringLiteral("Well, hello, world.") << QStringLiteral("world") << std::optional(Range{13, 5});
        QTest::newRow("text that looks like markup")
            << QStringLiteral("<b>bold</b> &amp; bold") << QStringLiteral("bold") << std::optional(Range{3, 4});
        QTest::newRow("absent") << QStringLiteral("Nothing here") << QStringLiteral("word") << std::optional<Range>();
        QTest::newRow("empty word") << QStringLiteral("Anything") << QString() << std::optional<Range>();
    }
    void highlightRange()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, word);
        QFETCH(std::optional<Range>, expected);
        QCOMPARE(VocabHighlight::range(sentence, word), expected);
    }

    void sentenceStaysPlainTextWithItsHighlight()
    {
        BookRig rig;
        const QString sentence = QStringLiteral("<b>Tom</b> &amp; tom <i>said</i>");
        rig.collect(QStringLiteral("tom"), sentence, QStringLiteral("<b>汤姆</b>"));
        VocabBookView &view = rig.open();
        auto *text = view.cards().at(0)->findChild<SentenceText *>(QStringLiteral("sentenceEN"));
        QCOMPARE(text->toPlainText(), sentence);
        QCOMPARE(text->document()->blockCount(), 1);
        auto formatAt = [text](int position) {
            QTextCursor cursor(text->document());
            cursor.setPosition(position + 1); // the format of the character before the cursor
            return cursor.charFormat();
        };
        // Only "Tom" inside the tags is emphasised: bold in the accent colour.
        QVERIFY(!formatAt(2).font().bold());
        QVERIFY(formatAt(3).font().bold());
        QVERIFY(formatAt(5).font().bold());
        QCOMPARE(formatAt(4).foreground().color(), Palette::color(Palette::Role::accent));
        QVERIFY(!formatAt(6).font().bold());
        QVERIFY(!formatAt(17).font().bold()); // the later "tom"
        auto *chinese = view.cards().at(0)->findChild<QLabel *>(QStringLiteral("sentenceZH"));
        QCOMPARE(chinese->textFormat(), Qt::PlainText);
        QCOMPARE(chinese->text(), QStringLiteral("<b>汤姆</b>"));
    }

    void cardsFollowTheBook()
    {
        BookRig rig;
        VocabBookView &view = rig.open();
        QVERIFY(rig.emptyShown());
        QCOMPARE(rig.count(), QStringLiteral("0 个词"));

        rig.collect(QStringLiteral("Attention,"), QStringLiteral("Attention, please."), QStringLiteral("请注意。"));
        rig.collect(QStringLiteral("lecture"), QStringLiteral("Welcome to the lecture."));
        rig.collect(QStringLiteral("networks."), QStringLiteral("On neural networks."));
        QVERIFY(!rig.emptyShown());
        QCOMPARE(rig.count(), QStringLiteral("3 个词"));
        QCOMPARE(rig.words(),
                 (QStringList{QStringLiteral("networks"), QStringLiteral("lecture"), QStringLiteral("Attention")}));
        // Only a line with a translation shows one.
        QVERIFY(!view.cards().at(1)->findChild<QLabel *>(QStringLiteral("sentenceZH")));
        QVERIFY(view.cards().at(2)->findChild<QLabel *>(QStringLiteral("sentenceZH")));
        QCOMPARE(view.cards().at(0)->findChild<QLabel *>(QStringLiteral("origin"))->text(),
                 VocabCard::originText(rig.vocab.items().at(0), QLocale()));

        // The pronounce button reads the word alone, each time.
        QPointer<VocabCard> kept = view.cards().at(2);
        QTest::mouseClick(kept->pronounceButton(), Qt::LeftButton);
        QTest::mouseClick(kept->pronounceButton(), Qt::LeftButton);
        QCOMPARE(rig.spoken, (QStringList{QStringLiteral("Attention"), QStringLiteral("Attention")}));

        // Deleting asks nothing, saves, and keeps the other cards as they are.
        QTest::mouseClick(view.cards().at(1)->deleteButton(), Qt::LeftButton);
        QCOMPARE(rig.words(), (QStringList{QStringLiteral("networks"), QStringLiteral("Attention")}));
        QCOMPARE(rig.count(), QStringLiteral("2 个词"));
        QCOMPARE(view.cards().at(1), kept.data());
        QFile file(rig.vocab.url());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("lecture"));

        QTest::mouseClick(view.cards().at(0)->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(view.cards().at(0)->deleteButton(), Qt::LeftButton);
        QVERIFY(rig.emptyShown());
        QCOMPARE(rig.count(), QStringLiteral("0 个词"));
        QTRY_VERIFY(!kept);
    }

    // A selection in the highlighted sentence copies with Ctrl+C, as its menu says; Return still
    // closes the sheet.
    void sentenceSelectionCopies()
    {
        BookRig rig;
        rig.collect(QStringLiteral("budget"), QStringLiteral("Review the budget today."));
        VocabBookView &view = rig.open();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto *text = view.cards().at(0)->findChild<SentenceText *>(QStringLiteral("sentenceEN"));
        const auto at = [text](int position) {
            QTextCursor cursor(text->document());
            cursor.setPosition(position);
            return text->cursorRect(cursor).center();
        };
        QTest::mousePress(text->viewport(), Qt::LeftButton, {}, at(7));
        QTest::mouseMove(text->viewport(), at(12));
        QTest::mouseMove(text->viewport(), at(17));
        QTest::mouseRelease(text->viewport(), Qt::LeftButton, {}, at(17));
        QCOMPARE(QApplication::focusWidget(), text);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the budget"));
        QSignalSpy finished(&view, &QDialog::finished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
    }

    void returnCloses()
    {
        BookRig rig;
        VocabBookView &view = rig.open();
        QSignalSpy finished(&view, &QDialog::finished);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!view.isVisible());
    }
};

QTEST_MAIN(TestVocabBookView)
#include "tst_VocabBookView.moc"
