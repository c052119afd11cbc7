// The after-session analysis on real files: a conversation of two synthesised voices on one
// channel, written as that channel's raw recording, goes through the real archive, reconciler and
// diariser and comes back with its speakers labelled.

#include "App/ProductionSessionServices.h"
#include "App/SessionFakes.h"
#include "Model/RecordingsFolder.h"
#include "Speech/SessionAudioRecorder.h"
#include "Support/SpokenConversation.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace fakes;

namespace {

// Hands the prepared file over as the microphone's raw recording.
struct PreparedRecorder final : ::SessionRecorder {
    // Set by the factory below to the raw file written before the session starts; finish returns
    // it unchanged, so the analysis reads the synthesised conversation, not live input.
    QString path;
    // Live buffers are dropped because the recording already exists on disk.
    void append(const PcmBuffer &, AudioChannel) override {}
    // Only the microphone channel is reported, which is why the archive name and log lines below
    // name the single channel 我.
    RecordingFiles finish() override { return {{AudioChannel::mic, path}}; }
};

} // namespace

class TestAfterSessionAnalysis : public QObject {
    Q_OBJECT

    SpokenConversation m_conversation;

private slots:
    // Skips every test when either tool is missing from PATH, since the conversation cannot be
    // synthesised without them.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
            QSKIP("flite and sox are needed: run scripts/setup");
        QString error;
        m_conversation = SpokenConversation::make({QStringLiteral("slt"), QStringLiteral("rms")}, 10, &error);
        // An empty sample vector means synthesis failed; the text make wrote into error becomes
        // the failure message.
        QVERIFY2(!m_conversation.samples.empty(), qPrintable(error));
    }

    // Runs the same conversation twice, so that one analysis is checked with recordings kept and
    // with them discarded.
    void speakersOfASavedConversation_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("keeping recordings") << true;
        QTest::newRow("recordings off") << false;
    }

    void speakersOfASavedConversation()
    {
        QFETCH(bool, keep);
        Rig rig;
        rig.settings.setKeepRecordings(keep);
        // Wires the process-wide reconciler to the local recogniser, as the application does.
        productionSessionServices(rig.clock, rig.settings);

        // The file name holds a non-ASCII character; the file itself is headerless floats,
        // sizeof(float) bytes per sample, as written just below.
        const QString raw = SessionAudioRecorder::temporaryFolder() + QStringLiteral("/vornalis-test-我.pcm");
        {
            QFile file(raw);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const std::vector<float> &samples = m_conversation.samples;
            file.write(reinterpret_cast<const char *>(samples.data()), qint64(samples.size()) * qint64(sizeof(float)));
        }
        SessionServices services = rig.services();
        // Each session gets a fresh PreparedRecorder pointing at the same raw file; the session id
        // is ignored.
        services.makeRecorder = [raw](const QUuid &) {
            auto recorder = std::make_shared<PreparedRecorder>();
            recorder->path = raw;
            return std::shared_ptr<SessionRecorder>(recorder);
        };
        // Cleanup goes to the real recorder's routine, which the last two checks rely on to delete
        // the raw file.
        services.cleanupRecordings = [](const RecordingFiles &files) { SessionAudioRecorder::cleanup(files); };
        rig.controller = std::make_unique<SessionController>(services);
        SessionController &c = *rig.controller;

        rig.startListening(AudioSource::microphone);
        const QList<SpokenConversation::Turn> &turns = m_conversation.truth;
        // The finals carry the true turn times, so the labels can later be compared segment by
        // segment with the truth.
        for (const SpokenConversation::Turn &turn : turns)
            rig.transcribers.at(0)->onFinal(turn.text, turn.start, turn.end);
        // Moves the clock a second past the last turn, so the session's end lies after every
        // segment.
        rig.clock.advance(turns.last().end + 1.0);
        const QUuid id = *c.liveRecordID();

        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        const QStringList before = logLines();
        // stop is already complete while the analysis goes on, as the status message shows; the
        // spy then waits up to 240 seconds for it to finish.
        auto stop = c.stop();
        QVERIFY(stop.isReady());
        QVERIFY(c.statusMessage().startsWith(QStringLiteral("正在分析")));
        QVERIFY(finished.wait(240000));
        QCOMPARE(finished.at(0).at(0).value<QUuid>(), id);

        const SessionRecord saved = c.history()->records().first();
        QCOMPARE(saved.id, id);
        QCOMPARE(saved.segments.size(), turns.size());
        // The first voice is speaker 1, the other speaker 2, line by line.
        for (int i = 0; i < turns.size(); ++i)
            QCOMPARE(saved.segments.at(i).speaker,
                     std::optional<QString>(turns.at(i).speaker == 0 ? QStringLiteral("说话人 1")
                                                                     : QStringLiteral("说话人 2")));
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 说话人已标注"));

        // Expected archive name: the upper-case id without braces, a hyphen, the channel name,
        // then .m4a.
        const QString archive = id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-我.m4a");
        const QStringList archived = QDir(RecordingsFolder::path()).entryList(QDir::Files);
        const QStringList log = logSince(before);
        // English speech only: the reconciler relabels nothing.
        QCOMPARE(log.filter(QStringLiteral("中英分析")),
                 keep ? QStringList{QStringLiteral("中英分析: 我 声道全是 en-US")} : QStringList());
        QCOMPARE(
            log.filter(QRegularExpression(QStringLiteral("^说话人分离: 我 声道检测到 2 人 \\(\\d+ 段\\)$"))).size(), 1);
        if (keep) {
            QCOMPARE(saved.audioFiles, (std::optional<QMap<QString, QString>>({{QStringLiteral("我"), archive}})));
            QCOMPARE(archived, QStringList{archive});
            // More than 1000 bytes shows that the archive holds encoded audio, not an empty file.
            QVERIFY(QFileInfo(RecordingsFolder::path() + QLatin1Char('/') + archive).size() > 1000);
        } else {
            QVERIFY(!saved.audioFiles);
            QCOMPARE(archived, QStringList());
        }
        // In both rows the raw recording is gone and the temporary folder holds no files.
        QVERIFY(!QFile::exists(raw));
        QCOMPARE(QDir(SessionAudioRecorder::temporaryFolder()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAfterSessionAnalysis)
#include "tst_AfterSessionAnalysis.moc"
