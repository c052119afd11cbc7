// The application driven over the session bus with audio fed from files: a whole conversation
// from the fed speech to the saved, translated lines; the snapshot, vadcheck and target commands.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"

#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

using namespace ConversationChecks;

namespace {

QStringList threeSentences()
{
    return SpeechFixture::meetingSentences().mid(0, 3);
}

} // namespace

class TestFedConversation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void threeSentencesAtFullSpeed()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const auto fixture = SpeechFixture::make(threeSentences(), QStringLiteral("slt"), 1.5, 1.0);
        QVERIFY(fixture);
        const QString wav = app.root() + QStringLiteral("/three.wav");
        QVERIFY(writeSpeech(*fixture, wav));

        QVERIFY(app.post(QStringLiteral("start"), {{"source", "mic"}, {"capture", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: start source=microphone capture=0$")).hasMatch());
        QVERIFY(app.waitForLog(QStringLiteral("^capture=0：")).hasMatch());
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", wav}, {"realtime", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed three.wav → 我 16000Hz 全速$")).hasMatch());
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成 \\(\\d+ 帧\\)$")).hasMatch());
        // While listening the raw recording exists; the stop removes it.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDir(app.rawRecordingsFolder()).entryList({QStringLiteral("vornalis-*.pcm")}).isEmpty(), 30000);
        // Ending decodes whatever the recogniser has not yet caught up with.
        QVERIFY(app.post(QStringLiteral("stop")));
        QVERIFY(app.waitForLog(QStringLiteral("^结束会话$")).hasMatch());

        const QJsonObject record = app.finishedConversation();
        const QJsonArray segments = lines(record);
        for (const QJsonValue segment : segments)
            qInfo().noquote() << segment.toObject().value(QStringLiteral("english")).toString() << "|"
                              << segment.toObject().value(QStringLiteral("chinese")).toString();
        QCOMPARE(segments.size(), 3);
        const double accuracy = wordAccuracy(segments, threeSentences());
        QVERIFY2(accuracy >= 0.85, qPrintable(QStringLiteral("word accuracy %1").arg(accuracy)));
        for (const QJsonValue segment : segments) {
            QVERIFY(hasChinese(segment.toObject().value(QStringLiteral("chinese")).toString()));
            QVERIFY(!segment.toObject().contains(QStringLiteral("origin"))); // one channel
        }

        // After the analysis: the archived audio exists and no raw recording is left.
        const QString id = record.value(QStringLiteral("id")).toString();
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(app.dataRoot() + QStringLiteral("/recordings/") + id + QStringLiteral("-我.m4a")), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(
            QDir(app.rawRecordingsFolder()).entryList({QStringLiteral("vornalis-*.pcm")}).isEmpty(), 30000);
        QVERIFY(app.quit());
    }

    // Both channels without capture, each fed its own file at the same time: each file plays and
    // each channel's lines are saved with their origin.
    void bothChannelsFedAtOnce()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const auto mine = SpeechFixture::make(threeSentences().mid(0, 1), QStringLiteral("slt"), 1.0, 0.5);
        const auto theirs =
            SpeechFixture::make(SpeechFixture::meetingSentences().mid(3, 1), QStringLiteral("slt"), 1.0, 0.5);
        QVERIFY(mine && theirs);
        const QString micFile = app.root() + QStringLiteral("/mine.wav");
        const QString systemFile = app.root() + QStringLiteral("/theirs.wav");
        QVERIFY(writeSpeech(*mine, micFile));
        QVERIFY(writeSpeech(*theirs, systemFile));

        QVERIFY(app.post(QStringLiteral("start"), {{"source", "both"}, {"capture", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^capture=0：")).hasMatch());
        const int from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", micFile}}));
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", systemFile}, {"channel", "system"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed mine.wav → 我 16000Hz 实时$"), 30000, from).hasMatch());
        QVERIFY(
            app.waitForLog(QStringLiteral("^自动化: feed theirs.wav → 电脑 16000Hz 实时$"), 30000, from).hasMatch());
        const auto finished = [&app, from] {
            return app.messages().mid(from).filter(QRegularExpression(QStringLiteral("^自动化: feed 完成"))).size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(finished(), 2, 30000);
        QVERIFY(app.messages().mid(from).filter(QStringLiteral("feed 在进行")).isEmpty());
        QVERIFY(app.post(QStringLiteral("stop")));

        QSet<QString> origins;
        for (const QJsonValue value : lines(app.finishedConversation()))
            origins.insert(value.toObject().value(QStringLiteral("origin")).toString());
        QCOMPARE(origins, (QSet<QString>{QStringLiteral("我"), QStringLiteral("电脑")}));
        QVERIFY(app.quit());
    }

    // A playlist or concat list beside a FIFO would have the decoder wait on the FIFO, on the
    // window's thread: each is refused at once and the window goes on answering.
    void listsNamingAFifoAreRefused()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QCOMPARE(::mkfifo(QFile::encodeName(app.root() + QStringLiteral("/pipe.wav")).constData(), 0600), 0);
        const QMap<QString, QByteArray> lists{
            {QStringLiteral("list.m3u8"), "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\npipe.wav\n#EXT-X-ENDLIST\n"},
            {QStringLiteral("list.ffconcat"), "ffconcat version 1.0\nfile pipe.wav\n"}};
        QVERIFY(app.post(QStringLiteral("start"), {{"source", "mic"}, {"capture", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^capture=0：")).hasMatch());
        for (auto list = lists.begin(); list != lists.end(); ++list) {
            QFile file(app.root() + QLatin1Char('/') + list.key());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(list.value());
            file.close();
            const int from = app.messages().size();
            QVERIFY(app.post(QStringLiteral("feed"), {{"path", file.fileName()}}));
            QVERIFY(app.post(QStringLiteral("open"), {{"tab", list.key()}}));
            QVERIFY2(app.waitForLog(QStringLiteral("^自动化: open ") + QRegularExpression::escape(list.key()) + '$',
                                    10000, from)
                         .hasMatch(),
                     "the window stopped answering");
            QVERIFY(
                app.waitForLog(QStringLiteral("^喂音频失败: 打不开 ") + QRegularExpression::escape(list.key()) + '$',
                               10000, from)
                    .hasMatch());
        }
        QVERIFY(app.quit());
    }

    // A feed still playing when its conversation stops ends with it: the next conversation hears
    // none of it, saves none of its lines and takes both files of its own.
    void feedsEndWithTheirConversation()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const auto fixture = SpeechFixture::make(SpeechFixture::meetingSentences(), QStringLiteral("slt"), 3.0, 1.0);
        QVERIFY(fixture);
        const QString speech = app.root() + QStringLiteral("/long.wav");
        QVERIFY(writeSpeech(*fixture, speech));
        const QString silence = app.root() + QStringLiteral("/silence.wav");
        QCOMPARE(
            QProcess::execute(QStringLiteral("sox"),
                              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"),
                               QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                               silence, QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("2")}),
            0);
        const QMap<QString, QString> start{{"source", "mic"}, {"capture", "0"}};

        QVERIFY(app.post(QStringLiteral("start"), start));
        QVERIFY(app.waitForLog(QStringLiteral("^capture=0：")).hasMatch());
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", speech}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed long.wav → 我 16000Hz 实时$")).hasMatch());
        QTest::qWait(6000);
        int from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("stop")));
        QVERIFY(app.waitForLog(QStringLiteral("^结束会话$"), 30000, from).hasMatch());
        // Ended with the conversation, not at the end of its half a minute of speech.
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成 \\(\\d+ 帧\\)$"), 10000, from).hasMatch());
        QTRY_COMPARE_WITH_TIMEOUT(app.savedConversations().size(), 1, 30000);

        // A start while the stop still saves is dropped: asked again until one runs.
        from = app.messages().size();
        QTRY_VERIFY_WITH_TIMEOUT(app.post(QStringLiteral("start"), start)
                                     && app.waitForLog(QStringLiteral("^capture=0："), 2000, from).hasMatch(),
                                 60000);
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", silence}}));
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", silence}}));
        const auto count = [&app, &from](const QString &pattern) {
            return app.messages().mid(from).filter(QRegularExpression(pattern)).size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("^自动化: feed 完成")), 2, 30000);
        QCOMPARE(count(QStringLiteral("^自动化: feed silence.wav → 我 16000Hz 实时$")), 2);
        QCOMPARE(count(QStringLiteral("feed 在进行")), 0);
        QTest::qWait(5000); // what the recogniser would still make of earlier audio
        QVERIFY(app.post(QStringLiteral("stop")));
        QVERIFY(app.waitForLog(QStringLiteral("^结束会话$"), 30000, from).hasMatch());
        QTest::qWait(3000);
        QCOMPARE(app.savedConversations().size(), 1); // the silent one is not kept
        QVERIFY(app.quit());
    }

    void snapshotVadCheckAndTargets()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));

        // A command for another process, and one under the name of a build that is not a
        // development build, change nothing; the one that follows them runs.
        int from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("start"), {{"source", "mic"}, {"capture", "0"}, {"target", "1"}}));
        QVERIFY(app.postNamed(QStringLiteral("vornalis.start"), {{"source", "mic"}, {"capture", "0"}}));
        QVERIFY(app.post(QStringLiteral("open"), {{"tab", "review"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: open review$"), 30000, from).hasMatch());
        QVERIFY(!app.waitForLog(QStringLiteral("^(自动化: start|开始会话)"), 1000, from).hasMatch());

        const QString png = app.root() + QStringLiteral("/shot.png");
        QVERIFY(app.post(QStringLiteral("snapshot"), {{"width", "520"}, {"height", "640"}, {"path", png}}));
        const auto saved = app.waitForLog(QStringLiteral("^快照(已保存 (\\d+)×(\\d+) → (.*)|失败: .*)$"));
        QVERIFY(saved.hasMatch());
        QCOMPARE(saved.captured(0), QStringLiteral("快照已保存 520×640 → ") + png);
        QImageReader image(png);
        QCOMPARE(image.format(), QByteArray("png"));
        QCOMPARE(image.size(), QSize(520, 640));
        QCOMPARE(QFile::permissions(png) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // A raw recording as a conversation writes it: 32-bit float samples, no header.
        const auto fixture = SpeechFixture::make(SpeechFixture::meetingSentences(), QStringLiteral("slt"), 0.5, 0.5);
        QVERIFY(fixture);
        const QString raw = app.root() + QStringLiteral("/recording.pcm");
        QVERIFY(writeSpeech(*fixture, app.root() + QStringLiteral("/recording.wav"), raw));
        from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("vadcheck"), {{"path", raw}}));
        const auto result = app.waitForLog(
            QStringLiteral("^VADCHECK 真人录音30秒: (\\d+)/(\\d+) 判为人声 \\((\\d+)%\\)$"), 30000, from);
        QVERIFY(result.hasMatch());
        QVERIFY(result.captured(2).toInt() > 0); // the model answered
        QVERIFY(result.captured(1).toInt() > 0); // and heard the speech
    }
};

QTEST_GUILESS_MAIN(TestFedConversation)
#include "tst_FedConversation.moc"
