// Raw recordings found at launch: those of a conversation that never reached the history become a
// conversation again; those another running copy of the application holds are left alone.

#include "App/LateTranslations.h"
#include "App/RecoveredConversation.h"
#include "App/SaveRetry.h"
#include "App/SessionFakes.h"
#include "Model/RecordingsFolder.h"
#include "Model/UuidText.h"
#include "Platform/Speech/PocketsphinxEngine.h"
#include "Platform/Speech/SpeechEngine.h"
#include "Platform/Translation/TranslationSession.h"
#include "Support/FileLocks.h"
#include "Support/HelperProcess.h"
#include "Support/SpeechFixture.h"
#include "Translate/TranslationTaskBinder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace fakes;

namespace {

Segment line(const QString &text, double time)
{
    Segment s;
    s.english = text;
    s.time = time;
    s.end = time + 1.0;
    return s;
}

// A raw recording as a killed process leaves it, last written at `written`.
QString rawRecording(const QUuid &id, AudioChannel channel, qint64 size,
                     const QDateTime &written = QDateTime::currentDateTimeUtc())
{
    QString path =
        SessionAudioRecorder::temporaryFolder() + QLatin1Char('/') + SessionAudioRecorder::fileName(id, channel);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    file.setFileTime(written, QFileDevice::FileModificationTime);
    return path;
}

// A conversation as autosave leaves it while it runs: one line, in progress.
SessionRecord inProgress(const Rig &rig, const QString &title)
{
    SessionRecord record;
    record.title = title;
    record.date = rig.clock.currentDate();
    record.segments = {line(QStringLiteral("One"), 0.0)};
    record.inProgress = true;
    return record;
}

} // namespace

class TestRecoveredConversation : public QObject {
    Q_OBJECT

private slots:
    void orphanRecordingsBecomeAConversation_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("bothChannels");
        QTest::newRow("recordings kept, both channels") << true << true;
        QTest::newRow("recordings off, microphone") << false << false;
    }

    // The disk was full from the start, the process was killed, the disk has room again: the
    // conversation's lines come from its recordings, its date from their last write.
    void orphanRecordingsBecomeAConversation()
    {
        QFETCH(bool, keep);
        QFETCH(bool, bothChannels);
        Rig rig;
        rig.settings.setKeepRecordings(keep);
        rig.analysis.transcripts[AudioChannel::mic] = {line(QStringLiteral("Good morning everyone"), 1.0),
                                                       line(QStringLiteral("Let us begin"), 9.0)};
        rig.analysis.transcripts[AudioChannel::system] = {line(QStringLiteral("Can you hear me"), 4.0)};
        const QUuid id = QUuid::createUuid();
        const QDateTime ended(QDate(2025, 12, 1), QTime(14, 30, 5), Qt::UTC);
        QStringList raw{rawRecording(id, AudioChannel::mic, SessionAudioRecorder::minimumBytes, ended.addSecs(-3))};
        if (bothChannels)
            raw << rawRecording(id, AudioChannel::system, SessionAudioRecorder::minimumBytes, ended);
        const QString tooShort = rawRecording(QUuid::createUuid(), AudioChannel::mic, 16);
        // Junk under a recording's name: a link to a large file elsewhere.
        QTemporaryDir elsewhere;
        QFile target(elsewhere.filePath(QStringLiteral("large.bin")));
        QVERIFY(target.open(QIODevice::WriteOnly) && target.resize(SessionAudioRecorder::minimumBytes));
        target.close();
        const QString link = SessionAudioRecorder::temporaryFolder() + QLatin1Char('/')
                             + SessionAudioRecorder::fileName(QUuid::createUuid(), AudioChannel::system);
        QVERIFY(QFile::link(target.fileName(), link));

        const QStringList before = logLines();
        SessionController &c = rig.make();
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(5000));

        const QList<SessionRecord> records = savedOnDisk();
        QCOMPARE(records.size(), 1);
        const SessionRecord &record = records.first();
        QCOMPARE(record.id, id);
        QCOMPARE(record.date, bothChannels ? ended : ended.addSecs(-3));
        QVERIFY(record.title.startsWith(RecoveredConversation::titlePrefix));
        QCOMPARE(record.inProgress, std::optional<bool>(false));
        QStringList texts;
        for (const Segment &s : record.segments)
            texts << s.english + QLatin1Char('/') + (s.origin ? rawValue(*s.origin) : QStringLiteral("-"));
        if (bothChannels) {
            QCOMPARE(record.sourceLabel, QStringLiteral("同时听"));
            QCOMPARE(texts, (QStringList{"Good morning everyone/我", "Can you hear me/电脑", "Let us begin/我"}));
        } else {
            QCOMPARE(record.sourceLabel, QStringLiteral("听我说"));
            QCOMPARE(texts, (QStringList{"Good morning everyone/-", "Let us begin/-"}));
        }
        QCOMPARE(record.audioFiles.has_value(), keep);
        if (keep)
            QCOMPARE(record.audioFiles->size(), raw.size());
        for (const QString &path : std::as_const(raw))
            QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(tooShort));
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(target.fileName()).size(), SessionAudioRecorder::minimumBytes);
        QVERIFY(c.alert() && c.alert()->message.contains(QStringLiteral("已从录音恢复")));
        const QStringList log = logSince(before);
        QVERIFY(!log.filter(QStringLiteral("没能存进历史，已从 %1 个声道的录音转写 %2 句")
                                .arg(raw.size())
                                .arg(record.segments.size()))
                     .isEmpty());
        // No line's text goes into the log.
        QVERIFY(log.filter(QStringLiteral("Good morning")).isEmpty());
    }

    // A recovered conversation's lines are translated in this launch, like any saved without
    // Chinese, not only at the next one.
    void recoveredLinesAreTranslatedAtOnce()
    {
        Rig rig;
        rig.settings.setKeepRecordings(false);
        rig.analysis.transcripts[AudioChannel::mic] = {line(QStringLiteral("Good morning everyone"), 1.0),
                                                       line(QStringLiteral("Let us begin"), 9.0)};
        QVERIFY(!rawRecording(QUuid::createUuid(), AudioChannel::mic, SessionAudioRecorder::minimumBytes).isEmpty());
        SessionController &c = rig.make();
        // The translation task, bound as the application binds it.
        TranslationTaskBinder task(*c.translator(),
                                   [engine = rig.engine](const TranslationConfiguration &configuration) {
                                       return std::make_shared<TranslationSession>(configuration, engine);
                                   });
        QObject::connect(&c, &SessionController::translationConfigChanged, &task,
                         [&task, &c] { task.setConfiguration(c.translationConfig()); });
        task.setConfiguration(c.translationConfig());
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(5000));
        QTRY_COMPARE(rig.engine->translatedTexts(),
                     (QStringList{QStringLiteral("Good morning everyone"), QStringLiteral("Let us begin")}));
        rig.clock.advance(LateTranslations::writeInterval);
        Rig::pump();
        c.history()->finishBackgroundWrites();
        const QList<SessionRecord> records = savedOnDisk();
        QCOMPARE(records.size(), 1);
        QStringList chinese;
        for (const Segment &s : records.first().segments)
            chinese << s.chinese.value_or(QString());
        QCOMPARE(chinese,
                 (QStringList{QStringLiteral("〔译〕Good morning everyone"), QStringLiteral("〔译〕Let us begin")}));
    }

    // A recording written "in 2099" (a wrong clock) is dated when it is recovered, not first in
    // the history for good; one in which nothing was heard lists no conversation without lines,
    // keeps its audio as an archive and says so once.
    void recordingsDatedAheadOrWithoutSpeech_data()
    {
        QTest::addColumn<bool>("heard");
        QTest::newRow("dated 2099") << true;
        QTest::newRow("noise, no line") << false;
    }

    void recordingsDatedAheadOrWithoutSpeech()
    {
        QFETCH(bool, heard);
        Rig rig;
        rig.settings.setKeepRecordings(false);
        if (heard)
            rig.analysis.transcripts[AudioChannel::mic] = {line(QStringLiteral("Hello there"), 1.0)};
        const QUuid id = QUuid::createUuid();
        const QString raw = rawRecording(id, AudioChannel::mic, SessionAudioRecorder::minimumBytes,
                                         QDateTime(QDate(2099, 6, 1), QTime(12, 0), Qt::UTC));
        SessionController &c = rig.make();
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(5000));
        const QList<SessionRecord> records = savedOnDisk();
        QVERIFY(!QFile::exists(raw));
        QVERIFY(c.alert());
        if (heard) {
            QCOMPARE(records.size(), 1);
            QCOMPARE(records.first().date, rig.clock.currentDate());
            return;
        }
        QVERIFY(records.isEmpty());
        QCOMPARE(rig.analysis.calls, (QStringList{"transcribe 我", "archive 我"}));
        QVERIFY2(c.alert()->message.contains(QStringLiteral("没有识别出句子"))
                     && c.alert()->message.contains(RecordingsFolder::path()),
                 qPrintable(c.alert()->message));
        // Said once: the next launch finds nothing to recover.
        rig.controller.reset();
        SessionController &again = rig.make();
        QTRY_VERIFY(again.history()->isLoaded());
        Rig::pump();
        QVERIFY(!again.alert());
    }

    // The user deletes a recovered conversation while its audio is archived: the archive goes
    // with it, and a failed one is not retried as a recording "too short" to recover.
    void deletedWhileItsAudioIsArchived_data()
    {
        QTest::addColumn<bool>("archiveFails");
        QTest::newRow("archived") << false;
        QTest::newRow("archive fails") << true;
    }

    void deletedWhileItsAudioIsArchived()
    {
        QFETCH(bool, archiveFails);
        Rig rig;
        rig.settings.setKeepRecordings(true);
        const SessionRecord left = inProgress(rig, QStringLiteral("未正常结束"));
        {
            HistoryStore store;
            store.autosave(left);
        }
        const QString raw = rawRecording(left.id, AudioChannel::mic, SessionAudioRecorder::minimumBytes);
        if (archiveFails)
            rig.analysis.archiveFailures.insert(AudioChannel::mic);
        const QString archive = RecordingsFolder::path() + QLatin1Char('/')
                                + left.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-我.m4a");
        rig.analysis.whileArchiving = [&rig, &archive, archiveFails](const QUuid &id, AudioChannel) {
            if (!archiveFails) {
                QFile written(archive);
                QVERIFY(written.open(QIODevice::WriteOnly) && written.write("m4a") == 3);
            }
            const int index = rig.controller->history()->indexOf(id);
            QVERIFY(index >= 0);
            rig.controller->history()->remove(rig.controller->history()->records().at(index));
        };
        const QStringList before = logLines();
        SessionController &c = rig.make();
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(5000));
        rig.clock.advance(SaveRetry::firstDelay);
        Rig::pump();
        QVERIFY(savedOnDisk().isEmpty());
        QVERIFY(!QFile::exists(raw));
        QVERIFY(!QFile::exists(archive));
        QCOMPARE(rig.analysis.calls, QStringList{QStringLiteral("archive 我")});
        const QStringList log = logSince(before);
        QVERIFY(log.filter(QStringLiteral("太短")).isEmpty());
        QVERIFY(log.contains(
            QStringLiteral("录音存档: 会话 %1 在存档时已被删除，录音一并删除").arg(UuidText::shortForm(left.id))));
    }

    // A quit while a long recording is transcribed: the quit waits for the recovery as for an
    // analysis, the transcription stops at once, nothing is listed and the recording stays.
    void quitStopsTheTranscriptionAndKeepsTheRecording()
    {
        Rig rig;
        rig.analysis.transcriptionRunsUntilStopped = true;
        rig.analysis.transcripts[AudioChannel::mic] = {line(QStringLiteral("Good morning everyone"), 1.0)};
        const QString raw = rawRecording(QUuid::createUuid(), AudioChannel::mic, SessionAudioRecorder::minimumBytes);
        SessionController &c = rig.make();
        QVERIFY(c.analysisRunning());
        QTRY_VERIFY(rig.analysis.calls.contains(QStringLiteral("transcribe 我")));
        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        c.prepareToQuit();
        QVERIFY(finished.wait(10000));
        QVERIFY(!c.analysisRunning());
        QVERIFY(savedOnDisk().isEmpty());
        QCOMPARE(QFileInfo(raw).size(), SessionAudioRecorder::minimumBytes);
    }

    void oversizedRecordingIsKeptAndToldOnce_data()
    {
        QTest::addColumn<bool>("otherChannel");
        QTest::newRow("alone") << false;
        QTest::newRow("beside a channel that is recovered") << true;
    }

    // A raw recording far larger than the recorder ever writes (7 GB, more than the process could
    // load; sparse, so it costs no disk) is neither read nor archived: the recovery ends, the user
    // is told once where it is, and it stays as it was, at this launch and the next.
    void oversizedRecordingIsKeptAndToldOnce()
    {
        QFETCH(bool, otherChannel);
        const qint64 size = qint64(7) * 1024 * 1024 * 1024;
        Rig rig;
        rig.settings.setKeepRecordings(true);
        rig.analysis.transcripts[AudioChannel::mic] = {line(QStringLiteral("Never read"), 1.0)};
        rig.analysis.transcripts[AudioChannel::system] = {line(QStringLiteral("Can you hear me"), 4.0)};
        const QUuid id = QUuid::createUuid();
        const QString huge = rawRecording(id, AudioChannel::mic, size);
        QVERIFY(!huge.isEmpty());
        if (otherChannel)
            QVERIFY(!rawRecording(id, AudioChannel::system, SessionAudioRecorder::minimumBytes).isEmpty());
        const QStringList before = logLines();
        SessionController &c = rig.make();
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        if (otherChannel)
            QVERIFY(recovered.wait(5000));
        QTRY_VERIFY(c.history()->isLoaded());
        Rig::pump();
        QVERIFY(!c.analysisRunning()); // nothing for a quit to wait for
        QCOMPARE(QFileInfo(huge).size(), size);
        const QStringList read = otherChannel ? QStringList{"transcribe 电脑", "archive 电脑"} : QStringList();
        QCOMPARE(rig.analysis.calls, read);
        QCOMPARE(savedOnDisk().size(), otherChannel ? 1 : 0);
        QVERIFY(c.alert());
        const QString notice = c.alert()->message;
        QVERIFY2(notice.contains(QFileInfo(huge).fileName()) && notice.contains(SessionAudioRecorder::temporaryFolder())
                     && notice.contains(QStringLiteral("没有被改动或删除")),
                 qPrintable(notice));
        QCOMPARE(logSince(before).filter(QStringLiteral("超过录音上限，不是完整写下的录音")).size(), 1);
        c.setAlert(std::nullopt); // read and closed
        if (otherChannel)
            QVERIFY(c.alert() && c.alert()->message.contains(QStringLiteral("已从录音恢复")));

        // The next launch leaves it alone again, without telling it again.
        rig.controller.reset();
        rig.analysis.calls.clear();
        SessionController &again = rig.make();
        QTRY_VERIFY(again.history()->isLoaded());
        Rig::pump();
        QVERIFY(!again.alert());
        QVERIFY(!again.analysisRunning());
        QVERIFY(rig.analysis.calls.isEmpty());
        QCOMPARE(QFileInfo(huge).size(), size);
    }

    // Whatever fails in a recovery (here memory runs out while the audio is archived), it ends:
    // a quit does not wait for it, and the recording stays for the next launch.
    void aFailedRecoveryEndsAndKeepsTheRecording()
    {
        Rig rig;
        rig.settings.setKeepRecordings(true);
        rig.analysis.transcripts[AudioChannel::mic] = {line(QStringLiteral("Hello"), 1.0)};
        rig.analysis.whileArchiving = [](const QUuid &, AudioChannel) { throw std::bad_alloc(); };
        const QString raw = rawRecording(QUuid::createUuid(), AudioChannel::mic, SessionAudioRecorder::minimumBytes);
        const QStringList before = logLines();
        SessionController &c = rig.make();
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(5000));
        QVERIFY(!c.analysisRunning());
        QCOMPARE(QFileInfo(raw).size(), SessionAudioRecorder::minimumBytes);
        QCOMPARE(logSince(before).filter(QStringLiteral("⚠️ 录音恢复失败，原始录音留到下次启动")).size(), 1);
    }

    // The recording cannot be transcribed now (the recognition language has no model on this
    // computer, the recogniser fails): nothing is listed or archived, the user is told why and
    // the recording stays as it was, for a launch that can transcribe it.
    void anUntranscribableRecordingWaitsForALaterLaunch_data()
    {
        QTest::addColumn<bool>("realRecogniser");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no model for the language")
            << true << PocketsphinxEngine::missingModelMessage(QStringLiteral("fr-FR"));
        QTest::newRow("the recogniser throws") << false << QStringLiteral("解码器无法启动");
    }

    void anUntranscribableRecordingWaitsForALaterLaunch()
    {
        QFETCH(bool, realRecogniser);
        QFETCH(QString, reason);
        Rig rig;
        rig.settings.setKeepRecordings(false);
        rig.analysis.transcripts[AudioChannel::mic] = {line(QStringLiteral("Good morning everyone"), 1.0)};
        const QUuid id = QUuid::createUuid();
        const QString raw = rawRecording(id, AudioChannel::mic, SessionAudioRecorder::minimumBytes);
        const QDateTime written = QFileInfo(raw).lastModified();
        if (realRecogniser)
            rig.settings.setSourceLocaleID(settingsText(u"fr-FR"));
        else
            rig.analysis.transcriptionError = reason;
        const QStringList before = logLines();
        SessionController &c = rig.make();
        if (realRecogniser) {
            SessionController::AnalysisEngines engines = rig.analysis.engines();
            engines.transcribe = SessionController::defaultAnalysisEngines().transcribe;
            c.setAnalysisEngines(engines);
        }
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(10000));
        QVERIFY(!c.analysisRunning());
        QVERIFY(savedOnDisk().isEmpty());
        QCOMPARE(QFileInfo(raw).size(), SessionAudioRecorder::minimumBytes);
        QCOMPARE(QFileInfo(raw).lastModified(), written);
        QCOMPARE(rig.analysis.calls.filter(QStringLiteral("archive")), QStringList());
        QVERIFY(QDir(RecordingsFolder::path()).entryList(QDir::Files).isEmpty());
        QVERIFY(c.alert());
        QVERIFY2(c.alert()->message.contains(reason) && c.alert()->message.contains(QStringLiteral("原始录音都还留着")),
                 qPrintable(c.alert()->message));
        const QStringList failed = logSince(before).filter(QStringLiteral("没能转写"));
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(reason), qPrintable(failed.first()));

        // A launch that can transcribe it lists it.
        rig.controller.reset();
        rig.settings.setSourceLocaleID(settingsText(u"en-US"));
        rig.analysis.transcriptionError.clear();
        SessionController &again = rig.make();
        QSignalSpy recoveredAgain(&again, &SessionController::rawRecordingsRecovered);
        QVERIFY(recoveredAgain.wait(5000));
        const QList<SessionRecord> records = savedOnDisk();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().id, id);
        QCOMPARE(records.first().segments.size(), 1);
        QVERIFY(!QFile::exists(raw));
        QVERIFY(again.alert() && again.alert()->message.contains(QStringLiteral("已从录音恢复")));
    }

    // Spoken sentences, left as a raw recording without a conversation, read back by the local
    // recogniser and archived by the real engines.
    void realSpeechComesBackAsLines()
    {
        if (!SpeechFixture::toolsAvailable()
            || !SpeechEngine::shared().installedLocales().contains(settingsText(u"en-US")))
            QSKIP("needs flite, sox and the en-US model");
        Rig rig;
        rig.settings.setKeepRecordings(true);
        const QStringList sentences = SpeechFixture::meetingSentences().mid(0, 6);
        const auto fixture = SpeechFixture::make(sentences, QStringLiteral("slt"), 1.5, 1.0);
        QVERIFY(fixture);
        const QUuid id = QUuid::createUuid();
        const QString raw = rawRecording(id, AudioChannel::mic, 0);
        QFile file(raw);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(fixture->samples.data()),
                   qint64(fixture->samples.size()) * qint64(sizeof(float)));
        file.close();

        SessionController &c = rig.make();
        c.setAnalysisEngines(SessionController::defaultAnalysisEngines());
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(60000));
        const QList<SessionRecord> records = savedOnDisk();
        QCOMPARE(records.size(), 1);
        QStringList heard;
        for (const Segment &line : records.first().segments)
            heard << line.english;
        const double wer = SpeechFixture::wordErrorRate(sentences.join(QLatin1Char(' ')), heard.join(QLatin1Char(' ')));
        qInfo("%lld lines, word error rate %.2f, from %.1f s of audio holding %lld sentences", qlonglong(heard.size()),
              wer, fixture->duration(), qlonglong(sentences.size()));
        QVERIFY2(wer <= 0.2, qPrintable(heard.join(QLatin1Char('|'))));
        QCOMPARE(records.first().duration, fixture->duration());
        QCOMPARE(records.first().audioFiles,
                 (std::optional<QMap<QString, QString>>(
                     {{rawValue(AudioChannel::mic), RecordingsFolder::fileName(id, AudioChannel::mic)}})));
        QVERIFY(QFile::exists(RecordingsFolder::path() + QLatin1Char('/')
                              + RecordingsFolder::fileName(id, AudioChannel::mic)));
        QVERIFY(!QFile::exists(raw));
    }

    // The conversation's file is there but cannot be read: it may hold more than the recording
    // gives back, so neither is touched.
    void unreadableConversationFileKeepsBoth()
    {
        Rig rig;
        rig.settings.setKeepRecordings(true);
        rig.analysis.transcripts[AudioChannel::mic] = {line(QStringLiteral("Hello"), 1.0)};
        const QUuid id = QUuid::createUuid();
        const QString raw = rawRecording(id, AudioChannel::mic, SessionAudioRecorder::minimumBytes);
        SessionRecord named;
        named.id = id;
        const QString sessions = rig.environment.dataRoot() + QStringLiteral("/sessions");
        QVERIFY(QDir().mkpath(sessions));
        QFile file(sessions + QLatin1Char('/') + HistoryStore::fileName(named));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("{\"id\": \"truncated") > 0);
        file.close();
        SessionController &c = rig.make();
        QCOMPARE(c.history()->dir(), sessions);
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(5000));
        QVERIFY(QFile::exists(raw));
        QVERIFY(c.history()->records().isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("{\"id\": \"truncated"));
    }

    // Another running copy holds a recording (a conversation of its own, listed or not yet): this
    // launch neither removes nor archives it, and still recovers what is left behind.
    void recordingsAnotherProcessHoldsAreLeftAlone_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::newRow("not yet in the history") << false;
        QTest::newRow("autosaved") << true;
    }

    void recordingsAnotherProcessHoldsAreLeftAlone()
    {
        QFETCH(bool, listed);
        Rig rig;
        rig.settings.setKeepRecordings(true);
        const SessionRecord live = inProgress(rig, QStringLiteral("进行中"));
        SessionRecord left = live;
        left.id = QUuid::createUuid();
        left.inProgress = false;
        {
            HistoryStore store;
            if (listed)
                store.autosave(live);
            store.save(left);
        }
        const QString held = rawRecording(live.id, AudioChannel::mic, SessionAudioRecorder::minimumBytes);
        const QString leftBehind = rawRecording(left.id, AudioChannel::mic, SessionAudioRecorder::minimumBytes);
        // The other copy: a process that holds the recording's lock for as long as it runs (the
        // shell locks its descriptor, then becomes the sleeping process that keeps it).
        HelperProcess other;
        QVERIFY(other.start(QStringLiteral("sh"),
                            {QStringLiteral("-c"), QStringLiteral("exec 9<\"$0\"; flock -x 9; exec sleep 60"), held}));
        QTRY_VERIFY(lockedElsewhere(held));

        const QStringList before = logLines();
        SessionController &c = rig.make();
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(5000));
        QVERIFY(QFile::exists(held));
        QCOMPARE(QFileInfo(held).size(), SessionAudioRecorder::minimumBytes);
        QVERIFY(!QFile::exists(leftBehind));
        const QList<SessionRecord> records = savedOnDisk();
        QCOMPARE(records.size(), listed ? 2 : 1);
        for (const SessionRecord &r : records)
            QCOMPARE(r.audioFiles.has_value(), r.id == left.id);
        QCOMPARE(rig.analysis.calls, QStringList{QStringLiteral("archive 我")});
        QVERIFY(logSince(before).contains(
            QStringLiteral("跳过: 会话 %1 的原始录音正被另一个运行中的闻澜使用").arg(UuidText::shortForm(live.id))));
    }
};

QTEST_GUILESS_MAIN(TestRecoveredConversation)
#include "tst_RecoveredConversation.moc"
