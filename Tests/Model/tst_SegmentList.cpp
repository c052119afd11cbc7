/*
 * Tests SegmentList against the QList it was built from. The checks cover element access,
 * iteration, conversion back to a QList, appending with a squeeze, copying, equality, per-line
 * views and lookup by id. edgeLines supplies one fixture whose lines differ in text width, in
 * absent versus empty optionals, in speaker and channel, and in end values, including zero and a
 * negative one. Each test therefore exercises the list on every kind of line.
 */
#include "Model/SegmentList.h"

#include <QtTest>

#include <functional>
#include <vector>

namespace {

// Converts UTF-8 literals so non-ASCII text reaches QString intact.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Lines that take every path of the compact form: Latin-1 and wider English, absent and empty
// optional texts, shared and distinct speakers, each channel and none, an end of zero.
QList<Segment> edgeLines()
{
    QList<Segment> lines;
    // Sets the time to the line's index times 1.5 (0, 1.5, 3 and so on), so every line's time
    // differs. It returns a reference into the list, so each caller finishes with it before the
    // next add, because appending may move the list's storage.
    const auto add = [&lines](const char *english, std::optional<QString> chinese) -> Segment & {
        Segment segment;
        segment.english = text(english);
        segment.chinese = std::move(chinese);
        segment.time = double(lines.size()) * 1.5;
        lines.append(segment);
        return lines.last();
    };
    Segment &plain = add("Let's talk about the budget.", text("我们谈谈预算。"));
    plain.end = 1.25;
    plain.origin = AudioChannel::mic;
    plain.speaker = text("说话人 1");
    Segment &latin1 = add("Zürich, Straße, µ-law, ÿ", QString());
    latin1.origin = AudioChannel::system;
    latin1.speaker = QString();
    Segment &chinese = add("我们开会吧", std::nullopt);
    chinese.language = text("zh");
    chinese.speaker = text("说话人 1");
    Segment &wide = add("Launch 🚀 — go İstanbul", text("发射 🚀 — 出发"));
    wide.end = 0.0;
    wide.language = text("en");
    wide.speaker = text("说话人 2");
    Segment &empty = add("", std::nullopt);
    empty.language = QString();
    // A negative end is kept as given.
    add("tab\there", text("好")).end = -0.5;
    return lines;
}

} // namespace

class TestSegmentList : public QObject {
    Q_OBJECT

private slots:
    void readsBackEveryLineAsGiven()
    {
        const QList<Segment> lines = edgeLines();
        // Built through the implicit conversion from QList.
        const SegmentList list = lines;
        QCOMPARE(list.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(list.at(i), lines.at(i));
        QCOMPARE(list.toList(), lines);
        QCOMPARE(list.first(), lines.first());
        QCOMPARE(list.last(), lines.last());
        qsizetype index = 0;
        for (const Segment &segment : list)
            QCOMPARE(segment, lines.at(index++));
        QCOMPARE(index, lines.size());

        // Built line by line, after a squeeze too, it is the same list.
        SegmentList appended;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            appended.append(lines.at(i));
            // Squeezing after the third line forces the later appends to grow the list again, and
            // the result must still equal the list built in one go.
            if (i == 2)
                appended.squeeze();
        }
        QCOMPARE(appended, list);
        QCOMPARE(appended.toList(), lines);
    }

    void copiesAreIndependent()
    {
        const QList<Segment> lines = edgeLines();
        const SegmentList list = lines;
        SegmentList copy = list;
        QCOMPARE(copy, list);
        Segment extra = lines.first();
        extra.speaker = text("说话人 3");
        // Appending to the copy must leave the original's size and lines untouched.
        copy.append(extra);
        QCOMPARE(list.size(), lines.size());
        QCOMPARE(list.toList(), lines);
        QCOMPARE(copy.last(), extra);
        QVERIFY(!(copy == list));

        QList<Segment> changed = lines;
        // Line one holds an empty Chinese text; making it absent must still make the lists differ,
        // so absent and empty are told apart.
        changed[1].chinese.reset();
        QVERIFY(!(SegmentList(changed) == list));
        QVERIFY(SegmentList().isEmpty());
    }

    // Built apart, the same lines make equal lists; a change to any member of any line makes them
    // differ.
    void comparesEveryMemberOfEveryLine()
    {
        const QList<Segment> lines = edgeLines();
        QVERIFY(SegmentList(lines) == SegmentList(lines));
        // Each change alters one member. The toggles flip between absent and a present empty
        // value, and the em dash and the CJK character push a text past Latin-1.
        const std::vector<std::function<void(Segment &)>> changes{
            [](Segment &s) { s.id = QUuid::createUuid(); },
            [](Segment &s) { s.english += QLatin1Char('x'); },
            [](Segment &s) { s.english += QChar(0x2014); },
            [](Segment &s) { s.chinese = s.chinese ? std::nullopt : std::optional<QString>(QString()); },
            [](Segment &s) { s.chinese = s.chinese.value_or(QString()) + QChar(0x4E86); },
            [](Segment &s) { s.time += 0.5; },
            [](Segment &s) { s.end = s.end ? std::nullopt : std::optional<double>(0.0); },
            [](Segment &s) { s.end = s.end.value_or(0.0) + 1.0; },
            [](Segment &s) { s.origin = s.origin == AudioChannel::mic ? AudioChannel::system : AudioChannel::mic; },
            [](Segment &s) { s.origin.reset(); },
            [](Segment &s) { s.speaker = s.speaker ? std::nullopt : std::optional<QString>(QString()); },
            [](Segment &s) { s.language = s.language == text("zh") ? text("en") : text("zh"); },
        };
        for (qsizetype line = 0; line < lines.size(); ++line) {
            for (size_t change = 0; change < changes.size(); ++change) {
                QList<Segment> changed = lines;
                changes[change](changed[line]);
                // For example, resetting the channel of a line that has none leaves it unchanged;
                // such pairs are skipped rather than failed.
                if (changed == lines)
                    continue; // a change that changes nothing on this line
                if (SegmentList(changed) == SegmentList(lines))
                    QFAIL(qPrintable(QStringLiteral("change %1 of line %2 unseen").arg(change).arg(line)));
            }
        }
    }

    void readsTextsInPlace()
    {
        const QList<Segment> lines = edgeLines();
        const SegmentList list = lines;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // English is read by appending into a caller's string, while Chinese and language come
            // as optional string views, absent exactly where the line's value is absent.
            const SegmentList::LineView view = list.view(i);
            QString english;
            view.appendEnglish(english);
            QCOMPARE(english, lines[i].english);
            QCOMPARE(view.chinese.has_value(), lines[i].chinese.has_value());
            QCOMPARE(view.chinese.value_or(QStringView()).toString(), lines[i].chinese.value_or(QString()));
            QCOMPARE(view.language.has_value(), lines[i].language.has_value());
            QCOMPARE(view.language.value_or(QStringView()).toString(), lines[i].language.value_or(QString()));
            QCOMPARE(view.time, lines[i].time);
            QCOMPARE(view.end, lines[i].end);
            QCOMPARE(list.indexOf(lines[i].id), i);
        }
        // An id not in the list gives -1.
        QCOMPARE(list.indexOf(QUuid::createUuid()), -1);
    }
};

QTEST_GUILESS_MAIN(TestSegmentList)
#include "tst_SegmentList.moc"
