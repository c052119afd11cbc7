// One running copy per user session: launching the application again while a conversation runs
// shows the running window and ends, and the running conversation keeps its audio.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using namespace ConversationChecks;

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void secondLaunchHandsOverAndEnds()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const QStringList sentences = SpeechFixture::meetingSentences().mid(0, 5);
        const auto fixture = SpeechFixture::make(sentences, QStringLiteral("slt"), 1.5, 1.0);
        QVERIFY(fixture);
        const QString wav = app.root() + QStringLiteral("/five.wav");
        QVERIFY(writeSpeech(*fixture, wav));

        QVERIFY(app.post(QStringLiteral("start"), {{"source", "mic"}, {"capture", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^capture=0：")).hasMatch());
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", wav}, {"realtime", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成 \\(\\d+ 帧\\)$")).hasMatch());
        const QDir rawFolder(app.rawRecordingsFolder());
        const QStringList pattern{QStringLiteral("vornalis-*.pcm")};
        QTRY_VERIFY_WITH_TIMEOUT(!rawFolder.entryList(pattern).isEmpty(), 30000);
        const QStringList raw = rawFolder.entryList(pattern);
        // The conversation is autosaved, as a launch would find it after a while.
        QTRY_VERIFY_WITH_TIMEOUT(!app.savedConversations().isEmpty(), 30000);

        const int from = app.messages().size();
        QElapsedTimer took;
        took.start();
        const std::optional<QString> second = app.launchAgain();
        QVERIFY2(second, "the second launch did not end on its own");
        qInfo("the second launch ended after %lld ms", took.elapsed());
        QVERIFY(second->contains(QStringLiteral("已有一个闻澜在运行，已把它的窗口带到前面")));
        QVERIFY(app.waitForLog(QStringLiteral("^又一次启动：显示已在运行的窗口$"), 10000, from).hasMatch());
        QCOMPARE(rawFolder.entryList(pattern), raw);

        // The running conversation ends with its audio archived.
        QVERIFY(app.post(QStringLiteral("stop")));
        const QJsonObject record = app.finishedConversation(60000);
        QVERIFY(!lines(record).isEmpty());
        const QString id = record.value(QStringLiteral("id")).toString();
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(app.dataRoot() + QStringLiteral("/recordings/") + id + QStringLiteral("-我.m4a")), 60000);
        QVERIFY(app.quit());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
