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
        // Ending decodes whatever the recogniser has not yet caught up with.
        QVERIFY(app.post(QStringLiteral("stop")));
        QVERIFY(app.waitForLog(QStringLiteral("^结束会话$"), 30000, from).hasMatch());
        QJsonObject record = app.finishedConversation();
        QVERIFY2(lines(record).size() >= 2, "fewer than two lines were saved");
        // The replay buttons come with the archived audio.
        QTRY_VERIFY_WITH_TIMEOUT(
            // NOLINTNEXTLINE(bugprone-assignment-in-if-condition): each try reads the record again
            (record = app.savedConversations().value(0, {})).contains(QStringLiteral("audioFiles")), 60000);

        // The list shows the conversation as a card, once the recording is in; a click opens it.
        const QImage home = app.snapshotWhen(
            QStringLiteral("home"), [](const QImage &image) { return firstRowWith(image, surface, 80, 200) > 0; });
        QVERIFY(!home.isNull());
        const int card = firstRowWith(home, surface, 80, 200);
        QVERIFY2(card > 0, "no conversation card in the list");
        QVERIFY(app.click(id, QPoint(home.width() / 2, card + 15)));
        const auto pillOf = [](const QImage &image) {
            const int row = firstRowWith(image, accentSoft, 80, 20);
            return row > 0 ? colourBox(image, accentSoft, QRect(0, row, image.width(), 30)) : QRect();
        };
        const QImage detail = app.snapshotWhen(QStringLiteral("detail"), [&pillOf](const QImage &image) {
            const QRect tab = pillOf(image);
            return !tab.isEmpty() && replaySymbols(image, tab.bottom() + 10).size() >= 2;
        });
        const QRect pill = pillOf(detail);
        QVERIFY2(!pill.isEmpty(), "the detail's tabs are not drawn");
        const QList<QRect> replays = replaySymbols(detail, pill.bottom() + 10);
        QVERIFY2(replays.size() >= 2, qPrintable(QStringLiteral("%1 replay buttons").arg(replays.size())));

        // The second line's replay sounds on the output, and nothing did before the click.
        SinkMonitor monitor(PulseTestServer::outputSink);
        QVERIFY(monitor.isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(monitor.heardSoFar().size() > 10, 30000);
        QVERIFY(app.click(id, replays.at(1).center()));
        // The line is heard: half a second of it is enough.
        QTRY_VERIFY_WITH_TIMEOUT(SinkMonitor::loudness(monitor.heardSoFar(), 0.02).windows >= 25, 60000);
        const QList<double> levels = monitor.stop();
        const SinkMonitor::Loudness heard = SinkMonitor::loudness(levels, 0.02);
        QVERIFY2(heard.first > 10, "the monitor heard something before the replay was pressed");

        // The review tab, right of the selected one; a click on the first line's first word.
        QVERIFY(app.click(id, QPoint(pill.center().x() + pill.width() + 2, pill.center().y())));
        // Shown once the selected pill has moved to the review tab and its lines are drawn.
        const QImage review = app.snapshotWhen(QStringLiteral("review"), [&](const QImage &image) {
            return pillOf(image).left() > pill.right() && !replaySymbols(image, pill.bottom() + 10).isEmpty();
        });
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
        QTRY_COMPARE_WITH_TIMEOUT(app.savedVocabulary().size(), 1, 30000);
        const QJsonObject item = app.savedVocabulary().first().toObject();
        const QString sentence = lines(record).first().toObject().value(QStringLiteral("english")).toString();
        const QString word = item.value(QStringLiteral("word")).toString();
        QVERIFY2(!word.isEmpty() && sentence.startsWith(word, Qt::CaseInsensitive),
                 qPrintable(word + QStringLiteral(" | ") + sentence));
        QCOMPARE(item.value(QStringLiteral("sentenceEN")).toString(), sentence);
        const QImage collected = app.snapshotWhen(QStringLiteral("collected"), [&](const QImage &image) {
            return !boxWhere(image, words, inAccent).isEmpty();
        });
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
