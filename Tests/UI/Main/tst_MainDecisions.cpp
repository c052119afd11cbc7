// What the main window shows, decided without widgets: the status phrase and time strings, the
// toolbar's status item, the level meter's segments and the mascot's pose.

#include "UI/Main/LevelScale.h"
#include "UI/Main/MascotPose.h"
#include "UI/Main/StatusText.h"

#include <QtTest>

#include <cmath>

using Seg = LevelScale::Segment;

// Each `_data` slot fills a table that its paired slot runs once per row, fetching columns by name
// and type. The other slots check StatusText, LevelScale and MascotPose directly, with no widget.
class TestMainDecisions : public QObject {
    Q_OBJECT

private slots:
    void statusPhrase_data()
    {
        QTest::addColumn<SessionState>("state");
        QTest::addColumn<AudioSource>("source");
        QTest::addColumn<bool>("standby");
        QTest::addColumn<bool>("recognising");
        QTest::addColumn<QString>("phrase");
        const auto idle = SessionState::idle, prep = SessionState::preparing;
        const auto listen = SessionState::listening, paused = SessionState::paused;
        // Idle and preparing rows expect back the message passed as the last argument of
        // statusPhrase, whatever the source, standby and recognising flags are.
        QTest::newRow("idle: the status text") << idle << AudioSource::both << false << false << "准备就绪";
        QTest::newRow("preparing: the status text") << prep << AudioSource::microphone << false << true << "准备就绪";
        QTest::newRow("paused") << paused << AudioSource::both << true << true << "已暂停 · 空格继续";
        QTest::newRow("both, waiting") << listen << AudioSource::both << false << false
                                       << "聆听中 · 你 + 电脑 · 等待声音";
        QTest::newRow("mic, recording") << listen << AudioSource::microphone << false << true << "聆听中 · 你 · 记录中";
        // Both standby and recognising are true here, and the expected text is the standby
        // wording, so standby takes precedence over recording.
        QTest::newRow("system, standby wins")
            << listen << AudioSource::system << true << true << "聆听中 · 电脑 · 低功耗待命";
    }
    void statusPhrase()
    {
        QFETCH(SessionState, state);
        QFETCH(AudioSource, source);
        QFETCH(bool, standby);
        QFETCH(bool, recognising);
        QFETCH(QString, phrase);
        QCOMPARE(StatusText::statusPhrase(state, source, standby, recognising, QStringLiteral("准备就绪")), phrase);
    }

    void timeStrings_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0:00";
        // 59.9 s reads 0:59, so fractional seconds are dropped rather than rounded up.
        QTest::newRow("just under a minute") << 59.9 << "0:59";
        QTest::newRow("a minute") << 60.0 << "1:00";
        // Minutes keep counting past 59: 3600 s reads 60:00, with no hours field.
        QTest::newRow("an hour does not wrap") << 3600.0 << "60:00";
        QTest::newRow("62:03") << 3723.0 << "62:03";
        // NaN elapsed time must give 0:00 instead of a meaningless string.
        QTest::newRow("not a number") << std::nan("") << "0:00";
    }
    void timeStrings()
    {
        QFETCH(double, elapsed);
        QFETCH(QString, text);
        QCOMPARE(StatusText::timeString(elapsed), text);
    }

    void listenedLineAndDownload()
    {
        // 187 s is 3 min 7 s, so the time part uses the same m:ss form as timeString.
        QCOMPARE(StatusText::listenedLine(187, 12), QStringLiteral("3:07 · 记下 12 句"));
        QCOMPARE(StatusText::listenedLine(5, 0), QStringLiteral("0:05 · 记下 0 句"));
        // The fraction is scaled to percent and truncated: 0.427 gives 42 and 0.999 gives 99, so
        // only exactly 1.0 shows 100%.
        QCOMPARE(StatusText::downloadText(0.427), QStringLiteral("准备中 42%"));
        QCOMPARE(StatusText::downloadText(0.999), QStringLiteral("准备中 99%"));
        QCOMPARE(StatusText::downloadText(1.0), QStringLiteral("准备中 100%"));
    }

    void toolbarStatus()
    {
        using StatusText::toolbarStatus;
        const QString message = QStringLiteral("准备就绪");
        // A download shows whatever the state.
        for (SessionState state : {SessionState::idle, SessionState::listening}) {
            const auto status = toolbarStatus(state, 0.427, message);
            QCOMPARE(status.progress, std::optional<double>(0.427));
            QCOMPARE(status.text, QStringLiteral("准备中 42%"));
        }
        // Without a download, preparing shows the given message, idle carries no progress value
        // and paused shows empty text.
        QCOMPARE(toolbarStatus(SessionState::preparing, std::nullopt, message).text, message);
        QVERIFY(!toolbarStatus(SessionState::idle, std::nullopt, message).progress);
        QVERIFY(toolbarStatus(SessionState::paused, std::nullopt, message).text.isEmpty());
    }

    void levelSegments_data()
    {
        QTest::addColumn<float>("db");
        QTest::addColumn<int>("segments");
        QTest::addColumn<QString>("row"); // . unlit, g green, y yellow, r red
        QTest::newRow("-90 lights none") << -90.0f << 16 << "................";
        QTest::newRow("-60 lights none") << -60.0f << 16 << "................";
        // The rows fit a linear span from -60 dB (none lit) to 0 dB (all lit): -30 gives 30/60·16
        // = 8 segments, and -7.5 gives 52.5/60·16 = 14.
        QTest::newRow("-30 lights 8, all green") << -30.0f << 16 << "gggggggg........";
        QTest::newRow("-7.5 lights 14") << -7.5f << 16 << "gggggggggggyyy..";
        // At 16 segments the top two are red and the three below them yellow; the rest are green.
        QTest::newRow("0 lights all") << 0.0f << 16 << "gggggggggggyyyrr";
        QTest::newRow("above 0 clamps") << 12.0f << 16 << "gggggggggggyyyrr";
        QTest::newRow("none") << 0.0f << 0 << "";
        // With only three segments the two red ones keep their place and yellow takes the one
        // left, so no green is shown.
        QTest::newRow("few segments: red first") << 0.0f << 3 << "yrr";
    }
    void levelSegments()
    {
        QFETCH(float, db);
        QFETCH(int, segments);
        QFETCH(QString, row);
        // One character per segment turns the whole meter into a string, so a mismatch shows the
        // full row in one comparison.
        QString drawn;
        for (int i = 0; i < segments; ++i) {
            switch (LevelScale::segment(i, db, segments)) {
            case Seg::unlit: drawn += QLatin1Char('.'); break;
            case Seg::green: drawn += QLatin1Char('g'); break;
            case Seg::yellow: drawn += QLatin1Char('y'); break;
            case Seg::red: drawn += QLatin1Char('r'); break;
            }
        }
        QCOMPARE(drawn, row);
    }

    void mascotPose_data()
    {
        QTest::addColumn<SessionState>("state");
        QTest::addColumn<float>("db");
        QTest::addColumn<bool>("standby");
        QTest::addColumn<double>("earY");
        QTest::addColumn<bool>("eyesClosed");
        QTest::addColumn<int>("arcs");
        QTest::addColumn<double>("firstRadius");
        QTest::addColumn<double>("firstOpacity");
        QTest::addColumn<bool>("animating");
        const auto listen = SessionState::listening;
        QTest::newRow("idle") << SessionState::idle << -10.0f << false << 12.0 << false << 0 << 0.0 << 0.0 << false;
        QTest::newRow("preparing") << SessionState::preparing << -10.0f << false << 12.0 << false << 0 << 0.0 << 0.0
                                   << false;
        QTest::newRow("paused droops") << SessionState::paused << -10.0f << false << 15.0 << true << 0 << 0.0 << 0.0
                                       << false;
        QTest::newRow("silent: one quiet arc")
            << listen << -90.0f << false << 12.0 << false << 1 << 8.0 << 0.25 << true;
        // The expected values fit a level fraction of (db + 55) / 45: 2.25 dB above -55 lowers the
        // ears by 3·2.25/45 and widens the first arc by 25% of that fraction. It still counts as
        // quiet, with one arc at 0.25 opacity.
        QTest::newRow("at -52.75 still quiet") << listen << -52.75f << false << 12.0 - 3 * (2.25 / 45) << false << 1
                                               << 8 * (1 + 0.25 * 2.25 / 45) << 0.25 << true;
        // Only 0.25 dB louder than the row before crosses into three arcs at 0.9 opacity, so the
        // threshold lies between -52.75 and -52.5.
        QTest::newRow("just above: three arcs") << listen << -52.5f << false << 12.0 - 3 * (2.5 / 45) << false << 3
                                                << 8 * (1 + 0.25 * 2.5 / 45) << 0.9 << true;
        // At -10 dB the fraction reaches 1: the ears drop to 12 - 3 = 9 and the first arc grows to
        // 8·1.25 = 10.
        QTest::newRow("loud: three arcs") << listen << -10.0f << false << 9.0 << false << 3 << 10.0 << 0.9 << true;
        // Standby keeps the listening pose but turns animation off.
        QTest::newRow("standby: listening rules, no ticker")
            << listen << -10.0f << true << 9.0 << false << 3 << 10.0 << 0.9 << false;
    }
    void mascotPose()
    {
        QFETCH(SessionState, state);
        QFETCH(float, db);
        QFETCH(bool, standby);
        QFETCH(double, earY);
        QFETCH(bool, eyesClosed);
        QFETCH(int, arcs);
        QFETCH(double, firstRadius);
        QFETCH(double, firstOpacity);
        QFETCH(bool, animating);
        // A time at the middle of a breath (sin = 0) and outside a blink.
        const double t = 2.6 * 100;
        const MascotPose pose = MascotPose::at(state, db, standby, t);
        QVERIFY(std::abs(pose.earY - earY) < 1e-4);
        QCOMPARE(pose.eyesClosed, eyesClosed);
        QCOMPARE(pose.arcCount, arcs);
        if (arcs > 0) {
            QVERIFY(std::abs(pose.arcRadius[0] - firstRadius) < 1e-4);
            // Opacity is compared exactly because the expected values are constants, not results
            // of arithmetic.
            QCOMPARE(pose.arcOpacity[0], firstOpacity);
        }
        QCOMPARE(pose.animating, animating);
    }

    void mascotBreathesBlinksAndGrowsWithTheLevel()
    {
        // Top of a breath (a quarter of 2.6 s): +3 %, plus 5 % at full level while listening.
        const double top = 2.6 / 4 + 2.6 * 100;
        QVERIFY(std::abs(MascotPose::at(SessionState::idle, 0, false, top).scale - 1.03) < 1e-9);
        QVERIFY(std::abs(MascotPose::at(SessionState::listening, -10, false, top).scale - 1.08) < 1e-9);
        const MascotPose loud = MascotPose::at(SessionState::listening, -10, false, top);
        // The arcs step outward by 6.25 and fade by 0.25 each: 10, 16.25, 22.5 and 0.9, 0.65, 0.4.
        QCOMPARE(loud.arcRadius[1], 16.25);
        QCOMPARE(loud.arcRadius[2], 22.5);
        QVERIFY(qFuzzyCompare(loud.arcOpacity[1], 0.65));
        QVERIFY(qFuzzyCompare(loud.arcOpacity[2], 0.4));
        // A 0.12 s blink every 4.1 s.
        QVERIFY(MascotPose::at(SessionState::idle, -90, false, 4.1 * 10 + 0.05).eyesClosed);
        QVERIFY(!MascotPose::at(SessionState::idle, -90, false, 4.1 * 10 + 0.2).eyesClosed);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp rather than a
// header.
QTEST_MAIN(TestMainDecisions)
#include "tst_MainDecisions.moc"
