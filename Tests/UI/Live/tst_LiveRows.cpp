// What the live list shows, by tables.

#include "UI/Live/LiveRows.h"

#include <QtTest>

// This declaration lets SegmentContent be a QTest column and be read with QFETCH.
Q_DECLARE_METATYPE(LiveRows::SegmentContent)

using namespace LiveRows;

namespace {

// Like the helper in the review tests, but origin and language can be set too; their defaults
// leave a line with no channel and no language.
Segment line(const QString &english, std::optional<QString> chinese, std::optional<AudioChannel> origin = {},
             std::optional<QString> language = {})
{
    Segment s;
    s.english = english;
    s.chinese = std::move(chinese);
    s.origin = origin;
    s.language = std::move(language);
    return s;
}

} // namespace

class TestLiveRows : public QObject {
    Q_OBJECT

private slots:
    // The lower edge of each step belongs to that step: 0.89 is small but 0.9 is medium, and 1.49
    // is xxLarge but 1.5 is xxxLarge.
    void fontSizeSteps_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("size");
        QTest::newRow("0.89") << 0.89 << int(DynamicTypeSize::small);
        QTest::newRow("0.9") << 0.9 << int(DynamicTypeSize::medium);
        QTest::newRow("1.0") << 1.0 << int(DynamicTypeSize::medium);
        QTest::newRow("1.05") << 1.05 << int(DynamicTypeSize::large);
        QTest::newRow("1.2") << 1.2 << int(DynamicTypeSize::xLarge);
        QTest::newRow("1.35") << 1.35 << int(DynamicTypeSize::xxLarge);
        QTest::newRow("1.49") << 1.49 << int(DynamicTypeSize::xxLarge);
        QTest::newRow("1.5") << 1.5 << int(DynamicTypeSize::xxxLarge);
    }
    void fontSizeSteps()
    {
        QFETCH(double, scale);
        QFETCH(int, size);
        QCOMPARE(int(fontSize(scale)), size);
        // The step scales go the other way: medium is exactly 1.0, and the ends sit below 1.0 and
        // above 1.4.
        QCOMPARE(textScale(DynamicTypeSize::medium), 1.0);
        QVERIFY(textScale(DynamicTypeSize::small) < 1.0 && textScale(DynamicTypeSize::xxxLarge) > 1.4);
    }

    // In each expected SegmentContent, the tag is empty when the line has no channel. The fourth
    // flag is set only for zh lines, and the fifth only when a non-zh line is still waiting for
    // its translation.
    void segmentRows_data()
    {
        QTest::addColumn<Segment>("segment");
        QTest::addColumn<SegmentContent>("expected");
        QTest::newRow("translated") << line(QStringLiteral("Hello."), QStringLiteral("你好。"))
                                    << SegmentContent{
                                           {}, QStringLiteral("Hello."), QStringLiteral("你好。"), false, false};
        QTest::newRow("pending") << line(QStringLiteral("Hello."), std::nullopt)
                                 << SegmentContent{{}, QStringLiteral("Hello."), std::nullopt, false, true};
        // The system channel maps to one tag and the microphone to the other; the pending flag
        // follows the translation alone.
        QTest::newRow("computer") << line(QStringLiteral("Hi"), QStringLiteral("嗨"), AudioChannel::system)
                                  << SegmentContent{QStringLiteral("电脑"), QStringLiteral("Hi"), QStringLiteral("嗨"),
                                                    false, false};
        QTest::newRow("microphone") << line(QStringLiteral("Hi"), std::nullopt, AudioChannel::mic)
                                    << SegmentContent{QStringLiteral("我"), QStringLiteral("Hi"), std::nullopt, false,
                                                      true};
        // Spoken in Chinese: its text alone, no translation and no dots, even with
        // one stored.
        QTest::newRow("zh with chinese") << line(QStringLiteral("大家好"), QStringLiteral("大家好"), {},
                                                 QStringLiteral("zh"))
                                         << SegmentContent{{}, QStringLiteral("大家好"), std::nullopt, true, false};
        // A zh line never waits, even with no translation stored.
        QTest::newRow("zh pending") << line(QStringLiteral("大家好"), std::nullopt, {}, QStringLiteral("zh"))
                                    << SegmentContent{{}, QStringLiteral("大家好"), std::nullopt, true, false};
        // "en" behaves the same as a line with no language.
        QTest::newRow("en") << line(QStringLiteral("Yes"), QStringLiteral("是"), {}, QStringLiteral("en"))
                            << SegmentContent{{}, QStringLiteral("Yes"), QStringLiteral("是"), false, false};
        // A failed translation is the text the controller stored.
        QTest::newRow("failed") << line(QStringLiteral("Yes"), QStringLiteral("（翻译失败）"))
                                << SegmentContent{
                                       {}, QStringLiteral("Yes"), QStringLiteral("（翻译失败）"), false, false};
    }
    void segmentRows()
    {
        QFETCH(Segment, segment);
        QFETCH(SegmentContent, expected);
        QCOMPARE(segmentContent(segment), expected);
    }

    void partialRows_data()
    {
        QTest::addColumn<ChannelTexts>("volatiles");
        QTest::addColumn<ChannelTexts>("drafts");
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("expected"); // "tag|text|draft", "-" for none
        // Both channels hold text; the map order does not decide the row order.
        const ChannelTexts both{{AudioChannel::system, QStringLiteral("from the video")},
                                {AudioChannel::mic, QStringLiteral("I think")}};
        // With both sources on, the microphone row comes first and each row carries its channel
        // tag.
        QTest::newRow("both, microphone first")
            << both << ChannelTexts{} << int(AudioSource::both)
            << QStringList{QStringLiteral("我|I think|-"), QStringLiteral("电脑|from the video|-")};
        // A single selected source drops the tags but still lists both channels' text.
        QTest::newRow("one source, no tags")
            << both << ChannelTexts{} << int(AudioSource::microphone)
            << QStringList{QStringLiteral("-|I think|-"), QStringLiteral("-|from the video|-")};
        // An empty volatile text gives no row, and it also drops that channel's draft.
        QTest::newRow("empty text gets no row")
            << ChannelTexts{{AudioChannel::mic, QString()}, {AudioChannel::system, QStringLiteral("so")}}
            << ChannelTexts{{AudioChannel::mic, QStringLiteral("我")}} << int(AudioSource::both)
            << QStringList{QStringLiteral("电脑|so|-")};
        // An empty draft stays present but empty, so the microphone row ends in an empty field
        // rather than "-".
        QTest::newRow("drafts, also empty ones")
            << both << ChannelTexts{{AudioChannel::mic, QString()}, {AudioChannel::system, QStringLiteral("来自视频")}}
            << int(AudioSource::system)
            << QStringList{QStringLiteral("-|I think|"), QStringLiteral("-|from the video|来自视频")};
        QTest::newRow("nothing") << ChannelTexts{} << ChannelTexts{} << int(AudioSource::both) << QStringList{};
    }
    void partialRows()
    {
        QFETCH(ChannelTexts, volatiles);
        QFETCH(ChannelTexts, drafts);
        QFETCH(int, source);
        QFETCH(QStringList, expected);
        QStringList got;
        // Each entry is written as tag, text and draft joined by "|", with "-" for a missing tag
        // or draft.
        for (const VolatileEntry &e : volatileEntries(volatiles, drafts, AudioSource(source)))
            got << e.tag.value_or(QStringLiteral("-")) + QLatin1Char('|') + e.text + QLatin1Char('|')
                       + e.draft.value_or(QStringLiteral("-"));
        QCOMPARE(got, expected);
    }

    void draftCaptions()
    {
        // An empty draft gives no caption, just as a missing one does; any other draft gets the "≈
        // " prefix.
        QCOMPARE(draftCaption(std::nullopt), std::nullopt);
        QCOMPARE(draftCaption(QString()), std::nullopt);
        QCOMPARE(draftCaption(QStringLiteral("我认为")), std::optional(QStringLiteral("≈ 我认为")));
    }

    void placeholderAndBottom()
    {
        // The placeholder shows only when there are no rows and no text.
        QVERIFY(showsPlaceholder(0, QString()));
        QVERIFY(!showsPlaceholder(0, QStringLiteral("so")));
        QVERIFY(!showsPlaceholder(1, QString()));
        // Shorter than the view counts as at the bottom; 44 below the visible end
        // does not.
        QVERIFY(atBottom(100, 0, 400));
        // The arguments are content height, offset and view height: 1000 − 400 = 600 is the end.
        // 557 is 43 short of it and still counts as the bottom; 556 is 44 short and does not.
        QVERIFY(atBottom(1000, 557, 400));
        QVERIFY(!atBottom(1000, 556, 400));
    }

    void pulsesOnTheAbsoluteClock()
    {
        // The pulse has a 1.4 s period. It peaks at 0.9 a quarter of the way in and bottoms at 0.4
        // three quarters in. QCOMPARE compares doubles fuzzily.
        QCOMPARE(pulseOpacity(1.4 * 0.25), 0.9);
        QCOMPARE(pulseOpacity(1.4 * 0.75), 0.4);
        // The dots have a 0.9 s period. Dot 2 lags 2 × 0.25 s, so it reaches dot 0's peak 0.5 s
        // later.
        QCOMPARE(thinkingDotOpacity(0.9 * 0.25, 0), 0.9);
        // Each dot a quarter second behind the one before it.
        QCOMPARE(thinkingDotOpacity(0.9 * 0.25 + 0.5, 2), 0.9);
    }
};

// Runs every private slot in order, with each table feeding its test.
QTEST_MAIN(TestLiveRows)
#include "tst_LiveRows.moc"
