/*
 * Tests a reconciler that looks for Chinese speech in a recording's lines. A fake transcription
 * callback returns scripted tokens for a zh-CN pass and for a source-locale pass, and records each
 * locale it is asked for. run() sends segments and samples through reconcile() and waits for the
 * result. The tests check three things: which lines are relabelled "zh", which unplaced tokens
 * become new lines and where they go, and the Outcome counts, whose first field is the relabelled
 * count and whose second is the added count.
 */
#include "Platform/Speech/SpeechError.h"
#include "Speech/LanguageReconciler.h"
#include "Support/SettingsText.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Token = LanguageReconciler::Token;
using Tokens = std::vector<Token>;

namespace {

// Transcripts per locale; a locale without one fails like a missing model.
struct FakeTranscripts {
    // Tokens for the zh-CN pass; nullopt makes that pass throw modelUnavailable.
    std::optional<Tokens> chinese;
    // Tokens for every other locale, i.e. the source-locale pass; nullopt makes it throw too.
    std::optional<Tokens> source;
    // Each locale the callback was called with, in call order, so tests can check which passes
    // ran.
    QStringList asked;
};

// The shared_ptr is captured by value, so the recorded calls outlive the reconciler and the test
// can read them after run() returns.
LanguageReconciler::Transcription transcription(std::shared_ptr<FakeTranscripts> fake)
{
    // The samples are ignored: only the locale chooses which scripted transcript comes back.
    return [fake](const std::vector<float> &, const QString &locale) {
        fake->asked.append(locale);
        // Only the exact string "zh-CN" picks the Chinese transcript; any other locale, zh_TW
        // included, gets the source one.
        const std::optional<Tokens> &tokens = locale == QLatin1String("zh-CN") ? fake->chinese : fake->source;
        if (!tokens)
            throw SpeechError(SpeechError::Kind::modelUnavailable, QStringLiteral("没有模型"));
        return *tokens;
    };
}

// Builds a line with fixed English and Chinese text. The end and origin stay unset unless given,
// which the window tests rely on for lines without an end.
Segment line(double time, std::optional<double> end = {}, std::optional<AudioChannel> origin = {},
             const QString &text = QStringLiteral("some words"))
{
    Segment segment;
    segment.english = text;
    segment.chinese = QStringLiteral("一些词");
    segment.time = time;
    segment.end = end;
    segment.origin = origin;
    return segment;
}

Token token(const QString &text, double start, double end, double confidence = 0.9)
{
    return {text, start, end, confidence};
}

// One sample past one second at 16 kHz; a data row shows that exactly 16000 samples makes
// reconcile return early.
const std::vector<float> enoughSamples(16001, 0.0f);
const QString sentence = QStringLiteral("今天天气很好我们去公园");

struct Run {
    QList<Segment> segments;
    LanguageReconciler::Outcome outcome;
};

// Each call builds a fresh reconciler and waits synchronously on the result. The defaults describe
// a single-channel mic recording in en-US.
Run run(const std::shared_ptr<FakeTranscripts> &fake, QList<Segment> segments, bool singleChannel = true,
        AudioChannel channel = AudioChannel::mic, const QString &locale = QStringLiteral("en-US"),
        const std::vector<float> &samples = enoughSamples)
{
    LanguageReconciler reconciler(transcription(fake));
    const LanguageReconciler::Reconciled result =
        reconciler.reconcile(std::move(segments), samples, channel, singleChannel, locale).result();
    return {result.segments, result.outcome};
}

// Each segment's language, with "-" for a segment left without one.
QStringList languages(const QList<Segment> &segments)
{
    QStringList result;
    for (const Segment &segment : segments)
        result.append(segment.language.value_or(QStringLiteral("-")));
    return result;
}

QList<double> times(const QList<Segment> &segments)
{
    QList<double> result;
    for (const Segment &segment : segments)
        result.append(segment.time);
    return result;
}

} // namespace

class TestLanguageReconciler : public QObject {
    Q_OBJECT

private slots:
    // Every row must leave the segments untouched with a zero Outcome: a Chinese source locale
    // with either separator, exactly one second of audio, a failing Chinese pass, or a Chinese
    // transcript with only Latin letters and digits.
    void earlyExitsChangeNothing_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("sampleCount");
        QTest::addColumn<bool>("chineseFails");
        QTest::addColumn<bool>("latinOnly");
        QTest::newRow("Chinese source locale") << QStringLiteral("zh-CN") << 16001 << false << false;
        QTest::newRow("Chinese source locale, underscore") << QStringLiteral("zh_TW") << 16001 << false << false;
        QTest::newRow("exactly one second") << QStringLiteral("en-US") << 16000 << false << false;
        QTest::newRow("Chinese transcription fails") << QStringLiteral("en-US") << 16001 << true << false;
        QTest::newRow("Chinese transcript without ideographs") << QStringLiteral("en-US") << 16001 << false << true;
    }

    void earlyExitsChangeNothing()
    {
        QFETCH(QString, locale);
        QFETCH(int, sampleCount);
        QFETCH(bool, chineseFails);
        QFETCH(bool, latinOnly);
        auto fake = std::make_shared<FakeTranscripts>();
        // A failing row leaves chinese as nullopt so the fake throws; the other rows script one
        // Latin token or two full sentences, the first overlapping the line.
        if (!chineseFails)
            fake->chinese = latinOnly ? Tokens{token(QStringLiteral("ok 42"), 1.0, 2.0)}
                                      : Tokens{token(sentence, 1.0, 3.0), token(sentence, 10.0, 12.0)};
        // An empty but present source transcript, so in these rows only the zh-CN pass can fail.
        fake->source = Tokens{};
        const QList<Segment> before = {line(1.0, 3.0)};
        const Run result = run(fake, before, true, AudioChannel::mic, locale, std::vector<float>(sampleCount, 0.0f));
        QCOMPARE(result.outcome, LanguageReconciler::Outcome{});
        QCOMPARE(result.segments, before);
    }

    void oneSampleMoreThanASecondIsReconciled()
    {
        auto fake = std::make_shared<FakeTranscripts>();
        // The 0.3 source confidence is far below the Chinese 0.9, so the single line flips to
        // Chinese.
        fake->chinese = Tokens{token(sentence, 1.0, 3.0)};
        fake->source = Tokens{token(QStringLiteral("the"), 1.0, 3.0, 0.3)};
        const Run result = run(fake, {line(1.0, 3.0)});
        QCOMPARE(result.outcome, (LanguageReconciler::Outcome{1, 0}));
        // The Chinese pass is asked first, then the run's source locale.
        QCOMPARE(fake->asked, (QStringList{QStringLiteral("zh-CN"), QStringLiteral("en-US")}));
    }

    // Runs through the shared instance rather than a fake; the test expects it to report nothing
    // and return the lines unchanged.
    void sharedInstanceWithoutModelChangesNothing()
    {
        const QList<Segment> before = {line(1.0, 3.0)};
        const LanguageReconciler::Reconciled result =
            LanguageReconciler::shared()
                .reconcile(before, enoughSamples, AudioChannel::mic, true, settingsText(u"en-US"))
                .result();
        QCOMPARE(result.outcome, LanguageReconciler::Outcome{});
        QCOMPARE(result.segments, before);
    }

    void relabelledLineKeepsItsPlace()
    {
        auto fake = std::make_shared<FakeTranscripts>();
        // The leading full-width comma and the space inside the first token are expected to vanish
        // from the relabelled text.
        fake->chinese = Tokens{token(QStringLiteral("，今天 天气"), 5.0, 6.0), token(QStringLiteral("很好"), 6.0, 7.0)};
        fake->source = std::nullopt; // fails: every window is judged without it
        Segment spoken = line(5.0, 7.0, AudioChannel::system);
        spoken.speaker = QStringLiteral("说话人 1");
        // A two-channel run on the system channel. The line at 20 s overlaps no Chinese token, so
        // it is judged English and keeps its translation.
        const Run result = run(fake, {spoken, line(20.0, 22.0, AudioChannel::system)}, false, AudioChannel::system);
        QCOMPARE(result.outcome, (LanguageReconciler::Outcome{1, 0}));
        const Segment &relabelled = result.segments[0];
        // Relabelling edits the line where it stands: id, times, origin and speaker survive, the
        // text is replaced and the translation cleared.
        QCOMPARE(relabelled.id, spoken.id);
        QCOMPARE(relabelled.english, QStringLiteral("今天天气很好"));
        QCOMPARE(relabelled.chinese, std::nullopt);
        QCOMPARE(relabelled.language, QStringLiteral("zh"));
        QCOMPARE(relabelled.time, 5.0);
        QCOMPARE(relabelled.end, 7.0);
        QCOMPARE(relabelled.origin, AudioChannel::system);
        QCOMPARE(relabelled.speaker, QStringLiteral("说话人 1"));
        QCOMPARE(result.segments[1].language, QStringLiteral("en"));
        QCOMPARE(result.segments[1].chinese, QStringLiteral("一些词"));
    }

    // One line per row; the numbers decide whether it was spoken in Chinese.
    void windowVerdict_data()
    {
        QTest::addColumn<double>("chineseConfidence");
        QTest::addColumn<double>("sourceConfidence");
        QTest::addColumn<double>("tokenEnd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::newRow("confident, full coverage") << 0.9 << 0.0 << 3.0 << sentence << "zh";
        // 0.69 fails while the rows below pass at 0.7, so a Chinese confidence of 0.7 is accepted.
        QTest::newRow("below the Chinese confidence") << 0.69 << 0.0 << 3.0 << sentence << "en";
        // A lead of 0.1 over the source confidence is too little and a lead of 0.2 is enough.
        QTest::newRow("source too close: 0.6 against 0.7") << 0.7 << 0.6 << 3.0 << sentence << "en";
        QTest::newRow("lead just enough: 0.5 against 0.7") << 0.7 << 0.5 << 3.0 << sentence << "zh";
        // Coverage is token time over the 1–3 s window: ending at 2.0 covers 0.5 and fails, ending
        // at 2.2 covers 0.6 and passes.
        QTest::newRow("coverage 0.5") << 0.9 << 0.0 << 2.0 << sentence << "en";
        QTest::newRow("coverage 0.6") << 0.9 << 0.0 << 2.2 << sentence << "zh";
        QTest::newRow("mostly Latin") << 0.9 << 0.0 << 3.0 << QStringLiteral("你好 hello there") << "en";
        // Japanese text stays "en" even though it contains ideographs.
        QTest::newRow("Japanese") << 0.9 << 0.0 << 3.0 << QStringLiteral("私は日本語を話します") << "en";
        // A NaN confidence must not pass the threshold.
        QTest::newRow("confidence not a number") << std::nan("") << 0.0 << 3.0 << sentence << "en";
    }

    void windowVerdict()
    {
        QFETCH(double, chineseConfidence);
        QFETCH(double, sourceConfidence);
        QFETCH(double, tokenEnd);
        QFETCH(QString, text);
        QFETCH(QString, language);
        auto fake = std::make_shared<FakeTranscripts>();
        // One Chinese token from 1.0 to tokenEnd, set against the window 1–3 of the only line.
        fake->chinese = Tokens{token(text, 1.0, tokenEnd, chineseConfidence)};
        fake->source = Tokens{token(QStringLiteral("hello"), 1.0, 3.0, sourceConfidence)};
        const Run result = run(fake, {line(1.0, 3.0)});
        QCOMPARE(result.segments.size(), 1);
        QCOMPARE(result.segments[0].language, language);
        QCOMPARE(result.outcome.relabelled, language == QLatin1String("zh") ? 1 : 0);
    }

    // Windows: up to the next line of the channel, 4 s for the last line, at least 0.2 s.
    void windowsOfLinesWithoutEnd()
    {
        auto fake = std::make_shared<FakeTranscripts>();
        fake->chinese = Tokens{
            token(sentence, 10.0, 11.2),  // 0.6 of 10–12, 0.3 of 10–14
            token(sentence, 20.0, 20.15), // 0.75 of 20–20.2
            token(sentence, 30.0, 32.4),  // 0.6 of 30–34
        };
        fake->source = Tokens{};
        // Traced for mic: the 10 s line ends at the next mic line at 12, the 12 s line reaches the
        // 20 s line, 20–20.05 is widened to 20–20.2, and the last line at 30 gets 30–34.
        const QList<Segment> lines = {line(10.0), line(12.0, 13.0, AudioChannel::system), line(12.0), line(20.0, 20.05),
                                      line(30.0)};
        // Two-channel conversation: the system line belongs to neither window nor gets a language.
        QList<Segment> mine = lines;
        // Indices 0, 2, 3 and 4 become mic lines; index 1 stays on the system channel.
        for (qsizetype i : {0, 2, 3, 4})
            mine[i].origin = AudioChannel::mic;
        const Run result = run(fake, mine, false, AudioChannel::mic);
        // The 12–20 window holds no token, so that line is judged English.
        QCOMPARE(languages(result.segments), (QStringList{"zh", "-", "en", "zh", "zh"}));
        QCOMPARE(result.outcome, (LanguageReconciler::Outcome{3, 0}));
    }

    // A token that ends exactly where a window starts is not part of that window: it becomes an
    // added line with its own start and end.
    void tokenTouchingAWindowIsAnOrphan()
    {
        auto fake = std::make_shared<FakeTranscripts>();
        fake->chinese = Tokens{token(sentence, 3.0, 5.0)};
        fake->source = Tokens{};
        const Run result = run(fake, {line(5.0, 8.0)});
        QCOMPARE(result.outcome, (LanguageReconciler::Outcome{0, 1}));
        // The added line at 3 s is placed before the original line at 5 s.
        QCOMPARE(languages(result.segments), (QStringList{"zh", "en"}));
        QCOMPARE(result.segments[0].english, sentence);
        QCOMPARE(result.segments[0].time, 3.0);
        QCOMPARE(result.segments[0].end, 5.0);

        // Nor does it weigh on the window's confidence: counted, it would pull 0.75 down to 0.57.
        fake->chinese =
            Tokens{token(QStringLiteral("今天"), 3.0, 5.0, 0.3), token(QStringLiteral("我们去公园"), 5.0, 8.0, 0.75)};
        // The 0.57 quoted above is the duration-weighted mean (0.3×2 + 0.75×3)/5. With the
        // touching token left out, only 0.75 counts and the line is relabelled.
        const Run touching = run(fake, {line(5.0, 8.0)});
        QCOMPARE(touching.outcome, (LanguageReconciler::Outcome{1, 0}));
    }

    // Orphan tokens (no lines at all) and the groups they make.
    void orphanGroups_data()
    {
        QTest::addColumn<QList<Token>>("tokens");
        QTest::addColumn<QStringList>("added");
        const Token a = token(QStringLiteral("今天"), 1.0, 2.0);
        // A 0.5 s gap joins two tokens into one line; a 1.2 s gap starts a new one.
        QTest::newRow("0.5 s apart: one group")
            << QList<Token>{a, token(QStringLiteral("天气"), 2.5, 3.0)} << QStringList{"今天天气"};
        QTest::newRow("1.2 s apart: two groups")
            << QList<Token>{a, token(QStringLiteral("天气"), 3.2, 4.0)} << QStringList{"今天", "天气"};
        // The Latin token ends the group and is not part of either line.
        QTest::newRow("Latin token splits")
            << QList<Token>{a, token(QStringLiteral("OK"), 2.0, 2.2), token(QStringLiteral("天气"), 2.3, 3.0)}
            << QStringList{"今天", "天气"};
        // The comma is trimmed of its spaces and joins the text on both sides.
        QTest::newRow("full-width comma continues")
            << QList<Token>{a, token(QStringLiteral(" ， "), 2.0, 2.2), token(QStringLiteral("天气"), 2.3, 3.0)}
            << QStringList{"今天，天气"};
        // A comma ahead of any ideograph is dropped, and the group still starts at 1.0.
        QTest::newRow("comma never starts a group")
            << QList<Token>{token(QStringLiteral("，"), 0.5, 0.9), a} << QStringList{"今天"};
        // A group of one ideograph is too short to become a line.
        QTest::newRow("one character is dropped")
            << QList<Token>{token(QStringLiteral("好"), 1.0, 2.0)} << QStringList{};
        // Orphan tokens need a confidence of at least 0.8; 0.79 is dropped.
        QTest::newRow("confidence exactly 0.8 is accepted")
            << QList<Token>{token(QStringLiteral("今天"), 1.0, 2.0, 0.8)} << QStringList{"今天"};
        QTest::newRow("confidence 0.79 is dropped")
            << QList<Token>{token(QStringLiteral("今天"), 1.0, 2.0, 0.79)} << QStringList{};
    }

    void orphanGroups()
    {
        QFETCH(QList<Token>, tokens);
        QFETCH(QStringList, added);
        auto fake = std::make_shared<FakeTranscripts>();
        // Converts the row's QList into the std::vector the fake returns.
        fake->chinese = Tokens(tokens.begin(), tokens.end());
        fake->source = Tokens{};
        // With no lines at all, every token is an orphan.
        const Run result = run(fake, {});
        QStringList texts;
        for (const Segment &segment : result.segments)
            texts.append(segment.english);
        QCOMPARE(texts, added);
        QCOMPARE(result.outcome.added, added.size());
        if (added.size() == 1 && added[0] == QLatin1String("今天"))
            QCOMPARE(result.segments[0].time, 1.0); // the dropped comma does not move the start
    }

    // The mic lines end at 11 and 21, so no window holds a token and all three become added lines.
    void addedLinesGoInTimeOrderAmongTheChannel()
    {
        auto fake = std::make_shared<FakeTranscripts>();
        fake->chinese = Tokens{token(QStringLiteral("第一"), 12.0, 13.0), token(QStringLiteral("第二"), 16.0, 17.0),
                               token(QStringLiteral("最后"), 40.0, 41.0)};
        fake->source = Tokens{};
        // Channel mic lines at 10 and 20 (and 30 of the other channel between them in the array).
        const QList<Segment> lines = {line(10.0, 11.0, AudioChannel::mic), line(30.0, 31.0, AudioChannel::system),
                                      line(20.0, 21.0, AudioChannel::mic)};
        const Run result = run(fake, lines, false, AudioChannel::mic);
        QCOMPARE(result.outcome, (LanguageReconciler::Outcome{0, 3}));
        // Added lines are placed just before the first later line of their channel (12 and 16
        // before 20, after the system line at 30), or appended at the end when none is later (40).
        QCOMPARE(times(result.segments), (QList<double>{10.0, 30.0, 12.0, 16.0, 20.0, 40.0}));
        // Added lines carry the run's channel but no speaker and no translation.
        QCOMPARE(result.segments[2].origin, AudioChannel::mic);
        QCOMPARE(result.segments[2].speaker, std::nullopt);
        QCOMPARE(result.segments[2].chinese, std::nullopt);
        QCOMPARE(result.segments[1].language, std::nullopt); // the other channel keeps its own
        // Each added line gets its own id.
        QVERIFY(result.segments[2].id != result.segments[3].id);
    }

    // The run is on the system channel but the only line is on mic, so the added lines are
    // appended after it.
    void channelWithoutLinesAppendsAtTheEnd()
    {
        auto fake = std::make_shared<FakeTranscripts>();
        fake->chinese = Tokens{token(QStringLiteral("第一"), 2.0, 3.0), token(QStringLiteral("第二"), 8.0, 9.0)};
        fake->source = Tokens{};
        const Run twoChannels = run(fake, {line(5.0, 6.0, AudioChannel::mic)}, false, AudioChannel::system);
        QCOMPARE(times(twoChannels.segments), (QList<double>{5.0, 2.0, 8.0}));
        QCOMPARE(twoChannels.segments[1].origin, AudioChannel::system);

        const Run singleChannel = run(fake, {});
        QCOMPARE(times(singleChannel.segments), (QList<double>{2.0, 8.0}));
        // In a single-channel run the added lines carry no origin.
        QCOMPARE(singleChannel.segments[0].origin, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestLanguageReconciler)
#include "tst_LanguageReconciler.moc"
