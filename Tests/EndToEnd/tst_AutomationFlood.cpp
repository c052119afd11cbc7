// Floods of automation commands for 10 s against the development build: the commands coalesce
// (a few log lines, not one per signal), the application answers the next command, and it ends
// cleanly. Prints the figures: signals, answer time, memory before and after.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"

#include <QElapsedTimer>
#include <QtTest>

#include <optional>

using namespace ConversationChecks;

namespace {

constexpr double kFloodSeconds = 10.0;
// Signals a second: as many as the application takes in while it goes on answering.
constexpr qint64 kFloodRate = 30000;

int countSince(EndToEndApp &app, const QString &pattern, int from)
{
    const QRegularExpression expression(pattern);
    int count = 0;
    const QStringList messages = app.messages();
    for (int i = from; i < messages.size(); ++i)
        count += expression.match(messages.at(i)).hasMatch() ? 1 : 0;
    return count;
}

// How long the application takes to answer a command posted now, in ms; -1 when it does not.
qint64 answerTime(EndToEndApp &app)
{
    const int from = app.messages().size();
    QElapsedTimer clock;
    clock.start();
    if (!app.post(QStringLiteral("open"), {{"tab", "flood-probe"}}))
        return -1;
    return app.waitForLog(QStringLiteral("^自动化: open flood-probe$"), 100000, from).hasMatch() ? clock.elapsed() : -1;
}

// Ends the application and checks that nothing went wrong on the way out.
void quitCleanly(EndToEndApp &app)
{
    QVERIFY(app.quit());
    const QStringList messages = app.messages();
    const QStringList invalid = messages.filter(QStringLiteral("QRegularExpression"));
    QVERIFY2(invalid.isEmpty(), qPrintable(invalid.join(QLatin1Char('\n'))));
    QVERIFY(messages.filter(QStringLiteral("结束会话超时")).isEmpty());
}

// What a flood cost, printed as one line.
struct Figures {
    QString flood;
    qint64 sent = 0;
    QString outcome; // what it did, such as "3 files played"
    int lines = 0;
    qint64 answer = 0;
    double before = 0.0;
    double after = 0.0;
};

void print(const Figures &figures)
{
    qInfo().noquote() << QStringLiteral("%1 flood: %2 signals in %3 s, %4, %5 log lines, answer %6 ms after, "
                                        "memory %7 → %8 MB")
                             .arg(figures.flood)
                             .arg(figures.sent)
                             .arg(kFloodSeconds)
                             .arg(figures.outcome)
                             .arg(figures.lines)
                             .arg(figures.answer)
                             .arg(figures.before, 0, 'f', 0)
                             .arg(figures.after, 0, 'f', 0);
}

// Writes three spoken sentences into the application's folder and starts a conversation without
// capture; the path of the speech, or nothing when either failed.
std::optional<QString> startWithSpeech(EndToEndApp &app)
{
    const auto fixture =
        SpeechFixture::make(SpeechFixture::meetingSentences().mid(0, 3), QStringLiteral("slt"), 1.5, 1.0);
    const QString wav = app.root() + QStringLiteral("/three.wav");
    if (!fixture || !writeSpeech(*fixture, wav)
        || !app.post(QStringLiteral("start"), {{"source", "mic"}, {"capture", "0"}})
        || !app.waitForLog(QStringLiteral("^capture=0：")).hasMatch())
        return std::nullopt;
    return wav;
}

} // namespace

class TestAutomationFlood : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void startStopFlood()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QVERIFY(app.waitForLog(QStringLiteral("^历史加载: ")).hasMatch());
        // One conversation first: the recogniser's model is read once and kept.
        const QMap<QString, QString> start{{"source", "mic"}, {"capture", "0"}};
        QVERIFY(app.post(QStringLiteral("start"), start));
        QVERIFY(app.waitForLog(QStringLiteral("^capture=0：")).hasMatch());
        QVERIFY(app.post(QStringLiteral("stop")));
        QVERIFY(app.waitForLog(QStringLiteral("^已结束|^结束会话")).hasMatch());
        QTest::qWait(3000);
        const double before = app.residentMB();
        const int from = app.messages().size();

        const qint64 sent =
            app.flood({{QStringLiteral("start"), start}, {QStringLiteral("stop"), {}}}, kFloodSeconds, kFloodRate);
        const qint64 answer = answerTime(app);
        QVERIFY2(answer >= 0, "no answer after the flood");
        QVERIFY(app.post(QStringLiteral("stop")));
        QTest::qWait(5000);
        const double after = app.residentMB();
        const int conversations = countSince(app, QStringLiteral("^开始会话 "), from);
        const int lines = int(app.messages().size()) - from;
        print({QStringLiteral("start/stop"), sent, QStringLiteral("%1 conversations").arg(conversations), lines, answer,
               before, after});
        // Coalesced: a few lines per conversation, not one per signal.
        QVERIFY2(lines < conversations * 20 + 100, qPrintable(QString::number(lines)));
        quitCleanly(app);
    }

    // Each open shows a saved conversation afresh: a flood of them opens a few a second, not one
    // per signal.
    void openFlood()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const std::optional<QString> wav = startWithSpeech(app);
        QVERIFY(wav);
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", *wav}, {"realtime", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成 \\(\\d+ 帧\\)$")).hasMatch());
        QVERIFY(app.post(QStringLiteral("stop")));
        QVERIFY(app.waitForLog(QStringLiteral("^结束会话$")).hasMatch());
        QTest::qWait(3000);
        const double before = app.residentMB();
        const int from = app.messages().size();

        const qint64 sent =
            app.flood({{QStringLiteral("open"), {{"tab", "readback"}}}, {QStringLiteral("open"), {{"tab", "review"}}}},
                      kFloodSeconds, kFloodRate);
        const qint64 answer = answerTime(app);
        QVERIFY2(answer >= 0, "no answer after the flood");
        QTest::qWait(2000);
        const double after = app.residentMB();
        const int opened = countSince(app, QStringLiteral("^自动化: open "), from);
        const int lines = int(app.messages().size()) - from;
        print({QStringLiteral("open"), sent, QStringLiteral("%1 opened").arg(opened), lines, answer, before, after});
        // A few openings a second, not one per signal.
        QVERIFY2(lines < 100, qPrintable(QString::number(lines)));

        // Each review opens the newest conversation afresh: paced as open is.
        QTest::qWait(2000);
        const double reviewBefore = app.residentMB();
        const int reviewFrom = app.messages().size();
        const qint64 reviews = app.flood({{QStringLiteral("review"), {}}}, kFloodSeconds, kFloodRate);
        const qint64 reviewAnswer = answerTime(app);
        QVERIFY2(reviewAnswer >= 0, "no answer after the flood");
        QTest::qWait(2000);
        const int reviewed = countSince(app, QStringLiteral("^自动化: review$"), reviewFrom);
        const int reviewLines = int(app.messages().size()) - reviewFrom;
        print({QStringLiteral("review"), reviews, QStringLiteral("%1 reviewed").arg(reviewed), reviewLines,
               reviewAnswer, reviewBefore, app.residentMB()});
        QVERIFY2(reviewLines < 100, qPrintable(QString::number(reviewLines)));
        quitCleanly(app);
    }

    // Commands without a guard of their own run at every signal; a flood of them writes its lines
    // for the first few and one line for the burst.
    void commandFloodsLogOncePerBurst()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QVERIFY(app.waitForLog(QStringLiteral("^历史加载: ")).hasMatch());
        const double before = app.residentMB();
        const int from = app.messages().size();
        const qint64 sent = app.flood({{QStringLiteral("pause"), {}},
                                       {QStringLiteral("resume"), {}},
                                       {QStringLiteral("onboarding"), {{"page", "0"}}},
                                       {QStringLiteral("feed"), {{"path", app.root() + QStringLiteral("/none.wav")}}}},
                                      kFloodSeconds, kFloodRate);
        const qint64 answer = answerTime(app);
        QVERIFY2(answer >= 0, "no answer after the flood");
        QTest::qWait(2000);
        const int lines = int(app.messages().size()) - from;
        print({QStringLiteral("pause/resume/onboarding/feed"), sent,
               QStringLiteral("%1 bursts told").arg(countSince(app, QStringLiteral("请求过于频繁"), from)), lines,
               answer, before, app.residentMB()});
        QVERIFY2(lines < 400, qPrintable(QString::number(lines)));
        // After the flood each command is logged again.
        const int after = app.messages().size();
        QVERIFY(app.post(QStringLiteral("pause")));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: pause$"), 10000, after).hasMatch());
        quitCleanly(app);
    }

    void feedFlood()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const std::optional<QString> wav = startWithSpeech(app);
        QVERIFY(wav);
        QTest::qWait(2000);
        const double before = app.residentMB();
        const int from = app.messages().size();

        const qint64 sent =
            app.flood({{QStringLiteral("feed"), {{"path", *wav}, {"realtime", "0"}}}}, kFloodSeconds, kFloodRate);
        const qint64 answer = answerTime(app);
        QVERIFY2(answer >= 0, "no answer after the flood");
        // The last file plays to its end and the recogniser catches up.
        QTRY_VERIFY_WITH_TIMEOUT(countSince(app, QStringLiteral("^自动化: feed 完成"), from)
                                     == countSince(app, QStringLiteral("^自动化: feed three.wav"), from),
                                 120000);
        QTest::qWait(5000);
        const double after = app.residentMB();
        const int feeds = countSince(app, QStringLiteral("^自动化: feed three.wav"), from);
        const int lines = int(app.messages().size()) - from;
        print(
            {QStringLiteral("feed"), sent, QStringLiteral("%1 files played").arg(feeds), lines, answer, before, after});
        QVERIFY2(lines < 100, qPrintable(QString::number(lines)));
        quitCleanly(app);
    }
};

QTEST_GUILESS_MAIN(TestAutomationFlood)
#include "tst_AutomationFlood.moc"
