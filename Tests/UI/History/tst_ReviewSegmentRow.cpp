// The review tab: tokens and words by tables, collecting words into a real vocabulary book,
// revealing translations, and the list of a conversation's lines; offscreen.

#include "Model/VocabStore.h"
#include "Platform/Core/ManualClock.h"
#include "Support/TestEnvironment.h"
#include "UI/History/CollectedWords.h"
#include "UI/History/RevealedLines.h"
#include "UI/History/ReviewListView.h"
#include "UI/History/ReviewSegmentRow.h"
#include "UI/History/ReviewWordButton.h"
#include "UI/History/ReviewWords.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/Chip.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/RoleLabel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds a Segment with only its English text and optional translation set; every other field
// keeps Segment's defaults. A defaulted translation is std::nullopt, meaning none exists yet. An
// empty QString is different: it counts as a translation that is present.
Segment line(const QString &english, std::optional<QString> chinese = std::nullopt)
{
    Segment s;
    s.english = english;
    s.chinese = std::move(chinese);
    return s;
}

// Every row made by one rig shares the same CollectedWords and RevealedLines, so a collect or a
// reveal in one row shows in every other row. Members are built in declaration order, which is why
// vocab comes after the clock it is built with and words comes after vocab.
struct RowRig {
    TestEnvironment environment;
    ManualClock clock;
    VocabStore vocab{clock};
    CollectedWords words{vocab};
    RevealedLines revealed;
    // Every text the rows' pronounce callback receives, in order.
    QStringList spoken;

    // The row gets a fixed conversation title and no parent, and its speak callback records into
    // spoken. The lambda captures this, so the row must not outlive the rig; in each test the row
    // is declared after the rig, so it is destroyed first. The row is shown because isVisible() on
    // its children only reports true once their window is shown.
    std::unique_ptr<ReviewSegmentRow> row(const Segment &segment)
    {
        auto made = std::make_unique<ReviewSegmentRow>(segment, QStringLiteral("周会"), words, revealed, nullptr,
                                                       [this](const QString &text) { spoken << text; });
        made->resize(400, 200);
        made->show();
        return made;
    }
};

// The tokens shown, collected ones in brackets.
QString look(const ReviewSegmentRow &row)
{
    // For example, with "deadline" in the book, "the deadline is" reads "the [deadline] is".
    // Tokens are joined with single spaces, so a row's look can be compared with its sentence
    // written out.
    QStringList shown;
    for (ReviewWordButton *button : row.wordButtons())
        shown << (button->saved() ? QLatin1Char('[') + button->text() + QLatin1Char(']') : button->text());
    return shown.join(QLatin1Char(' '));
}

ReviewWordButton *button(const ReviewSegmentRow &row, const QString &token)
{
    // Matches the token text exactly and returns the first such button, so of two equal tokens
    // only the first is reachable. Callers dereference the result without checking it.
    for (ReviewWordButton *b : row.wordButtons())
        if (b->text() == token)
            return b;
    return nullptr;
}

} // namespace

// Runs the token and word tables, then drives single rows and whole review lists offscreen against
// a real VocabStore.
class TestReviewSegmentRow : public QObject {
    Q_OBJECT

private slots:
    // Tokens are split at space characters alone. Punctuation stays attached, tabs and line breaks
    // stay inside a token, and empty or all-space text gives no tokens.
    void tokens_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("words keep their punctuation")
            << QStringLiteral("Hello, world. It's 2026!") << QStringList{"Hello,", "world.", "It's", "2026!"};
        QTest::newRow("runs of spaces, leading and trailing") << QStringLiteral("  a   b  ") << QStringList{"a", "b"};
        QTest::newRow("tabs and line breaks stay inside")
            << QStringLiteral("one\ttwo three\nfour") << QStringList{"one\ttwo", "three\nfour"};
        QTest::newRow("no spaces: one token")
            << QStringLiteral("Supercalifragilistic") << QStringList{"Supercalifragilistic"};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("spaces only") << QStringLiteral("    ") << QStringList{};
        QTest::newRow("same word twice, two tokens") << QStringLiteral("so so") << QStringList{"so", "so"};
    }
    void tokens()
    {
        QFETCH(QString, english);
        QFETCH(QStringList, tokens);
        QCOMPARE(ReviewWords::tokens(english), tokens);
    }

    // A token is a word as soon as it holds a letter or a mark, from any script or plane, even
    // with punctuation around it. Tokens made only of digits, dashes, dots or symbols are not
    // words.
    void isWord_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("word");
        QTest::newRow("word") << QStringLiteral("Hello,") << true;
        QTest::newRow("Chinese") << QStringLiteral("你好") << true;
        QTest::newRow("accented") << QStringLiteral("café") << true;
        QTest::newRow("combining mark alone") << QStringLiteral("\u0301") << true;
        QTest::newRow("letter outside the basic plane") << QStringLiteral("𝒜") << true;
        QTest::newRow("year") << QStringLiteral("2026") << false;
        QTest::newRow("dash") << QStringLiteral("—") << false;
        QTest::newRow("ellipsis") << QStringLiteral("...") << false;
        QTest::newRow("symbols") << QStringLiteral("$5%") << false;
    }
    void isWord()
    {
        QFETCH(QString, token);
        QFETCH(bool, word);
        QCOMPARE(ReviewWords::isWord(token), word);
    }

    void collectingWordsFollowsTheBook()
    {
        RowRig rig;
        // The book already holds "deadline" under another title before any row exists, so rows
        // must read the book when they are built.
        rig.vocab.toggle(QStringLiteral("deadline"), QStringLiteral("The deadline."), std::nullopt,
                         QStringLiteral("旧会"));
        const Segment first =
            line(QStringLiteral("Attention, the deadline is near... 2026 — attention!"), QStringLiteral("注意"));
        // Both rows share the rig's words, so a collect in either one repaints the other.
        auto row = rig.row(first);
        auto other = rig.row(line(QStringLiteral("Pay ATTENTION. Deadline.")));
        // Words already in the book show as collected, however written.
        QCOMPARE(look(*row), QStringLiteral("Attention, the [deadline] is near... 2026 — attention!"));
        QCOMPARE(look(*other), QStringLiteral("Pay ATTENTION. [Deadline.]"));

        // Clicking "Attention," stores "Attention" without its comma, next to the seeded entry.
        QTest::mouseClick(button(*row, QStringLiteral("Attention,")), Qt::LeftButton);
        QCOMPARE(rig.vocab.items().size(), 2);
        // The new entry comes first in items().
        const VocabItem &added = rig.vocab.items().first();
        QCOMPARE(added.word, QStringLiteral("Attention"));
        // The stored context is the clicked row's own sentence and translation, together with the
        // title the rig passed in.
        QCOMPARE(added.sentenceEN, first.english);
        QCOMPARE(added.sentenceZH, first.chinese);
        QCOMPARE(added.recordTitle, QStringLiteral("周会"));
        // Every form of it, in every row, shows as collected.
        QCOMPARE(look(*row), QStringLiteral("[Attention,] the [deadline] is near... 2026 — [attention!]"));
        QCOMPARE(look(*other), QStringLiteral("Pay [ATTENTION.] [Deadline.]"));
        // The tooltip follows the saved state: the collected token and the uncollected "the" show
        // different texts.
        QCOMPARE(button(*row, QStringLiteral("Attention,"))->toolTip(), QStringLiteral("移出生词本"));
        QCOMPARE(button(*row, QStringLiteral("the"))->toolTip(), QStringLiteral("收进生词本"));

        // Another form takes it out again, wherever the entry came from.
        QTest::mouseClick(button(*other, QStringLiteral("Deadline.")), Qt::LeftButton);
        // "Deadline." removes the seeded lowercase "deadline", so matching ignores both case and
        // trailing punctuation.
        QCOMPARE(look(*row), QStringLiteral("[Attention,] the deadline is near... 2026 — [attention!]"));
        QCOMPARE(rig.vocab.items().size(), 1);

        // Tokens that are not words: no help, and a click does nothing.
        for (const QString &token : {QStringLiteral("near..."), QStringLiteral("2026"), QStringLiteral("—")}) {
            ReviewWordButton *b = button(*row, token);
            // "near..." still counts as a word because of its letters, so it is left unclicked;
            // clicking it would toggle it into the book.
            QCOMPARE(b->isWord(), token == QStringLiteral("near..."));
            if (!b->isWord()) {
                QVERIFY(b->toolTip().isEmpty());
                QTest::mouseClick(b, Qt::LeftButton);
            }
        }
        // The count is unchanged, which shows that the clicks on "2026" and the dash did nothing.
        QCOMPARE(rig.vocab.items().size(), 1);

        // The pronounce button reads the whole line.
        QCOMPARE(row->pronounceButton()->toolTip(), QStringLiteral("朗读这句"));
        QTest::mouseClick(row->pronounceButton(), Qt::LeftButton);
        // The callback received the row's full English sentence exactly once.
        QCOMPARE(rig.spoken, QStringList{first.english});
    }

    void emptyLineHasOnlyItsButtons()
    {
        RowRig rig;
        // An empty QString is a present translation, unlike std::nullopt.
        auto row = rig.row(line(QStringLiteral("   "), QString()));
        QVERIFY(row->wordButtons().isEmpty());
        QVERIFY(row->pronounceButton());
        // An empty translation still gets the reveal button; revealing shows an empty text.
        QVERIFY(row->revealButton());
        QTest::mouseClick(row->revealButton(), Qt::LeftButton);
        QVERIFY(row->isRevealed());
        QVERIFY(row->translation()->isVisible());
        QCOMPARE(row->translation()->text(), QString());
    }

    void revealIsPerLine()
    {
        RowRig rig;
        auto untranslated = rig.row(line(QStringLiteral("No translation yet")));
        // A std::nullopt translation gives neither a reveal button nor a translation label; both
        // accessors return null.
        QVERIFY(!untranslated->revealButton());
        QVERIFY(!untranslated->translation());

        // The translation holds markup, to check how it is shown.
        auto a = rig.row(line(QStringLiteral("First line"), QStringLiteral("<b>第一句</b>")));
        auto b = rig.row(line(QStringLiteral("Second line"), QStringLiteral("第二句")));
        // Before a reveal, only the button is visible.
        QVERIFY(a->revealButton()->isVisible() && !a->translation()->isVisible());
        QCOMPARE(a->revealButton()->text(), QStringLiteral("想一想意思，点击对答案"));

        QTest::mouseClick(a->revealButton(), Qt::LeftButton);
        QVERIFY(a->translation()->isVisible() && !a->revealButton()->isVisible());
        // Plain text format, so the tags are shown as characters rather than applied.
        QCOMPARE(a->translation()->textFormat(), Qt::PlainText);
        QCOMPARE(a->translation()->text(), QStringLiteral("<b>第一句</b>"));
        // Row b shares the revealed set but keeps its own entry, and the set holds just one line.
        QVERIFY(!b->isRevealed() && b->revealButton()->isVisible());
        QCOMPARE(rig.revealed.size(), 1);

        // A click on the shown translation hides it again.
        QTest::mouseClick(a->translation(), Qt::LeftButton);
        QVERIFY(!a->isRevealed());
        QVERIFY(a->revealButton()->isVisible());
    }

    // There are three lines. The first is from the microphone, translated, at 3.5 s. The second is
    // a zh line from the system channel with a speaker. The third has no channel and is at 9 s.
    void listShowsEveryLineWithItsTags()
    {
        RowRig rig;
        SessionRecord record;
        record.title = QStringLiteral("周会");
        Segment mic = line(QStringLiteral("Hello there"), QStringLiteral("你好"));
        mic.origin = AudioChannel::mic;
        mic.time = 3.5;
        Segment chinese = line(QStringLiteral("<i>我们开始吧</i>"));
        chinese.language = QStringLiteral("zh");
        chinese.origin = AudioChannel::system;
        chinese.speaker = QStringLiteral("说话人 2");
        Segment plain = line(QStringLiteral("No channel"));
        plain.time = 9;
        record.segments = {mic, chinese, plain};

        {
            // This view lives in its own scope and is destroyed before the second view, which is
            // built after audio files are added.
            ReviewListView view(record, rig.vocab);
            view.resize(520, 400);
            view.show();
            // Only the two non-Chinese lines become word rows.
            QCOMPARE(view.rows().size(), 2); // the Chinese line gets no word buttons
            QVERIFY(view.findChildren<IconButton *>(QStringLiteral("replay")).isEmpty());
            // The zh line is shown as a plain-text label found by its object name, with its text
            // exactly as stored.
            auto *text = view.findChild<RoleLabel *>(QStringLiteral("chineseLine"));
            QCOMPARE(text->text(), chinese.english);
            QCOMPARE(text->textFormat(), Qt::PlainText);
            QStringList chips;
            for (Chip *chip : view.findChildren<Chip *>())
                chips << chip->text();
            // The chips come in line order: the microphone tag, then the system tag, the speaker
            // and the language chip of the zh line. The line without a channel adds no chip.
            QCOMPARE(chips, (QStringList{"我", "电脑", "说话人 2", "中文"}));
        }

        // As soon as any audio file is recorded, a replay button appears on every line.
        record.audioFiles = QMap<QString, QString>{{QStringLiteral("我"), QStringLiteral("x-我.m4a")}};
        ReviewListView view(record, rig.vocab);
        view.resize(520, 400);
        view.show();
        const auto replays = view.findChildren<IconButton *>(QStringLiteral("replay"));
        QCOMPARE(replays.size(), 3); // every line, also one without a channel
        QCOMPARE(replays.at(0)->toolTip(), QStringLiteral("从这句开始重听原声"));
        // Each replay emits the line's time and its channel key.
        QSignalSpy replay(&view, &ReviewListView::replayRequested);
        QTest::mouseClick(replays.at(0), Qt::LeftButton);
        QTest::mouseClick(replays.at(2), Qt::LeftButton);
        QCOMPARE(replay.at(0), (QVariantList{3.5, QStringLiteral("我")}));
        // The line without a channel sends its time as 9.0, converted from the int it was set
        // with, and an empty key.
        QCOMPARE(replay.at(1), (QVariantList{9.0, QString()}));

        // Words collected in the list land in the book with the conversation's title.
        QTest::mouseClick(button(*view.rows().at(0), QStringLiteral("Hello")), Qt::LeftButton);
        // The first item is the newest, and it carries the record's title and the clicked line's
        // translation.
        QCOMPARE(rig.vocab.items().first().recordTitle, QStringLiteral("周会"));
        QCOMPARE(rig.vocab.items().first().sentenceZH, std::optional<QString>(QStringLiteral("你好")));
    }

    void longConversationOpensWithItsFirstLines()
    {
        RowRig rig;
        SessionRecord record;
        // One hundred translated lines, numbered so that their order can be checked.
        for (int i = 0; i < 100; ++i)
            record.segments << line(QStringLiteral("Line number %1").arg(i), QStringLiteral("第 %1 句").arg(i));
        ReviewListView view(record, rig.vocab);
        // The unshown view builds only firstBatch rows at once and adds the rest later from the
        // event loop.
        QCOMPARE(view.rows().size(), ReviewListView::firstBatch);
        QVERIFY(!view.isComplete());
        // QTRY_VERIFY spins the event loop until the remaining rows are built or its timeout
        // passes.
        QTRY_VERIFY(view.isComplete());
        const QList<ReviewSegmentRow *> rows = view.rows();
        QCOMPARE(rows.size(), 100);
        // In the conversation's order.
        QCOMPARE(rows.at(57)->segment().english, QStringLiteral("Line number 57"));
        // One revealed set for the whole tab.
        QTest::mouseClick(rows.at(0)->revealButton(), Qt::LeftButton);
        QVERIFY(rows.at(0)->isRevealed() && !rows.at(99)->isRevealed());
    }
};

// QTEST_MAIN creates the application object and runs each private slot in declaration order, with
// each _data slot feeding the test of the same name row by row.
QTEST_MAIN(TestReviewSegmentRow)
#include "tst_ReviewSegmentRow.moc"
