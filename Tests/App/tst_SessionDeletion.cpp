// Deleting a conversation holds: its raw recordings go at once (so a raw recording without a
// conversation is always one to recover), and a running conversation deleted from the history
// is not saved again when it goes on or ends.

#include "App/SessionFakes.h"
#include "Support/FileSizeLimit.h"

#include <QSignalSpy>
#include <QtTest>

using namespace fakes;

namespace {

QStringList sessionFiles(const SessionController &c)
{
    return QDir(c.history()->dir()).entryList(QDir::Files);
}

} // namespace

class TestSessionDeletion : public QObject {
    Q_OBJECT

private slots:
    // A conversation that never reached the disk (full from its start) keeps its raw recording
    // for the retries; deleting it removes that recording at once, and one a former launch left
    // too. Room again later brings nothing back.
    void deletingRemovesTheRawRecordingsAtOnce()
    {
        Rig rig;
        rig.settings.setKeepRecordings(true);
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        const QStringList raw{rig.recordKeptAudio()};
        QVERIFY(!raw.first().isEmpty());
        const QUuid id = *c.liveRecordID();
        auto full = std::make_unique<FileSizeLimit>(8);
        rig.transcribers.at(0)->onFinal(QStringLiteral("One"), 0.0, 1.0);
        rig.clock.advance(0.5);
        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        auto stop = c.stop();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(rig.rawFiles(), raw);
        QCOMPARE(c.history()->records().size(), 1);
        const QString earlier = SessionAudioRecorder::temporaryFolder() + QLatin1Char('/')
                                + SessionAudioRecorder::fileName(id, AudioChannel::system);
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        c.history()->remove(c.history()->records().first());
        QCOMPARE(rig.rawFiles(), QStringList());
        QVERIFY(!QFile::exists(earlier));

        full.reset();
        rig.clock.advance(120.0);
        Rig::pump();
        QCOMPARE(sessionFiles(c), QStringList());
        QVERIFY(c.history()->records().isEmpty());
    }

    // Deleted from the history sheet while it runs: the lines spoken after the deletion, the later
    // autosaves and the stop bring none of it back. The next conversation is saved as ever.
    void deletedRunningConversationStaysDeleted()
    {
        Rig rig;
        rig.settings.setKeepRecordings(true);
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        QVERIFY(!rig.recordKeptAudio().isEmpty());
        rig.transcribers.at(0)->onFinal(QStringLiteral("Before the deletion"), 0.0, 1.0);
        rig.clock.advance(0.5);
        QCOMPARE(sessionFiles(c).size(), 1);

        c.history()->remove(c.history()->records().first());
        QCOMPARE(sessionFiles(c), QStringList());
        rig.transcribers.at(0)->onFinal(QStringLiteral("After the deletion"), 2.0, 3.0);
        rig.clock.advance(45.0);
        QVERIFY(c.history()->records().isEmpty());
        auto stop = c.stop();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::idle);
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 这段会话已删除，未存入历史"));
        QVERIFY(c.history()->records().isEmpty());
        QCOMPARE(sessionFiles(c), QStringList());
        QCOMPARE(rig.rawFiles(), QStringList());
        QCOMPARE(rig.analysis.calls, QStringList());

        rig.startListening(AudioSource::microphone);
        rig.transcribers.at(1)->onFinal(QStringLiteral("A new conversation"), 0.0, 1.0);
        auto second = c.stop();
        Rig::pump();
        QCOMPARE(c.history()->records().size(), 1);
        QCOMPARE(sessionFiles(c).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionDeletion)
#include "tst_SessionDeletion.moc"
