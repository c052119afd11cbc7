// The application listening to live capture from a private sound server: speech played into the
// null output sink reaches the computer's channel, fed speech the microphone's.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"
#include "Support/WindowPixels.h"

#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace ConversationChecks;
using namespace WindowPixels;

// Each slot builds its own EndToEndApp and checks failure() before posting anything, so a start-up
// problem fails only that slot; the first slot listens to the computer's channel alone, the second
// to both channels.
class TestLiveConversation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Skipping here skips both slots, since each writes its speech with SpeechFixture, which
        // needs the tools this check looks for.
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void systemAudioFromTheSink()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        // mid(3, 2) takes the two sentences from index 3, the same list the word-accuracy check
        // compares against at the end.
        const QStringList sentences = SpeechFixture::meetingSentences().mid(3, 2);
        const auto fixture = SpeechFixture::make(sentences, QStringLiteral("slt"), 1.5, 0.5);
        QVERIFY(fixture);
        const QString wav = app.root() + QStringLiteral("/played.wav");
        QVERIFY(writeSpeech(*fixture, wav));

        QVERIFY(app.post(QStringLiteral("start"), {{"source", "system"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: start source=system$")).hasMatch());
        QVERIFY(app.waitForLog(QStringLiteral("^开始聆听$")).hasMatch());
        // Waiting for 开始聆听 first puts the whole played file after listening has begun; sound
        // played into the output sink is what reaches the computer's channel.
        QVERIFY(app.pulse().play(wav, PulseTestServer::outputSink));
        // The capture has heard it all once its lines are in the live list.
        app.snapshotWhen(QStringLiteral("heard"),
                         [&sentences](const QImage &image) { return rowsWithChinese(image) >= sentences.size(); });
        // Stop is posted only after snapshotWhen, which waits for one Chinese row per sentence
        // (two here); its returned image is not kept.
        QVERIFY(app.post(QStringLiteral("stop")));

        const QJsonObject record = app.finishedConversation();
        const QJsonArray segments = lines(record);
        QVERIFY2(!segments.isEmpty(), "no line was saved");
        // The conversation's duration bounds every segment end, with one second of slack: a
        // duration of 12.0 allows an end up to 13.0.
        const double duration = record.value(QStringLiteral("duration")).toDouble();
        for (const QJsonValue value : segments) {
            const QJsonObject segment = value.toObject();
            qInfo().noquote() << segment.value(QStringLiteral("time")).toDouble()
                              << segment.value(QStringLiteral("end")).toDouble()
                              << segment.value(QStringLiteral("english")).toString();
            // Times on the channel's own clock: within the time the conversation listened.
            const double time = segment.value(QStringLiteral("time")).toDouble();
            QVERIFY(segment.contains(QStringLiteral("end")));
            const double end = segment.value(QStringLiteral("end")).toDouble();
            // A segment with time 2.5 and end 2.5 fails here: each needs a positive length
            // starting at or after zero.
            QVERIFY(time >= 0.0 && end > time);
            QVERIFY(end <= duration + 1.0);
            // A conversation with one channel saves its lines without an origin key.
            QVERIFY(!segment.contains(QStringLiteral("origin")));
        }
        // Only half the words must match, as the speech comes through live capture rather than a
        // fed file.
        QVERIFY(wordAccuracy(segments, sentences) >= 0.5);
    }

    void bothChannelsCarryTheirOrigin()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const auto mine =
            SpeechFixture::make(SpeechFixture::meetingSentences().mid(0, 1), QStringLiteral("slt"), 1.0, 0.5);
        const auto theirs =
            SpeechFixture::make(SpeechFixture::meetingSentences().mid(3, 1), QStringLiteral("slt"), 1.0, 0.5);
        QVERIFY(mine && theirs);
        const QString micFile = app.root() + QStringLiteral("/mine.wav");
        const QString sinkFile = app.root() + QStringLiteral("/theirs.wav");
        QVERIFY(writeSpeech(*mine, micFile));
        QVERIFY(writeSpeech(*theirs, sinkFile));

        QVERIFY(app.post(QStringLiteral("start"), {{"source", "both"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: start source=both$")).hasMatch());
        QVERIFY(app.waitForLog(QStringLiteral("^开始聆听$")).hasMatch());
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", micFile}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed mine.wav → 我 16000Hz 实时$")).hasMatch());
        QVERIFY(app.pulse().play(sinkFile, PulseTestServer::outputSink));
        // Only the fed file's end shows in the log; the sink file is covered by waiting for two
        // Chinese rows in the snapshot.
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成")).hasMatch());
        app.snapshotWhen(QStringLiteral("heard"), [](const QImage &image) { return rowsWithChinese(image) >= 2; });
        QVERIFY(app.post(QStringLiteral("stop")));

        const QJsonArray segments = lines(app.finishedConversation());
        QSet<QString> origins;
        for (const QJsonValue value : segments) {
            const QJsonObject segment = value.toObject();
            qInfo().noquote() << segment.value(QStringLiteral("origin")).toString()
                              << segment.value(QStringLiteral("english")).toString();
            QVERIFY(segment.contains(QStringLiteral("origin")));
            origins.insert(segment.value(QStringLiteral("origin")).toString());
        }
        // As a set, repeated origins collapse, so any number of lines passes as long as exactly 我
        // and 电脑 both appear.
        QCOMPARE(origins, (QSet<QString>{QStringLiteral("我"), QStringLiteral("电脑")}));
        // Straight after the save, while the analysis may still run.
        QVERIFY(app.quit());
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so this test opens no window of its
// own; the application's window is judged from snapshot images.
QTEST_GUILESS_MAIN(TestLiveConversation)
#include "tst_LiveConversation.moc"
