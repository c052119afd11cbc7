// A person's walk from a finished conversation to the vocabulary book, on the real application's
// virtual display: the card opened with a click, the second line replayed into the private sound
// server's output (whose monitor is recorded), a word collected on the review tab, the book opened.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"
#include "Support/SinkMonitor.h"
#include "Support/WindowPixels.h"

#include <QImage>
#include <QJsonArray>
#include <QStandardPaths>
#include <QtTest>

using namespace ConversationChecks;
using namespace WindowPixels;

class TestReviewWalk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is needed: run scripts/setup");
        if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
            QSKIP("parec is needed: run scripts/setup");
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void replayTheSecondLineAndCollectAWord()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const QString id = app.windowNamed(QStringLiteral("闻澜"));
        QVERIFY2(!id.isEmpty(), "the main window is not on the display");

        // A conversation of three sentences fed to the microphone, then ended.
        int from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("start"), {{"source", "mic"}, {"capture", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^capture=0："), 30000, from).hasMatch());
        const auto fixture =
            SpeechFixture::make(SpeechFixture::meetingSentences().mid(0, 3), QStringLiteral("slt"), 1.0, 1.0);
        QVERIFY(fixture);
        const QString wav = app.root() + QStringLiteral("/speech.wav");
        QVERIFY(writeSpeech(*fixture, wav));
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", wav}, {"realtime", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成"), 60000, from).hasMatch());
        QTest::qWait(2500); // the recogniser catches up with the audio fed at full speed
        QVERIFY(app.post(QStringLiteral("stop")));
        QVERIFY(app.waitForLog(QStringLiteral("^结束会话$"), 30000, from).hasMatch());
        QJsonObject record = app.finishedConversation();
        QVERIFY2(lines(record).size() >= 2, "fewer than two lines were saved");
        // The replay buttons come with the archived audio.
        QTRY_VERIFY_WITH_TIMEOUT(
            // NOLINTNEXTLINE(bugprone-assignment-in-if-condition): each try reads the record again
            (record = app.savedConversations().value(0, {})).contains(QStringLiteral("audioFiles")), 60000);
        QTest::qWait(800);

        // The list shows the conversation as a card; a click opens it.
        const QImage home = app.snapshot(QStringLiteral("home"));
        QVERIFY(!home.isNull());
        const int card = firstRowWith(home, surface, 80, 200);
        QVERIFY2(card > 0, "no conversation card in the list");
        QVERIFY(app.click(id, QPoint(home.width() / 2, card + 15)));
        QTest::qWait(800);
        const QImage detail = app.snapshot(QStringLiteral("detail"));
        const int pillRow = firstRowWith(detail, accentSoft, 80, 20);
        QVERIFY2(pillRow > 0, "the detail's tabs are not drawn");
        const QRect pill = colourBox(detail, accentSoft, QRect(0, pillRow, detail.width(), 30));
        const QList<QRect> replays = replaySymbols(detail, pill.bottom() + 10);
        QVERIFY2(replays.size() >= 2, qPrintable(QStringLiteral("%1 replay buttons").arg(replays.size())));

        // The second line's replay sounds on the output, and nothing did before the click.
        SinkMonitor monitor(PulseTestServer::outputSink);
        QVERIFY(monitor.isRecording());
        QTest::qWait(600);
        QVERIFY(app.click(id, replays.at(1).center()));
        QTest::qWait(4000);
        const QList<double> levels = monitor.stop();
        QVERIFY2(levels.size() > 100, qPrintable(QString::number(levels.size())));
        const SinkMonitor::Loudness heard = SinkMonitor::loudness(levels, 0.02);
        QVERIFY2(heard.windows >= 25, qPrintable(QStringLiteral("%1 loud windows").arg(heard.windows)));
        QVERIFY2(heard.first > 10, "the monitor heard something before the replay was pressed");

        // The review tab, right of the selected one; a click on the first line's first word.
        QVERIFY(app.click(id, QPoint(pill.center().x() + pill.width() + 2, pill.center().y())));
        QTest::qWait(800);
        const QImage review = app.snapshot(QStringLiteral("review"));
        const QList<QRect> reviewReplays = replaySymbols(review, pill.bottom() + 10);
        QVERIFY2(!reviewReplays.isEmpty(), "no line on the review tab");
        const QRect words(columnLeft, reviewReplays.first().bottom() + 2, 200, 24);
        const QRect firstWord = boxWhere(review, words, dark);
        QVERIFY2(!firstWord.isEmpty(), "no words under the first line's replay button");
        const QPoint wordAt(firstWord.left() + 3, firstWord.center().y());
        // A collected word is written in the accent colour; none is yet.
        const auto inAccent = [](QRgb p) { return near(p, accent); };
        QVERIFY(boxWhere(review, words, inAccent).isEmpty());
        QVERIFY(app.click(id, wordAt));
        QTRY_COMPARE_WITH_TIMEOUT(app.savedVocabulary().size(), 1, 10000);
        const QJsonObject item = app.savedVocabulary().first().toObject();
        const QString sentence = lines(record).first().toObject().value(QStringLiteral("english")).toString();
        const QString word = item.value(QStringLiteral("word")).toString();
        QVERIFY2(!word.isEmpty() && sentence.startsWith(word, Qt::CaseInsensitive),
                 qPrintable(word + QStringLiteral(" | ") + sentence));
        QCOMPARE(item.value(QStringLiteral("sentenceEN")).toString(), sentence);
        const QImage collected = app.snapshot(QStringLiteral("collected"));
        QVERIFY2(!boxWhere(collected, words, inAccent).isEmpty(), "the collected word does not look collected");

        // Ctrl+J opens the vocabulary book.
        QVERIFY(app.xdotool({"windowfocus", "--sync", id}));
        QVERIFY(app.xdotool({"key", "ctrl+j"}));
        QVERIFY2(!app.windowNamed(QStringLiteral("生词本")).isEmpty(), "the vocabulary book did not open");
        QVERIFY(app.quit());
    }
};

QTEST_MAIN(TestReviewWalk)
#include "tst_ReviewWalk.moc"
