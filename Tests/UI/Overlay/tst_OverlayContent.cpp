// What the subtitle strip shows, by tables.

#include "UI/Overlay/OverlayContent.h"

#include <QtTest>

using namespace OverlayContent;

// QTest::addColumn can only hold registered types, so the slot list used by columnHeights_data
// needs this declaration.
Q_DECLARE_METATYPE(QList<OverlayContent::Slot>)

namespace {

// An absent Chinese text marks a segment as not yet translated; the expectations then show the
// Chinese as "…".
Segment line(const QString &english, std::optional<QString> chinese = {})
{
    Segment s;
    s.english = english;
    s.chinese = std::move(chinese);
    return s;
}

// Flattens the result into fixed-order tokens (prev, zh, en, draft, partial, hint), so one string
// compares every field at once; the English is printed only beside a Chinese line, and an absent
// English prints as empty.
QString describe(const Lines &l)
{
    QStringList parts;
    if (l.previous)
        parts << QStringLiteral("prev:") + *l.previous;
    if (l.latestChinese)
        parts << QStringLiteral("zh:") + *l.latestChinese
              << QStringLiteral("en:") + l.latestEnglish.value_or(QString());
    // liveKind picks the label for the live text, so a row expects at most one of draft or
    // partial.
    if (l.liveKind == LiveKind::draft)
        parts << QStringLiteral("draft:") + l.live;
    if (l.liveKind == LiveKind::partial)
        parts << QStringLiteral("partial:") + l.live;
    if (l.hint)
        parts << QStringLiteral("hint:") + *l.hint;
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestOverlayContent : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QList<Segment>>("segments");
        QTest::addColumn<QString>("partial");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("expected");
        const QList<Segment> none;
        // The state is passed as an int and cast back in lines(), so every row uses one column
        // type.
        QTest::newRow("idle, nothing") << none << ""
                                       << "" << int(SessionState::idle)
                                       << "hint:未开始 · 按 Super+Alt+L 或回主窗口点开始";
        QTest::newRow("preparing") << none << ""
                                   << "" << int(SessionState::preparing) << "hint:正在准备…";
        QTest::newRow("listening") << none << ""
                                   << "" << int(SessionState::listening) << "hint:听着呢——出声就有字幕";
        QTest::newRow("paused") << none << ""
                                << "" << int(SessionState::paused) << "hint:已暂停 · Super+Alt+L 继续";
        QTest::newRow("partial only") << none << "so we"
                                      << "" << int(SessionState::listening) << "partial:so we";
        // With both a partial and a draft, only the draft is shown, prefixed by "≈ ".
        QTest::newRow("draft replaces partial") << none << "so we"
                                                << "所以我们" << int(SessionState::listening) << "draft:≈ 所以我们";
        QTest::newRow("first line pending") << QList<Segment>{line("Hello")} << ""
                                            << "" << int(SessionState::listening) << "zh:… en:Hello";
        // The line before the newest shows its Chinese if it has one, else its English: "Two" has
        // no translation, so prev is "Two", while "Three" is the newest with "三".
        QTest::newRow("previous: Chinese, else English")
            << QList<Segment>{line("One", QStringLiteral("一")), line("Two"), line("Three", QStringLiteral("三"))} << ""
            << "" << int(SessionState::listening) << "prev:Two zh:三 en:Three";
        // Paused with text present shows no hint; the untranslated newest line "Two" gets "…" and
        // the partial still shows.
        QTest::newRow("previous translated") << QList<Segment>{line("One", QStringLiteral("一")), line("Two")} << "more"
                                             << "" << int(SessionState::paused) << "prev:一 zh:… en:Two partial:more";
        // Ended: the last lines stay, no hint.
        QTest::newRow("after the end") << QList<Segment>{line("Bye", QStringLiteral("再见"))} << ""
                                       << "" << int(SessionState::idle) << "zh:再见 en:Bye";
    }
    void lines()
    {
        QFETCH(QList<Segment>, segments);
        QFETCH(QString, partial);
        QFETCH(QString, draft);
        QFETCH(int, state);
        QFETCH(QString, expected);
        QCOMPARE(describe(OverlayContent::lines(segments, partial, draft, SessionState(state))), expected);
    }

    void buttons_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("symbols");
        // Idle and preparing expect only the window and close symbols; listening adds pause and
        // stop, paused swaps pause for play.
        QTest::newRow("idle") << int(SessionState::idle) << QStringList{"macwindow", "xmark"};
        QTest::newRow("preparing") << int(SessionState::preparing) << QStringList{"macwindow", "xmark"};
        QTest::newRow("listening") << int(SessionState::listening)
                                   << QStringList{"pause.fill", "stop.fill", "macwindow", "xmark"};
        QTest::newRow("paused") << int(SessionState::paused)
                                << QStringList{"play.fill", "stop.fill", "macwindow", "xmark"};
    }
    void buttons()
    {
        QFETCH(int, state);
        QFETCH(QStringList, symbols);
        QCOMPARE(hoverButtons(SessionState(state)), symbols);
    }

    void frame()
    {
        // The three cases fit a 760 by 130 panel centred horizontally with its bottom 72 above the
        // screen's bottom: (1920 − 760) / 2 = 580 and 1080 − 130 − 72 = 878; without a screen the
        // result fits a 1440 by 900 area at the origin.
        QCOMPARE(panelFrame(QRect(0, 0, 1920, 1080)), QRect(580, 878, 760, 130));
        QCOMPARE(panelFrame(QRect(100, 30, 1024, 738)), QRect(232, 566, 760, 130));
        QCOMPARE(panelFrame(std::nullopt), QRect(340, 698, 760, 130));
    }

    void columnHeights_data()
    {
        QTest::addColumn<QList<Slot>>("texts");
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("heights");
        // The four lines at the default scale: they fill the strip's 98.
        QTest::newRow("all fit") << QList<Slot>{{18, 18, 0}, {29, 20, 4}, {16, 16, 1}, {20, 20, 3}} << 98
                                 << QList<int>{18, 29, 16, 20};
        // The outputs 29 and 20 match the rows above; only the second and fourth inputs grew.
        QTest::newRow("the newest line takes what is left first")
            << QList<Slot>{{18, 18, 0}, {58, 20, 4}, {16, 16, 1}, {40, 20, 3}} << 98 << QList<int>{18, 29, 16, 20};
        // Here the first and third slots come out as 0, the second as 56 and the fourth as 37, in
        // the order of the input list.
        QTest::newRow("the line before goes first, then the English")
            << QList<Slot>{{32, 32, 0}, {104, 36, 4}, {28, 28, 1}, {74, 37, 3}} << 98 << QList<int>{0, 56, 0, 37};
        QTest::newRow("the line before alone goes")
            << QList<Slot>{{32, 32, 0}, {52, 36, 4}, {28, 28, 1}} << 98 << QList<int>{0, 52, 28};
        QTest::newRow("two lines of the newest Chinese: the English makes way")
            << QList<Slot>{{104, 72, 4}, {28, 28, 1}} << 98 << QList<int>{98, 0};
        // A single slot taller than the room of 98 comes out as 0, and an empty input gives an
        // empty list.
        QTest::newRow("nothing has room") << QList<Slot>{{200, 150, 4}} << 98 << QList<int>{0};
        QTest::newRow("nothing shown") << QList<Slot>{} << 98 << QList<int>{};
    }

    void columnHeights()
    {
        QFETCH(QList<Slot>, texts);
        QFETCH(int, room);
        QFETCH(QList<int>, heights);
        // Each expected height lines up with the input slot at the same index.
        QCOMPARE(OverlayContent::columnHeights(texts, room, 5), heights);
    }
};

// The moc output is included because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestOverlayContent)
#include "tst_OverlayContent.moc"
