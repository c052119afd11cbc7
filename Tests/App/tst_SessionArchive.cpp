// What the controller does with a conversation's record: autosave while listening, the final
// save, and the after-session analysis over fake engines (the real ones: tst_AfterSessionAnalysis).

#include "App/SaveRetry.h"
#include "App/SessionFakes.h"
#include "App/SpeakerTurnMapping.h"
#include "Speech/SessionAudioRecorder.h"
#include "Support/FileSizeLimit.h"

#include <QSignalSpy>
#include <QtTest>

#include <utility>

using namespace fakes;

namespace {

using Span = SpeakerDiarizer::SpeakerSpan;

// Builds a test line whose English text carries its start, so line(0, 1) reads "line at 0"; end,
// origin channel and speaker stay unset unless given, which lets a row describe an open-ended or
// unmarked line.
Segment line(double time, std::optional<double> end, std::optional<AudioChannel> origin = std::nullopt,
             std::optional<QString> speaker = std::nullopt)
{
    Segment s;
    s.english = QStringLiteral("line at %1").arg(time);
    s.time = time;
    s.end = end;
    s.origin = origin;
    s.speaker = std::move(speaker);
    return s;
}

// Turns each line into its speaker label, or "-" when it has none, so a row can compare labelled
// and unlabelled lines position by position.
QStringList speakers(const QList<Segment> &segments)
{
    QStringList out;
    for (const Segment &s : segments)
        out << s.speaker.value_or(QStringLiteral("-"));
    return out;
}

// Short names for a line's origin in the mapping rows; `none` is a line with no channel at all.
const std::optional<AudioChannel> none;
const std::optional<AudioChannel> mic = AudioChannel::mic;
const std::optional<AudioChannel> sys = AudioChannel::system;

// What a fresh launch lists, once its history has been read.
QList<SessionRecord> savedRecords()
{
    // A new HistoryStore reads the data folder afresh rather than the controller's in-memory copy,
    // so the checks see only what reached the disk; after 5 s without loading it returns an empty
    // list.
    HistoryStore store;
    return QTest::qWaitFor([&] { return store.isLoaded(); }, 5000) ? store.records() : QList<SessionRecord>{};
}

// A conversation listening to both channels, keeping recordings, with one line on the microphone.
SessionController &listeningToBoth(Rig &rig)
{
    rig.settings.setKeepRecordings(true);
    SessionController &c = rig.make();
    // Both channels get sound, but only the first transcriber, the microphone one, produces a
    // final line.
    rig.startListening(AudioSource::both);
    rig.feed(AudioChannel::mic, -20, 1);
    rig.feed(AudioChannel::system, -20, 2);
    rig.transcribers.at(0)->onFinal(QStringLiteral("Mic line"), 0.5, 1.5);
    return c;
}

// A controller whose conversation on the microphone, keeping recordings, could not archive its
// audio at its stop: the raw recording waits for the retries. Empty when it did not get there.
QString stoppedWithoutItsArchive(Rig &rig)
{
    rig.settings.setKeepRecordings(true);
    // Set before the controller is made, so the archive attempted at the stop fails for the
    // microphone and the raw recording stays behind for the retries.
    rig.analysis.archiveFailures = {AudioChannel::mic};
    rig.make();
    rig.startListening(AudioSource::microphone);
    const QString raw = rig.recordKeptAudio();
    rig.transcribers.at(0)->onFinal(QStringLiteral("One"), 0.0, 1.0);
    // The stop's result is held in `stop` until the end of the function.
    auto stop = rig.controller->stop();
    // Returns the raw path only once the analysis after the stop has ended within 5 s, so callers
    // can tell failure by an empty string.
    return QTest::qWaitFor([&rig] { return !rig.controller->analysisRunning(); }, 5000) ? raw : QString();
}

// The clock moves on a second at a time, and what fell due runs.
void wait(Rig &rig, double seconds)
{
    // int(seconds) drops any fraction, so wait(rig, 2.5) moves two seconds; pumping after each
    // second lets work that fell due run before the clock moves again.
    for (int i = 0; i < int(seconds); ++i) {
        rig.clock.advance(1.0);
        Rig::pump();
    }
}

} // namespace

class TestSessionArchive : public QObject {
    Q_OBJECT

private slots:
    void autosaveWhileListening()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        // The live record's id is taken before any line exists, so the first autosave is shown to
        // reuse it rather than make a new entry.
        const QUuid id = *c.liveRecordID();
        rig.clock.advance(10.0); // no line yet: nothing saved, and the 20 s do not start
        QVERIFY(c.history()->records().isEmpty());
        rig.transcribers.at(0)->onFinal(QStringLiteral("A first line that is longer than thirty characters"), 0, 1);
        rig.clock.advance(0.5);
        QCOMPARE(c.history()->records().size(), 1);
        SessionRecord saved = c.history()->records().first();
        QCOMPARE(saved.id, id);
        QCOMPARE(saved.inProgress, std::optional<bool>(true));
        // The title is the first 30 characters of the first line.
        QCOMPARE(saved.title, QStringLiteral("A first line that is longer th"));
        QCOMPARE(saved.sourceLabel, QStringLiteral("听我说"));
        QCOMPARE(saved.date, rig.clock.currentDate());

        // The translation arrives; the next autosave comes exactly 20 s after the last.
        c.translator()->onResult(
            c.store()->segments().first().id,
            QStringLiteral(
                "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五"));
        // The first autosave ran 0.5 s after the line; 19.5 s more is still one short of 20, so
        // the title is unchanged until the final 0.5 s, when it becomes the first 30 of the
        // translation's 45 characters.
        rig.clock.advance(19.5);
        QCOMPARE(c.history()->records().first().title, saved.title);
        rig.clock.advance(0.5);
        QCOMPARE(c.history()->records().first().title,
                 QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"));

        // Paused: never; standby (still listening): yes.
        c.pause();
        rig.transcribers.at(0)->onFinal(QStringLiteral("Second"), 2, 3);
        // While paused, a line arrives and 30 s pass, yet the saved entry still holds one line.
        rig.clock.advance(30.0);
        QCOMPARE(c.history()->records().first().segments.size(), 1);
        c.resume();
        // Ten seconds after the resume the second line is on disk, in the same single entry.
        rig.clock.advance(10.0);
        QVERIFY(c.standby());
        QCOMPARE(c.history()->records().first().segments.size(), 2);
        QCOMPARE(c.history()->records().size(), 1);

        // The final save updates the same entry.
        rig.settings.setKeepRecordings(false);
        // The final save happens inside stop(): the checks right after it need no pumping.
        auto stop = c.stop();
        QCOMPARE(c.history()->records().size(), 1);
        QCOMPARE(c.history()->records().first().inProgress, std::optional<bool>(false));
    }

    void analysisRunsAfterTheFinalSave_data()
    {
        // keep: recordings kept; zh: how many microphone lines the fake reconciler turns Chinese;
        // calls: the engine calls in order; statuses: the status messages from the final save
        // onward.
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("zh");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("statuses");
        // With recordings kept, both channels are archived, then both reconciled, then both
        // diarised, microphone (我) before computer (电脑) each time.
        QTest::newRow("keep, Chinese found")
            << true << 1
            << QStringList{"archive 我", "archive 电脑", "reconcile 我", "reconcile 电脑", "diarize 我", "diarize 电脑"}
            << QStringList{"已结束 · 3 句存入历史", "正在分析中英文…", "正在分析说话人…", "已结束 · 1 句中文已识别"};
        QTest::newRow("keep, nothing Chinese")
            << true << 0
            << QStringList{"archive 我", "archive 电脑", "reconcile 我", "reconcile 电脑", "diarize 我", "diarize 电脑"}
            << QStringList{"已结束 · 3 句存入历史", "正在分析中英文…", "正在分析说话人…", "已结束 · 说话人已标注"};
        // Without kept recordings there is nothing to archive or reconcile, so only diarisation
        // runs and its status follows the save directly.
        QTest::newRow("recordings off") << false << 0 << QStringList{"diarize 我", "diarize 电脑"}
                                        << QStringList{"已结束 · 3 句存入历史", "正在分析说话人…",
                                                       "已结束 · 说话人已标注"};
    }

    void analysisRunsAfterTheFinalSave()
    {
        QFETCH(bool, keep);
        QFETCH(int, zh);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, statuses);
        Rig rig;
        rig.settings.setKeepRecordings(keep);
        // The computer channel has two speakers; the microphone one and a failure.
        rig.analysis.spans[AudioChannel::system] = {{QStringLiteral("b"), 0.0, 2.0}, {QStringLiteral("a"), 2.0, 9.0}};
        rig.analysis.diarizeFailures = {AudioChannel::mic};
        bool single = true;
        // The fake reconciler records whether it was told the conversation had one channel, and
        // when zh is set it relabels the microphone's first line as Chinese with one relabelling
        // counted.
        rig.analysis.reconcile = [&](QList<Segment> segments, AudioChannel channel, bool singleChannel) {
            single = singleChannel;
            LanguageReconciler::Reconciled result{std::move(segments), {}};
            if (channel == AudioChannel::mic && zh > 0) {
                result.segments[0].language = QStringLiteral("zh");
                result.segments[0].english = QStringLiteral("今天天气很好");
                result.outcome.relabelled = 1;
            }
            return result;
        };
        SessionController &c = rig.make();
        rig.startListening(AudioSource::both);
        rig.feed(AudioChannel::mic, -20, 1);
        rig.feed(AudioChannel::system, -20, 2);
        rig.transcribers.at(0)->onFinal(QStringLiteral("Mic line"), 0.5, 1.5);
        rig.transcribers.at(1)->onFinal(QStringLiteral("Computer one"), 0.5, 1.5);
        rig.transcribers.at(1)->onFinal(QStringLiteral("Computer two"), 3.0, 5.0);
        const QUuid id = *c.liveRecordID();
        QStringList seen;
        // Every status message is collected so that the whole sequence, not only the last one, can
        // be compared.
        connect(&c, &SessionController::statusMessageChanged, &c, [&] { seen << c.statusMessage(); });
        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        const QStringList before = logLines();
        auto stop = c.stop();
        // With these fake engines one pump is enough for the whole analysis to finish.
        Rig::pump();
        QCOMPARE(finished.size(), 1);
        // The signal's first argument is the id of the conversation that was analysed.
        QCOMPARE(finished.at(0).at(0).value<QUuid>(), id);
        QCOMPARE(rig.analysis.calls, calls);
        // Messages before the final save's message are cut off, so only the sequence from the save
        // onward is compared.
        QCOMPARE(seen.mid(seen.indexOf(QStringLiteral("已结束 · 3 句存入历史"))), statuses);
        // When recordings are kept, the reconciler must have been told the conversation had more
        // than one channel.
        QVERIFY(!keep || !single); // lines carry their channel

        const SessionRecord saved = c.history()->records().first();
        QCOMPARE(saved.inProgress, std::optional<bool>(false));
        // Worked through: the microphone line gets "-" because its diarisation failed; "Computer
        // one" (0.5–1.5 s) lies in span b and becomes 说话人 1, "Computer two" (3–5 s) lies in span a
        // and becomes 说话人 2.
        QCOMPARE(speakers(saved.segments.toList()), (QStringList{"-", "说话人 1", "说话人 2"}));
        if (keep) {
            // Archive names are the upper-case id without braces, a dash, the channel's label and
            // ".m4a".
            const QString base = id.toString(QUuid::WithoutBraces).toUpper();
            QCOMPARE(saved.audioFiles, (std::optional<QMap<QString, QString>>(
                                           {{QStringLiteral("我"), base + QStringLiteral("-我.m4a")},
                                            {QStringLiteral("电脑"), base + QStringLiteral("-电脑.m4a")}})));
        } else {
            QVERIFY(!saved.audioFiles);
        }
        // The title follows the reconciled first line only when recordings are kept.
        QCOMPARE(saved.title, zh > 0 ? QStringLiteral("今天天气很好") : QStringLiteral("Mic line"));
        const QStringList log = logSince(before);
        // The failed microphone diarisation and the computer channel's result are both logged with
        // their channel.
        QVERIFY(log.contains(QStringLiteral("⚠️ 说话人分离失败(我): 测试失败")));
        QVERIFY(log.contains(QStringLiteral("说话人分离: 电脑 声道检测到 2 人 (2 段)")));
        if (keep)
            QVERIFY(log.contains(zh > 0 ? QStringLiteral("中英分析: 我 声道 1 句判为中文, 另补 0 句")
                                        : QStringLiteral("中英分析: 我 声道全是 en-US")));
        // The raw recordings are gone after the analysis, whether or not recordings were kept.
        QCOMPARE(rig.rawFiles(), QStringList());
    }

    // Each channel's samples are loaded off the main thread and handed to the reconciler and the
    // diariser as loaded: a copy would hold a recording of hours twice and be made on the main
    // thread.
    void loadedSamplesAreHandedOnNotCopied()
    {
        Rig rig;
        SessionController &c = listeningToBoth(rig);
        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        auto stop = c.stop();
        Rig::pump();
        QCOMPARE(finished.size(), 1);
        // Four loads: each of the two channels once for the reconciler and once for the diariser.
        QCOMPARE(rig.analysis.loadedSamples.size(), 4); // reconciled and diarised, both channels
        // Comparing what was handed on with what was loaded checks that the engines received the
        // loaded samples themselves.
        QCOMPARE(rig.analysis.handedSamples, rig.analysis.loadedSamples);
    }

    void unchangedAnalysisKeepsTheStatusUnlessOverwritten()
    {
        Rig rig;
        rig.settings.setKeepRecordings(false);
        // A single speaker covers the whole microphone recording.
        rig.analysis.spans[AudioChannel::mic] = {{QStringLiteral("only"), 0.0, 9.0}};
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        rig.feed(AudioChannel::mic, -20, 1);
        rig.transcribers.at(0)->onFinal(QStringLiteral("One"), 0.0, 1.0);
        auto stop = c.stop();
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 1 句存入历史"));
        // With only one speaker found, no line gets a speaker label, and the status stays the save
        // message.
        QVERIFY(!c.history()->records().first().segments.first().speaker);

        // Every archive fails and nothing else changes: still not changed.
        rig.settings.setKeepRecordings(true);
        rig.analysis.archiveFailures = {AudioChannel::mic};
        // A second conversation; its microphone transcriber is the second created, hence at(1)
        // below.
        rig.startListening(AudioSource::microphone);
        rig.feed(AudioChannel::mic, -20, 1);
        rig.transcribers.at(1)->onFinal(QStringLiteral("Two"), 0.0, 1.0);
        auto second = c.stop();
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 1 句存入历史"));
        // The archive failed, so the record names no audio and the status is still the save
        // message.
        QVERIFY(!c.history()->records().first().audioFiles);
    }

    void deletedMeanwhileStaysDeleted()
    {
        Rig rig;
        rig.analysis.spans[AudioChannel::mic] = {{QStringLiteral("a"), 0.0, 1.0}, {QStringLiteral("b"), 1.0, 2.0}};
        SessionController &c = rig.make();
        // The diariser answers only when the test says so.
        SessionController::AnalysisEngines engines = rig.analysis.engines();
        // The test holds this future open, so the analysis waits at diarisation until reportResult
        // and reportFinished are called.
        QFutureInterface<QList<Span>> later;
        engines.diarize = [&](const std::vector<float> &) {
            later.reportStarted();
            return later.future();
        };
        c.setAnalysisEngines(engines);
        rig.startListening(AudioSource::microphone);
        rig.feed(AudioChannel::mic, -20, 1);
        rig.transcribers.at(0)->onFinal(QStringLiteral("One"), 0.0, 1.0);
        rig.transcribers.at(0)->onFinal(QStringLiteral("Two"), 1.0, 2.0);
        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        auto stop = c.stop();
        // The conversation is already saved and the analysis is waiting on the diariser when the
        // record is deleted.
        QCOMPARE(c.statusMessage(), QStringLiteral("正在分析说话人…"));
        const SessionRecord saved = c.history()->records().first();
        c.history()->remove(saved);
        later.reportResult(QList<Span>{{QStringLiteral("a"), 0.0, 1.0}, {QStringLiteral("b"), 1.0, 2.0}});
        later.reportFinished();
        QTRY_COMPARE(finished.size(), 1);
        // The late diarisation result does not bring the record back: neither the list nor the
        // folder holds it.
        QVERIFY(c.history()->records().isEmpty());
        QVERIFY(QDir(c.history()->dir()).entryList(QDir::Files).isEmpty());
        // The raw recording is removed even though its conversation is gone.
        QCOMPARE(rig.rawFiles(), QStringList());
    }

    void failedSavesAreNeverReportedAsSaved()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        rig.transcribers.at(0)->onFinal(QStringLiteral("One"), 0.0, 1.0);
        rig.transcribers.at(0)->onFinal(QStringLiteral("Two"), 1.0, 2.0);
        const QStringList before = logLines();
        // While `full` lives, writes fail, as the status and alert checks below show; resetting it
        // gives room again.
        auto full = std::make_unique<FileSizeLimit>(8);

        auto stop = c.stop();
        QCOMPARE(c.state(), SessionState::idle);
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 2 句未能保存，稍后重试"));
        QVERIFY(c.alert() && c.alert()->message.startsWith(QStringLiteral("会话未能保存到磁盘")));
        const QStringList written = logSince(before);
        QVERIFY(written.filter(QStringLiteral("❌ 会话保存失败")).size() >= 1);
        // No log line may begin with "会话已", so nothing in the log claims the conversation was
        // saved.
        QVERIFY(
            written.filter(QStringLiteral("会话已")).filter(QRegularExpression(QStringLiteral("^会话已"))).isEmpty());
        // The in-memory history still holds both lines even though the disk does not.
        QCOMPARE(c.history()->records().first().segments.size(), 2);

        // A second store failing while the first is unsaved replaces the alert with the
        // vocabulary's message.
        c.vocab()->toggle(QStringLiteral("word"), QStringLiteral("a word"), std::nullopt, QStringLiteral("t"));
        QVERIFY(c.alert()->message.startsWith(QStringLiteral("词汇本未能保存到磁盘")));
        // Retrying while the disk is still full reports failure.
        QVERIFY(!c.retryUnsavedSaves());

        // Room again: the retry (at the next autosave, stop or quit) writes both.
        full.reset();
        // Once there is room, one retry writes both the conversation and the vocabulary and clears
        // the alert.
        QVERIFY(c.retryUnsavedSaves());
        QCOMPARE(c.alert(), std::nullopt);
        // Fresh stores read back from disk prove both writes landed.
        QCOMPARE(savedRecords().first().segments.size(), 2);
        QCOMPARE(VocabStore().items().size(), 1);
    }

    // A full data folder: the status never claims the save, and the raw recording stays until its
    // archive is written and named by a saved record, at the quit or the next stop.
    void fullDiskKeepsTheAudioUntilItIsArchived_data()
    {
        QTest::addColumn<bool>("atQuit");
        // The retried archive is triggered by the quit in one row and by a second stop in the
        // other.
        QTest::newRow("quit") << true;
        QTest::newRow("next stop") << false;
    }

    void fullDiskKeepsTheAudioUntilItIsArchived()
    {
        QFETCH(bool, atQuit);
        Rig rig;
        rig.settings.setKeepRecordings(true);
        SessionController &c = rig.makeArchiving();
        rig.startListening(AudioSource::microphone);
        for (int i = 1; i <= 20; ++i)
            rig.feed(AudioChannel::mic, -20, float(i));
        rig.transcribers.at(0)->onFinal(QStringLiteral("One"), 0.0, 1.0);
        rig.transcribers.at(0)->onFinal(QStringLiteral("Two"), 1.0, 2.0);
        const QStringList raw = rig.rawFiles();
        QCOMPARE(raw.size(), 1);
        // Long enough to keep (the rest is silence).
        QVERIFY(QFile::resize(QDir(rig.rawFolder.path()).filePath(raw.first()), SessionAudioRecorder::minimumBytes));

        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        auto full = std::make_unique<FileSizeLimit>(8);
        auto stop = c.stop();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 2 句未能保存，稍后重试"));
        // The raw recording is left untouched while its archive cannot be written.
        QCOMPARE(rig.rawFiles(), raw);
        QVERIFY(!c.history()->records().first().audioFiles);

        full.reset();
        if (atQuit) {
            c.prepareToQuit();
        } else {
            rig.startListening(AudioSource::microphone);
            auto second = c.stop();
        }
        // Right after the quit or second stop the retried archive is running; the next line waits
        // for it to end.
        QVERIFY(c.analysisRunning());
        QTRY_VERIFY(!c.analysisRunning());
        const QList<SessionRecord> saved = savedRecords();
        // The second, lineless conversation adds no record: only the first one is on disk.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().segments.size(), 2);
        QVERIFY(saved.first().audioFiles && saved.first().audioFiles->contains(rawValue(AudioChannel::mic)));
        QCOMPARE(rig.rawFiles(), QStringList());
    }

    // The launch recovery removes a raw recording only once it is archived.
    void recoveryKeepsWhatItCouldNotArchive()
    {
        Rig rig;
        rig.settings.setKeepRecordings(true);
        rig.analysis.archiveFailures = {AudioChannel::mic};
        SessionRecord record;
        record.title = QStringLiteral("周会");
        record.date = rig.clock.currentDate();
        record.segments = {line(0, 1)};
        record.inProgress = false;
        {
            // A separate store, destroyed at the end of this block, writes the record before the
            // controller exists.
            HistoryStore store;
            store.save(record);
        }
        // The raw recording is placed where the recorder keeps them, under the name it would give
        // the record's microphone channel.
        const QString path = SessionAudioRecorder::temporaryFolder() + QLatin1Char('/')
                             + SessionAudioRecorder::fileName(record.id, AudioChannel::mic);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(SessionAudioRecorder::minimumBytes));
        file.close();

        SessionController &c = rig.make();
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        // Launch recovery reports through this signal; waiting up to 5 s for it.
        QVERIFY(recovered.wait(5000));
        // The archive failed, so the raw recording stays and the record names no audio.
        QVERIFY(QFile::exists(path));
        QVERIFY(!savedRecords().first().audioFiles);

        // The next stop tries again.
        rig.analysis.archiveFailures.clear();
        rig.startListening(AudioSource::microphone);
        auto stop = c.stop();
        QTRY_VERIFY(!c.analysisRunning());
        // After the next stop the archive succeeds, the raw file goes and the record names one
        // audio file.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(savedRecords().first().audioFiles->size(), 1);
    }

    // An archive that keeps failing (a read-only recordings folder, an encoder that refuses) is
    // tried less and less often, up to every ten minutes, and goes through once it can.
    void failingArchiveBacksOff()
    {
        Rig rig;
        const QString raw = stoppedWithoutItsArchive(rig);
        QVERIFY(!raw.isEmpty());
        SessionController &c = *rig.controller;
        const auto attempts = [&rig] { return rig.analysis.calls.count(QStringLiteral("archive 我")); };
        // One attempt so far: the one at the stop.
        QCOMPARE(attempts(), 1);
        // Retries 2, 6, 14, 30, 62 and 126 s after the failure.
        wait(rig, 180.0);
        QCOMPARE(attempts(), 7);
        // Then no more often than every ten minutes.
        wait(rig, 3600.0);
        // An hour at no more than one try per ten minutes allows six; three more are allowed for
        // the tries before the ten-minute gap is reached.
        QVERIFY2(attempts() <= 7 + 3 + 6, qPrintable(QString::number(attempts())));
        QVERIFY(rig.rawFiles().contains(raw));

        rig.analysis.archiveFailures.clear();
        // Ten minutes is one capped gap, enough for the next attempt, which now succeeds.
        wait(rig, 600.0);
        QTRY_VERIFY(!c.analysisRunning());
        QCOMPARE(rig.rawFiles(), QStringList());
        QCOMPARE(savedRecords().first().audioFiles->size(), 1);
    }

    // A retry that fails on the way (memory runs out while the audio is archived) ends all the
    // same: a quit does not wait for it, and the next round archives the recording.
    void aFailedRetryEndsAndTheNextOneArchives()
    {
        Rig rig;
        const QString raw = stoppedWithoutItsArchive(rig);
        QVERIFY(!raw.isEmpty());
        SessionController &c = *rig.controller;
        rig.analysis.archiveFailures.clear();
        // The archive no longer fails by itself, but throws while it runs, so this retry ends with
        // an exception.
        rig.analysis.whileArchiving = [](const QUuid &, AudioChannel) { throw std::bad_alloc(); };
        const QStringList before = logLines();
        wait(rig, SaveRetry::firstDelay);
        // Two attempts: the one at the stop and the retry after the first delay.
        QCOMPARE(rig.analysis.calls.count(QStringLiteral("archive 我")), 2);
        QVERIFY(!c.analysisRunning());
        QVERIFY(rig.rawFiles().contains(raw));
        // The exception is logged once, with its message, and the raw recording stays.
        QCOMPARE(logSince(before).filter(QStringLiteral("⚠️ 录音存档重试失败，原始录音稍后再试: std::bad_alloc")).size(),
                 1);

        rig.analysis.whileArchiving = nullptr;
        // Ten seconds is enough for the next round, which archives now that nothing throws.
        wait(rig, 10.0);
        QTRY_VERIFY(!c.analysisRunning());
        QCOMPARE(rig.rawFiles(), QStringList());
        QCOMPARE(savedRecords().first().audioFiles->size(), 1);
    }

    void rawRecordingsLeftBehindAreRecoveredAtLaunch()
    {
        Rig rig;
        rig.settings.setKeepRecordings(true);
        SessionRecord interrupted;
        interrupted.title = QStringLiteral("周会");
        interrupted.date = rig.clock.currentDate();
        interrupted.sourceLabel = QStringLiteral("同时听");
        interrupted.segments = {line(0, 1)};
        // The interrupted conversation is still marked in progress; quitEarly is a finished copy
        // under its own id.
        interrupted.inProgress = true;
        SessionRecord quitEarly = interrupted; // saved, but the process ended before archiving
        quitEarly.id = QUuid::createUuid();
        quitEarly.inProgress = false;
        {
            HistoryStore store;
            // Both are written by a store that is gone before the controller is made, as after an
            // earlier run.
            store.autosave(interrupted);
            store.autosave(quitEarly);
        }
        const QString folder = SessionAudioRecorder::temporaryFolder();
        const auto rawFile = [&](const QUuid &id, AudioChannel channel, qint64 size) {
            QFile file(folder + QLatin1Char('/') + SessionAudioRecorder::fileName(id, channel));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
        };
        // Two recordings long enough to keep and two 16-byte ones, one of which belongs to no
        // saved conversation.
        rawFile(interrupted.id, AudioChannel::mic, SessionAudioRecorder::minimumBytes);
        rawFile(interrupted.id, AudioChannel::system, 16); // too short to keep
        rawFile(quitEarly.id, AudioChannel::system, SessionAudioRecorder::minimumBytes);
        rawFile(QUuid::createUuid(), AudioChannel::mic, 16); // no conversation, too short to recover
        // A file that is not a recording, to check that recovery leaves it alone.
        QFile other(folder + QStringLiteral("/notes.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        SessionController &c = rig.make();
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(5000));
        const auto archiveName = [](const QUuid &id, AudioChannel channel) {
            return id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') + rawValue(channel)
                   + QStringLiteral(".m4a");
        };
        const QList<SessionRecord> records = savedRecords();
        QCOMPARE(records.size(), 2);
        for (const SessionRecord &r : records) {
            // The interrupted record had its microphone recording recovered, quitEarly its
            // computer one, each named the same way as at a stop.
            const AudioChannel channel = r.id == interrupted.id ? AudioChannel::mic : AudioChannel::system;
            QCOMPARE(r.audioFiles,
                     (std::optional<QMap<QString, QString>>({{rawValue(channel), archiveName(r.id, channel)}})));
        }
        const auto marked = std::find_if(records.begin(), records.end(),
                                         [&](const SessionRecord &r) { return r.id == interrupted.id; });
        QVERIFY(marked != records.end());
        // The interrupted conversation's title gains a prefix marking that it did not end
        // normally.
        QCOMPARE(marked->title, QStringLiteral("（未正常结束）周会"));
        // Two engine calls: one archive per recording long enough to keep; the short ones are not
        // processed.
        QCOMPARE(rig.analysis.calls.size(), 2);
        // Only the unrelated file remains: archived and too-short recordings are both removed.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
    }

    void quittingArchivesTheAudioAndSkipsTheAnalysis()
    {
        Rig rig;
        SessionController &c = listeningToBoth(rig);

        // A write failure on the way is told once, and the conversation goes on.
        rig.recorders.at(0)->failureHandler(AudioChannel::system);
        Rig::pump();
        QVERIFY(c.alert()
                && c.alert()->message.startsWith(QStringLiteral("录音写入失败（磁盘可能已满），「电脑」声道")));
        // The conversation keeps listening after the failure.
        QCOMPARE(c.state(), SessionState::listening);

        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        const QStringList before = logLines();
        // prepareToQuit comes before the stop, so the stop archives the audio and skips both
        // analyses.
        c.prepareToQuit();
        auto stop = c.stop();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!c.analysisRunning());
        QCOMPARE(rig.analysis.calls, (QStringList{"archive 我", "archive 电脑"}));
        QCOMPARE(c.history()->records().first().audioFiles->size(), 2);
        QVERIFY(logSince(before).contains(QStringLiteral("退出: 跳过中英与说话人分析")));
        QCOMPARE(rig.rawFiles(), QStringList());
    }

    void speakerMapping_data()
    {
        QTest::addColumn<QList<Segment>>("lines");
        QTest::addColumn<QList<Span>>("spans");
        QTest::addColumn<bool>("onlyChannel");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("tie goes to the first span")
            << QList<Segment>{line(0, 2, mic)} << QList<Span>{{"x", 0, 1}, {"y", 1, 2}} << false << 10.0
            << QStringList{"说话人 1"};
        // The first line ends exactly where x starts, no overlap, so its old label stays; the
        // second lies in x.
        QTest::newRow("touching is no overlap")
            << QList<Segment>{line(0, 2, mic, QStringLiteral("old")), line(2, 4, mic)}
            << QList<Span>{{"x", 2, 4}, {"y", 5, 6}} << false << 10.0 << QStringList{"old", "说话人 1"};
        // The open line ends at 3 s, the next later line's start, so it overlaps y for 2 s against
        // x's 1 s; it is labelled first and so is 说话人 1, and the 3–4 s line in x becomes 说话人 2.
        QTest::newRow("open line ends at the next later line")
            << QList<Segment>{line(0, std::nullopt, mic), line(3, 4, mic)}
            << QList<Span>{{"x", 0, 1}, {"y", 1, 3}, {"x", 3, 4}} << false << 10.0
            << QStringList{"说话人 1", "说话人 2"};
        // The last line is open, so it runs to the 30 s duration: 1 s in y against 21 s in x, the
        // same speaker as the first line.
        QTest::newRow("last open line reaches duration") << QList<Segment>{line(0, 1, mic), line(5, std::nullopt, mic)}
                                                         << QList<Span>{{"x", 0, 1}, {"y", 5, 6}, {"x", 9, 30}} << false
                                                         << 30.0 << QStringList{"说话人 1", "说话人 1"};
        // The 5–6 s line comes first in the list, so its span "late" is 说话人 1 though it starts
        // later.
        QTest::newRow("numbers follow the list, not time")
            << QList<Segment>{line(5, 6, mic), line(1, 2, mic)} << QList<Span>{{"early", 1, 2}, {"late", 5, 6}} << false
            << 10.0 << QStringList{"说话人 1", "说话人 2"};
        // With two channels, the unmarked and computer lines keep "-"; the 1–2 s microphone line
        // ties between x and y and takes x.
        QTest::newRow("two channels: other and unmarked lines untouched")
            << QList<Segment>{line(0, 1, none), line(0, 1, sys), line(1, 2, mic), line(2, 3, mic)}
            << QList<Span>{{"x", 0, 1.5}, {"y", 1.5, 3}} << false << 10.0
            << QStringList{"-", "-", "说话人 1", "说话人 2"};
        // When this is the only recording, the unmarked line is mapped too, taking x, and the
        // microphone line takes y.
        QTest::newRow("only this recording: unmarked lines too")
            << QList<Segment>{line(0, 1, none), line(0, 1, sys), line(1, 2, mic)}
            << QList<Span>{{"x", 0, 1}, {"y", 1, 2}} << true << 10.0 << QStringList{"说话人 1", "-", "说话人 2"};
    }

    void speakerMapping()
    {
        QFETCH(QList<Segment>, lines);
        QFETCH(QList<Span>, spans);
        QFETCH(bool, onlyChannel);
        QFETCH(double, duration);
        QFETCH(QStringList, labels);
        // The labels are written into `lines` in place.
        SpeakerTurnMapping::apply(lines, spans, AudioChannel::mic, onlyChannel, duration);
        QCOMPARE(speakers(lines), labels);
    }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestSessionArchive)
#include "tst_SessionArchive.moc"
