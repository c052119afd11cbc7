// The after-session analysis on real files: a conversation of two synthesised voices on one
// channel, written as that channel's raw recording, goes through the real archive, reconciler and
// diariser and comes back with its speakers labelled.

#include "App/ProductionSessionServices.h"
#include "App/SessionFakes.h"
#include "Audio/AudioArchiver.h"
#include "Support/AudioFixtures.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>

using namespace fakes;

namespace {

const QStringList kSentences = {
    QStringLiteral("Good morning, I wanted to talk about the schedule for next week."),
    QStringLiteral("Sure, I have some time on Tuesday afternoon if that works for you."),
    QStringLiteral("Tuesday is fine, but I need to leave the office before five."),
    QStringLiteral("Then let us meet at two o'clock in the small conference room."),
    QStringLiteral("Should we invite the people from the design team as well?"),
    QStringLiteral("Yes, they know the most about the new product and its problems."),
    QStringLiteral("I will send everyone an invitation as soon as we finish here."),
    QStringLiteral("Please attach the latest version of the report to the message."),
    QStringLiteral("Of course, and I will add the numbers from the last quarter."),
    QStringLiteral("That would help a lot, the sales figures were quite surprising."),
};

struct Turn {
    QString text;
    int voice;
    double start;
    double end;
};

// Each sentence in turn by slt and rms, with a pause between; the times are the loud part.
bool converse(std::vector<float> &samples, QList<Turn> &turns, QString *error)
{
    const QStringList voices{QStringLiteral("slt"), QStringLiteral("rms")};
    const std::vector<float> pause(AudioFixtures::sampleRate * 6 / 10, 0.0f);
    for (int i = 0; i < kSentences.size(); ++i) {
        const std::vector<float> speech = AudioFixtures::speak(voices[i % 2], kSentences[i], error);
        if (speech.empty())
            return false;
        size_t first = speech.size();
        size_t last = 0;
        for (size_t f = 0; f + 160 <= speech.size(); f += 160) {
            double energy = 0.0;
            for (size_t k = f; k < f + 160; ++k)
                energy += double(speech[k]) * speech[k];
            if (10.0 * std::log10(energy / 160.0 + 1e-12) > -45.0) {
                first = std::min(first, f);
                last = f + 160;
            }
        }
        const double offset = double(samples.size()) / AudioFixtures::sampleRate;
        turns.append({kSentences[i], i % 2, offset + double(first) / AudioFixtures::sampleRate,
                      offset + double(last) / AudioFixtures::sampleRate});
        samples.insert(samples.end(), speech.begin(), speech.end());
        samples.insert(samples.end(), pause.begin(), pause.end());
    }
    return true;
}

// Hands the prepared file over as the microphone's raw recording.
struct PreparedRecorder final : ::SessionRecorder {
    QString path;
    void append(const PcmBuffer &, AudioChannel) override {}
    RecordingFiles finish() override { return {{AudioChannel::mic, path}}; }
};

} // namespace

class TestAfterSessionAnalysis : public QObject {
    Q_OBJECT

    std::vector<float> m_samples;
    QList<Turn> m_turns;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
            QSKIP("flite and sox are needed: run scripts/setup");
        QString error;
        QVERIFY2(converse(m_samples, m_turns, &error), qPrintable(error));
    }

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

        const QString raw = SessionAudioRecorder::temporaryFolder() + QStringLiteral("/vornalis-test-我.pcm");
        {
            QFile file(raw);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char *>(m_samples.data()), qint64(m_samples.size() * sizeof(float)));
        }
        SessionServices services = rig.services();
        services.makeRecorder = [raw] {
            auto recorder = std::make_shared<PreparedRecorder>();
            recorder->path = raw;
            return std::shared_ptr<SessionRecorder>(recorder);
        };
        services.cleanupRecordings = [](const RecordingFiles &files) { SessionAudioRecorder::cleanup(files); };
        rig.controller = std::make_unique<SessionController>(services);
        SessionController &c = *rig.controller;

        rig.startListening(AudioSource::microphone);
        for (const Turn &turn : std::as_const(m_turns))
            rig.transcribers.at(0)->onFinal(turn.text, turn.start, turn.end);
        rig.clock.advance(m_turns.last().end + 1.0);
        const QUuid id = *c.liveRecordID();

        QSignalSpy finished(&c, &SessionController::afterSessionAnalysisFinished);
        auto stop = c.stop();
        QVERIFY(stop.isReady());
        QVERIFY(c.statusMessage().startsWith(QStringLiteral("正在分析")));
        QVERIFY(finished.wait(240000));
        QCOMPARE(finished.at(0).at(0).value<QUuid>(), id);

        const SessionRecord saved = c.history()->records().first();
        QCOMPARE(saved.id, id);
        QCOMPARE(saved.segments.size(), m_turns.size());
        // The first voice is speaker 1, the other speaker 2, line by line.
        for (int i = 0; i < m_turns.size(); ++i)
            QCOMPARE(saved.segments.at(i).speaker,
                     std::optional<QString>(m_turns.at(i).voice == 0 ? QStringLiteral("说话人 1") : QStringLiteral("说话人 2")));
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 说话人已标注"));

        const QString archive = id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-我.m4a");
        const QStringList archived = QDir(AudioArchiver::recordingsDir()).entryList(QDir::Files);
        if (keep) {
            QCOMPARE(saved.audioFiles, (std::optional<QMap<QString, QString>>({{QStringLiteral("我"), archive}})));
            QCOMPARE(archived, QStringList{archive});
            QVERIFY(QFileInfo(AudioArchiver::recordingsDir() + QLatin1Char('/') + archive).size() > 1000);
        } else {
            QVERIFY(!saved.audioFiles);
            QCOMPARE(archived, QStringList());
        }
        QVERIFY(!QFile::exists(raw));
        QCOMPARE(QDir(SessionAudioRecorder::temporaryFolder()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAfterSessionAnalysis)
#include "tst_AfterSessionAnalysis.moc"
