// The vocabulary book sheet over a real store in a temporary data root, offscreen.

#include "Model/VocabStore.h"
#include "Platform/Core/ManualClock.h"
#include "Support/TestEnvironment.h"
#include "UI/AccessibleTree.h"
#include "UI/Main/TextFieldKeyGuard.h"
#include "UI/Vocab/VocabBookView.h"
#include "UI/Vocab/VocabCard.h"
#include "UI/Vocab/VocabCardList.h"
#include "UI/Vocab/VocabHighlight.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/SentenceText.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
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
    // A book of `count` entries as the store holds it (newest first), numbered in their texts.
    void fill(int count)
    {
        QList<VocabItem> items;
        for (int i = count - 1; i >= 0; --i) {
            VocabItem item;
            item.word = QStringLiteral("word%1").arg(i);
            item.sentenceEN = QStringLiteral("Sentence %1 holds word%1 somewhere in the middle of it.").arg(i);
            if (i % 3)
                item.sentenceZH = QStringLiteral("第 %1 句的翻译。").arg(i);
            item.recordTitle = QStringLiteral("周会 %1").arg(i / 10);
            item.date = clock.currentDate();
            items << item;
        }
        vocab.setItems(items);
    }
    QString count() { return view->findChild<QLabel *>(QStringLiteral("count"))->text(); }
    bool emptyShown()
    {
        return view->findChild<QStackedWidget *>()->currentWidget()->objectName() == QLatin1String("emptyState");
    }
    // The card holding the focus, and whether the focus is on its delete button.
    std::pair<VocabCard *, bool> focused()
    {
        QWidget *focus = QApplication::focusWidget();
        for (VocabCard *card : view->cards()) {
            if (focus == card->pronounceButton() || focus == card->deleteButton())
                return {card, focus == card->deleteButton()};
        }
        return {nullptr, false};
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
        // Plain text, without the sentence's fonts and colours.
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
        QSignalSpy finished(&view, &QDialog::finished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
    }

    // A long book builds only the cards near the view; Tab and the arrows walk their buttons in
    // book order and the column follows; Space and Return press them; Delete removes the entry of
    // the card holding the focus and hands the focus to the same button of the next card.
    void longBookByKeyboard()
    {
        TextFieldKeyGuard::install();
        BookRig rig;
        rig.fill(2000);
        VocabBookView &view = rig.open();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QCOMPARE(rig.count(), QStringLiteral("2000 个词"));
        VocabCardList *list = view.cardList();
        QVERIFY(view.cards().size() < 20);
        QCOMPARE(rig.words().first(), QStringLiteral("word1999"));

        view.findChild<QPushButton *>()->setFocus(Qt::TabFocusReason); // 关闭
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto [card, onDelete] = rig.focused();
        QVERIFY(card);
        QCOMPARE(list->rowOf(card->id()), 0);
        QVERIFY(!onDelete);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("朗读 word1999"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(rig.spoken, (QStringList{QStringLiteral("word1999"), QStringLiteral("word1999")}));

        // Tab far past the first screen: book order, each focused card in view.
        for (int step = 1; step <= 60; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            std::tie(card, onDelete) = rig.focused();
            QVERIFY(card);
            QCOMPARE(list->rowOf(card->id()), step / 2);
            QCOMPARE(onDelete, step % 2 == 1);
            QVERIFY(list->viewport()->rect().contains(card->geometry().center()));
        }
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("朗读 word1969"));
        QVERIFY(view.cards().size() < 20);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("删除 word1970"));

        // Page Down and Up move the keyboard by a screen of cards, to the same button, in view: Delete
        // then removes a word the person sees.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        std::tie(card, onDelete) = rig.focused();
        QVERIFY(card && onDelete);
        const int paged = list->rowOf(card->id());
        QVERIFY2(paged > 30, qPrintable(QString::number(paged)));
        QVERIFY(list->viewport()->rect().contains(card->geometry()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        std::tie(card, onDelete) = rig.focused();
        QVERIFY(card && onDelete);
        QVERIFY(list->rowOf(card->id()) < paged);
        QVERIFY(list->viewport()->rect().contains(card->geometry()));
        list->showRow(29)->deleteButton()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("删除 word1970"));

        // Down and Up keep to the same button of the next and the previous card.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("删除 word1968"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("删除 word1969"));

        // Delete on the current card, then Return on the delete button that took the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(rig.vocab.items().size(), 1999);
        QCOMPARE(rig.count(), QStringLiteral("1999 个词"));
        QVERIFY(!rig.vocab.contains(QStringLiteral("word1969")));
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("删除 word1968"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(rig.vocab.items().size(), 1998);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("删除 word1967"));
        QFile file(rig.vocab.url());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("word1968"));

        QScrollBar *bar = list->verticalScrollBar();
        // The end of the book: its last card, still few built; Delete there goes to the one above.
        bar->setValue(bar->maximum());
        QCOMPARE(rig.words().last(), QStringLiteral("word0"));
        QVERIFY(view.cards().size() < 20);
        VocabCard *last = view.cards().last();
        QVERIFY(list->viewport()->rect().contains(last->geometry().bottomLeft()));
        last->pronounceButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(rig.words().last(), QStringLiteral("word1"));
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("朗读 word1"));
    }

    // A screen reader sees the list, each card as an item named by its word and described by its
    // sentences, and the card's buttons named with the word, pressed through the action interface.
    void screenReaderSeesCards()
    {
        BookRig rig;
        rig.collect(QStringLiteral("lecture"), QStringLiteral("Welcome to the lecture."),
                    QStringLiteral("欢迎来听讲座。"));
        rig.collect(QStringLiteral("networks."), QStringLiteral("On neural networks."));
        VocabBookView &view = rig.open();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QCOMPARE(accessibleTree::unnamedControls(&view), QStringList{});
        QAccessibleInterface *list =
            accessibleTree::find(accessibleTree::of(&view), QAccessible::List, QStringLiteral("生词"));
        QVERIFY(list);
        QCOMPARE(list->childCount(), 2);
        QAccessibleInterface *first = list->child(0);
        QCOMPARE(first->role(), QAccessible::ListItem);
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("networks"));
        QCOMPARE(first->text(QAccessible::Description), QStringLiteral("On neural networks."));
        QCOMPARE(first->parent()->object(), list->object());
        QCOMPARE(list->indexOfChild(list->child(1)), 1);
        QCOMPARE(list->child(1)->text(QAccessible::Description),
                 QStringLiteral("Welcome to the lecture.\n欢迎来听讲座。"));

        const auto press = [](QAccessibleInterface *node) {
            QVERIFY(node);
            QVERIFY(node->state().focusable);
            QVERIFY(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        press(accessibleTree::find(list, QAccessible::Button, QStringLiteral("朗读 lecture")));
        QTRY_COMPARE(rig.spoken, QStringList{QStringLiteral("lecture")});
        press(accessibleTree::find(list, QAccessible::Button, QStringLiteral("删除 networks")));
        QTRY_COMPARE(rig.words(), QStringList{QStringLiteral("lecture")});
        QCOMPARE(rig.count(), QStringLiteral("1 个词"));
        QCOMPARE(list->childCount(), 1);

        // Delete on the last card leaves the empty state with the focus on 关闭.
        view.cards().at(0)->deleteButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QVERIFY(rig.emptyShown());
        QCOMPARE(QApplication::focusWidget(), view.findChild<QPushButton *>());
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
