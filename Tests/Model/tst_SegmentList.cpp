#include "Model/SegmentList.h"

#include <QtTest>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Lines that take every path of the compact form: Latin-1 and wider English, absent and empty
// optional texts, shared and distinct speakers, each channel and none, an end of zero.
QList<Segment> edgeLines()
{
    QList<Segment> lines;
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
        copy.append(extra);
        QCOMPARE(list.size(), lines.size());
        QCOMPARE(list.toList(), lines);
        QCOMPARE(copy.last(), extra);
        QVERIFY(!(copy == list));

        QList<Segment> changed = lines;
        changed[1].chinese.reset();
        QVERIFY(!(SegmentList(changed) == list));
        QVERIFY(SegmentList().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSegmentList)
#include "tst_SegmentList.moc"
