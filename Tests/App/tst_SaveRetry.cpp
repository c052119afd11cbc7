// Saves that failed are written again on their own while the application sits idle: no autosave,
// stop or quit has to come first for the promise "稍后会自动重试" to hold.

#include "App/SaveRetry.h"
#include "App/SessionFakes.h"
#include "Speech/SessionAudioRecorder.h"
#include "Support/FileSizeLimit.h"

#include <QSignalSpy>
#include <QtTest>

using namespace fakes;

namespace {

qsizetype savedLines()
{
    const QList<SessionRecord> saved = savedOnDisk();
    return saved.isEmpty() ? 0 : saved.first().segments.size();
}

// Moves the clock a second at a time, running what wakes, until `done` or `seconds` have passed.
double advanceUntil(Rig &rig, double seconds, const std::function<bool()> &done)
{
    double waited = 0.0;
    while (waited < seconds && !done()) {
        rig.clock.advance(1.0);
        waited += 1.0;
        Rig::pump();
    }
    return waited;
}

} // namespace

class TestSaveRetry : public QObject {
    Q_OBJECT

private slots:
    // Sixteen lines, the disk full after the first autosave, stopped, then room again 40 s later
    // with nothing else happening: the conversation and its audio reach the disk and the alert
    // goes.
    void failedSavesLandWhileIdle()
    {
        Rig rig;
        rig.settings.setKeepRecordings(true);
        SessionController &c = rig.makeArchiving();
        rig.startListening(AudioSource::microphone);
        const QStringList raw{rig.recordKeptAudio()};
        QVERIFY(!raw.first().isEmpty());
        rig.transcribers.at(0)->onFinal(QStringLiteral("Line 1"), 0.0, 1.0);
        rig.clock.advance(0.5);
        QCOMPARE(savedLines(), 1);

        auto full = std::make_unique<FileSizeLimit>(8);
        for (int i = 2; i <= 16; ++i)
            rig.transcribers.at(0)->onFinal(QStringLiteral("Line %1").arg(i), i, i + 1.0);
        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        auto stop = c.stop();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 16 句未能保存，稍后重试"));
        QVERIFY(c.alert() && c.alert()->message.contains(QStringLiteral("稍后会自动重试")));

        // Still full: the retries fail and say so, the first autosave stays what is on disk.
        advanceUntil(rig, 40.0, [] { return false; });
        QCOMPARE(savedLines(), 1);
        QCOMPARE(rig.rawFiles(), raw);
        QVERIFY(c.alert());

        full.reset();
        const double waited = advanceUntil(rig, SaveRetry::maxDelay, [] { return savedLines() == 16; });
        qInfo("saved %.0f s after the disk had room again", waited);
        QCOMPARE(savedLines(), 16);
        // The audio is archived beside it and its raw recording goes.
        QTRY_COMPARE(rig.rawFiles(), QStringList());
        QTRY_VERIFY(!c.analysisRunning());
        const SessionRecord saved = savedOnDisk().first();
        QCOMPARE(saved.inProgress, std::optional<bool>(false));
        QVERIFY(saved.audioFiles && saved.audioFiles->contains(rawValue(AudioChannel::mic)));
        QCOMPARE(c.alert(), std::nullopt);
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 16 句存入历史"));
    }

    // The conversation was saved at the stop, but the disk filled before its analysis was: the
    // status says the analysis is not saved until the retry writes it, then what it found.
    void analysisSavedLaterClearsItsFailure()
    {
        Rig rig;
        rig.settings.setKeepRecordings(true);
        SessionController &c = rig.make();
        std::unique_ptr<FileSizeLimit> full;
        rig.analysis.whileArchiving = [&full](const QUuid &, AudioChannel) {
            full = std::make_unique<FileSizeLimit>(8);
        };
        rig.startListening(AudioSource::microphone);
        QVERIFY(!rig.recordKeptAudio().isEmpty());
        for (int i = 1; i <= 16; ++i)
            rig.transcribers.at(0)->onFinal(QStringLiteral("Line %1").arg(i), i, i + 1.0);
        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        auto stop = c.stop();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(savedLines(), 16);
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 分析结果未能保存"));
        QVERIFY(!savedOnDisk().first().audioFiles);

        full.reset();
        advanceUntil(rig, SaveRetry::maxDelay, [] { return savedOnDisk().first().audioFiles.has_value(); });
        QVERIFY(savedOnDisk().first().audioFiles);
        QCOMPARE(c.alert(), std::nullopt);
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 说话人已标注"));
    }

    // A rewrite that failed on the worker thread (late translations) is retried there; the alert
    // goes as soon as that retry lands, not at the round after it.
    void retryOnTheWorkerClearsTheAlertWhenItLands()
    {
        Rig rig;
        SessionController &c = rig.make();
        QTRY_VERIFY(c.history()->isLoaded());
        SessionRecord record;
        record.title = QStringLiteral("周会");
        record.date = rig.clock.currentDate();
        record.sourceLabel = QStringLiteral("听我说");
        Segment heard;
        heard.english = QStringLiteral("Late words.");
        record.segments = {heard};
        QVERIFY(c.history()->save(record));

        auto full = std::make_unique<FileSizeLimit>(8);
        QList<Segment> lines = record.segments.toList();
        lines.first().chinese = QStringLiteral("迟到的话。");
        record.segments = lines;
        QVERIFY(c.history()->updateInBackground(record));
        c.history()->finishBackgroundWrites();
        QTRY_VERIFY(c.alert());
        full.reset();
        rig.clock.advance(SaveRetry::firstDelay);
        c.history()->finishBackgroundWrites();
        QTRY_COMPARE(c.alert(), std::nullopt);
        QCOMPARE(savedOnDisk().first().segments.first().chinese, lines.first().chinese);
    }

    // The back-off: soon at first, then less often, never rarer than the cap; a success ends it and
    // a later failure starts it afresh.
    void retriesBackOffUntilTheyLand()
    {
        ManualClock clock;
        QList<double> attempts;
        int failuresLeft = 6;
        SaveRetry retry(clock, [&] {
            attempts << clock.now();
            return --failuresLeft < 0;
        });
        QVERIFY(!retry.scheduled());
        retry.schedule();
        retry.schedule(); // already running: one run only
        clock.advance(200.0);
        QCOMPARE(attempts, (QList<double>{2, 6, 14, 30, 60, 90, 120}));
        QVERIFY(!retry.scheduled());

        attempts.clear();
        retry.schedule();
        clock.advance(10.0);
        QCOMPARE(attempts, (QList<double>{202}));
    }
};

QTEST_GUILESS_MAIN(TestSaveRetry)
#include "tst_SaveRetry.moc"
