// A quit while the launch recovers a long raw recording (one whose conversation never reached the
// history) ends within the quit's promise; the recording stays, and the next launch recovers it.

#include "ConversationChecks.h"
#include "Model/UuidText.h"
#include "Support/EndToEndApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>
#include <QtTest>

using namespace ConversationChecks;

class TestRecoveryQuit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void quitDuringTwentyMinutesOfRecovery()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QVERIFY(app.quit());

        // Twenty minutes of speech left by a process killed before its first autosave.
        const auto fixture = SpeechFixture::make(SpeechFixture::meetingSentences(), QStringLiteral("slt"), 1.0, 1.0);
        QVERIFY(fixture && !fixture->samples.empty());
        const qint64 total = 20 * 60 * 16000;
        const QUuid id = QUuid::createUuid();
        QVERIFY(QDir().mkpath(app.rawRecordingsFolder()));
        const QString raw =
            app.rawRecordingsFolder() + QStringLiteral("/vornalis-") + UuidText::format(id) + QStringLiteral("-我.pcm");
        QFile file(raw);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const auto piece = qint64(fixture->samples.size());
        for (qint64 written = 0; written < total; written += piece) {
            const qint64 count = std::min(piece, total - written) * qint64(sizeof(float));
            QCOMPARE(file.write(reinterpret_cast<const char *>(fixture->samples.data()), count), count);
        }
        file.close();

        const int from = int(app.messages().size());
        QVERIFY(app.relaunch());
        QVERIFY(app.waitForLog(QStringLiteral("^录音恢复: 会话 %1 没能存进历史，正在转写 1 个声道的录音$")
                                   .arg(UuidText::shortForm(id)),
                               30000, from)
                    .hasMatch());
        // Well into the transcription, which would take minutes.
        QTest::qWait(3000);
        QElapsedTimer took;
        took.start();
        QVERIFY(app.quit());
        qInfo("the quit during the recovery of 20 minutes of audio ended after %lld ms", took.elapsed());
        QVERIFY(QFile::exists(raw));
        QCOMPARE(QFileInfo(raw).size(), total * qint64(sizeof(float)));
        QVERIFY(app.savedConversations().isEmpty());
        QVERIFY(!app.messages().filter(QStringLiteral("录音恢复中止，原始录音留到下次启动")).isEmpty());
    }

    // A leftover file far larger than any recording (7 GB, sparse), more than the process could
    // load: the launch leaves it alone and says so, and a quit does not wait for its recovery.
    void oversizedRecordingDoesNotHoldTheQuit()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QVERIFY(app.quit());
        const qint64 size = qint64(7) * 1024 * 1024 * 1024;
        const QUuid id = QUuid::createUuid();
        QVERIFY(QDir().mkpath(app.rawRecordingsFolder()));
        QFile file(app.rawRecordingsFolder() + QStringLiteral("/vornalis-") + UuidText::format(id)
                   + QStringLiteral("-我.pcm"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
        file.close();

        const int from = int(app.messages().size());
        QVERIFY(app.relaunch());
        QVERIFY(app.waitForLog(QStringLiteral("^⚠️ 录音恢复: 会话 %1 的 我 声道原始录音有 \\d+ MB，超过录音上限")
                                   .arg(UuidText::shortForm(id)),
                               30000, from)
                    .hasMatch());
        QElapsedTimer took;
        took.start();
        QVERIFY(app.quit());
        qInfo("the quit beside a 7 GB leftover recording ended after %lld ms", took.elapsed());
        const QStringList since = app.messages().mid(from);
        QVERIFY(since.filter(QStringLiteral("结束会话超时")).isEmpty());
        QVERIFY(since.filter(QStringLiteral("正在转写")).isEmpty());
        QCOMPARE(QFileInfo(file.fileName()).size(), size);
        QVERIFY(app.savedConversations().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecoveryQuit)
#include "tst_RecoveryQuit.moc"
