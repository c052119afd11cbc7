/*
 * Table-driven checks of OutsideText::clean and needsCleaning on text from outside the program.
 * Control characters, escape sequences, bidirectional controls and marks, hidden format
 * characters, stray tag characters and noncharacters are removed, and unpaired surrogates become
 * U+FFFD. Lines::one turns line breaks and tabs into spaces. Lines::several keeps line breaks,
 * with CR and CRLF turned into LF. Every row also requires needsCleaning to agree with whether
 * clean changed the text, and cleaned text to need no further cleaning.
 */
#include "Platform/Core/OutsideText.h"

#include <QtTest>

using Lines = OutsideText::Lines;

// Registering the enum with the meta-type system lets it serve as a QTest data column.
Q_DECLARE_METATYPE(OutsideText::Lines)

class TestOutsideText : public QObject {
    Q_OBJECT

private slots:
    void clean_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("cleaned");
        // Built at run time, as texts from an engine or a file are.
        const QString nul(QChar(u'\0'));
        const QString rlo(QChar(0x202E));
        QTest::newRow("plain text stays") << QStringLiteral("你好 hello") << Lines::one << QStringLiteral("你好 hello");
        QTest::newRow("NUL and BEL go") << QStringLiteral("a") + nul + QStringLiteral("b\a") << Lines::one
                                        << QStringLiteral("ab");
        // The whole CSI sequence is removed, parameters and final letter included, so no "[31m" is
        // left behind.
        QTest::newRow("colour sequence goes whole")
            << QStringLiteral("\x1b[31mred\x1b[0m done") << Lines::one << QStringLiteral("red done");
        QTest::newRow("lone ESC goes") << QStringLiteral("a\x1b") << Lines::one << QStringLiteral("a");
        // A bare CR becomes a space rather than vanishing, so the two words stay apart.
        QTest::newRow("bare CR keeps the words apart")
            << QStringLiteral("one\rtwo") << Lines::one << QStringLiteral("one two");
        QTest::newRow("line break on one line")
            << QStringLiteral("one\ntwo") << Lines::one << QStringLiteral("one two");
        // Under Lines::several a CRLF counts as one break and becomes a single LF, not two.
        QTest::newRow("line breaks kept where allowed")
            << QStringLiteral("one\r\ntwo\rthree\nfour") << Lines::several << QStringLiteral("one\ntwo\nthree\nfour");
        QTest::newRow("tab is a space") << QStringLiteral("a\tb") << Lines::one << QStringLiteral("a b");
        QTest::newRow("C1 control and DEL") << QStringLiteral("a") + QChar(0x85) + QChar(0x7F) + QStringLiteral("b")
                                            << Lines::one << QStringLiteral("ab");
        QTest::newRow("override turns nothing around")
            << QStringLiteral("标题") + rlo + QStringLiteral("olleh") << Lines::one << QStringLiteral("标题olleh");
        // U+202A to U+202E and U+2066 to U+2069 are removed even where several lines are allowed.
        QTest::newRow("every embedding, override and isolate")
            << QString(QChar(0x202A)) + QChar(0x202B) + QChar(0x202C) + QChar(0x202D) + QStringLiteral("x")
                   + QChar(0x2066) + QChar(0x2067) + QChar(0x2068) + QChar(0x2069)
            << Lines::several << QStringLiteral("x");
        // A right-to-left mark first turns the whole line around; the others only hide in it.
        QTest::newRow("implicit direction marks go")
            << QString(QChar(0x200F)) + QStringLiteral("hello!") + QChar(0x061C) + QChar(0x200E) << Lines::one
            << QStringLiteral("hello!");
        QTest::newRow("byte order mark and other hidden format characters go")
            << QString(QChar(0xFEFF)) + QStringLiteral("a") + QChar(0x2060) + QChar(0x206F) + QChar(0xFFF9)
                   + QStringLiteral("b")
            << Lines::several << QStringLiteral("ab");
        // Joiners are part of ordinary text: emoji and scripts are built with them.
        QTest::newRow("joiners stay") << QStringLiteral("a") + QChar(0x200C) + QChar(0x200D) + QStringLiteral("b")
                                      << Lines::one
                                      << QStringLiteral("a") + QChar(0x200C) + QChar(0x200D) + QStringLiteral("b");
        // Removing a NUL must not end the string there, as it would in a C string.
        QTest::newRow("text after a NUL stays")
            << QStringLiteral("前") + nul + QStringLiteral("后") << Lines::one << QStringLiteral("前后");
        QTest::newRow("emoji stays") << QStringLiteral("好👍") << Lines::one << QStringLiteral("好👍");
        // What a translation server may slip into an answer, each invisible where it stands.
        QTest::newRow("zero width space, soft hyphen, vowel separator, object replacement")
            << QStringLiteral("你") + QChar(0x200B) + QStringLiteral("好") + QChar(0x00AD) + QChar(0x180E)
                   + QChar(0xFFFC) + QStringLiteral("吗")
            << Lines::one << QStringLiteral("你好吗");
        // Tag characters outside a flag sequence go, the cancel tag with them.
        QTest::newRow("tag characters go")
            << QStringLiteral("会议") + QString::fromUcs4(U"\U000E0001\U000E0068\U000E0069\U000E007F") << Lines::one
            << QStringLiteral("会议");
        QTest::newRow("noncharacters go") << QStringLiteral("a") + QChar(0xFDD0) + QChar(0xFFFE) + QChar(0xFFFF)
                                                 + QString::fromUcs4(U"\U0001FFFE\U0010FFFF") + QStringLiteral("b")
                                          << Lines::one << QStringLiteral("ab");
        // Each unpaired high or low surrogate is replaced one for one rather than dropped.
        QTest::newRow("half a surrogate pair becomes a replacement character")
            << QStringLiteral("好") + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00) << Lines::one
            << QStringLiteral("好\uFFFDx\uFFFD");
        // The flag of England is a black flag, tags and a cancel tag; the family a joined sequence.
        QTest::newRow("emoji sequences stay")
            << QString::fromUcs4(
                   U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F 👨\u200D👩\u200D👧")
            << Lines::one
            << QString::fromUcs4(
                   U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F 👨\u200D👩\u200D👧");
        // Without the closing U+E007F the tags form no flag, so only the black flag is kept.
        QTest::newRow("tags after a black flag without their cancel tag go")
            << QString::fromUcs4(U"\U0001F3F4\U000E0067\U000E0062") << Lines::one << QString::fromUcs4(U"\U0001F3F4");
        QTest::newRow("accents, CJK extension B and variation selectors stay")
            << QString::fromUcs4(U"café 𠀀 ☺\uFE0F") << Lines::one << QString::fromUcs4(U"café 𠀀 ☺\uFE0F");
    }

    void clean()
    {
        QFETCH(QString, text);
        QFETCH(Lines, lines);
        QFETCH(QString, cleaned);
        // The three checks together make clean idempotent, and make needsCleaning exactly predict
        // whether clean changes anything.
        QCOMPARE(OutsideText::clean(text, lines), cleaned);
        QCOMPARE(OutsideText::needsCleaning(text, lines), cleaned != text);
        QVERIFY(!OutsideText::needsCleaning(cleaned, lines));
    }
};

QTEST_APPLESS_MAIN(TestOutsideText)
#include "tst_OutsideText.moc"
