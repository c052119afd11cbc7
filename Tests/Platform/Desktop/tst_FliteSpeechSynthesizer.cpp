// Reading aloud as the views do it (the shared pronouncer over flite), heard on the monitor of a
// private PulseAudio server's output; a sound output that fails is logged.

#include "Model/Pronouncer.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Support/PulseTestServer.h"
#include "Support/SinkMonitor.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <dlfcn.h>

namespace {

// Log lines written since `before` was read.
QStringList linesSince(const QStringList &before)
{
    QStringList lines = DiagnosticsLog::shared().recentLines(200);
    for (const QString &line : before)
        lines.removeOne(line);
    return lines;
}

bool logged(const QStringList &lines, const QString &text)
{
    return std::any_of(lines.begin(), lines.end(), [&text](const QString &line) { return line.contains(text); });
}

} // namespace

class TestFliteSpeechSynthesizer : public QObject {
    Q_OBJECT

    // One server for the process: Qt's sound output stays with the server it first reached.
    std::unique_ptr<PulseTestServer> m_server;
    std::unique_ptr<TestEnvironment> m_environment;

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<PulseTestServer>();
        if (!m_server->isRunning())
            QSKIP(qPrintable(m_server->failure()));
        m_environment = std::make_unique<TestEnvironment>();
    }

    void aLineIsHeard()
    {
        SinkMonitor monitor(PulseTestServer::outputSink);
        QVERIFY(monitor.isRecording());
        QTest::qWait(300);
        const QStringList before = DiagnosticsLog::shared().recentLines(200);
        // The voice's library is opened by the first word, not at launch.
        QVERIFY(!dlopen(FLITE_VOICE_LIBRARY, RTLD_NOW | RTLD_NOLOAD));
        // A word of the vocabulary book, then a line of the review tab: the line cuts the word off.
        Pronouncer::say(QStringLiteral("budget"));
        QVERIFY(dlopen(FLITE_VOICE_LIBRARY, RTLD_NOW | RTLD_NOLOAD));
        Pronouncer::say(QStringLiteral("Let's review the budget before the meeting ends."));
        // About two seconds of speech; a second of it is plenty.
        QTRY_VERIFY_WITH_TIMEOUT(SinkMonitor::loudness(monitor.heardSoFar(), 0.02).windows >= 50, 15000);
        QTest::qWait(3000);
        const QList<double> levels = monitor.stop();
        QVERIFY(SinkMonitor::loudness(levels, 0.02).first > 5);
        // Over at the end of the line.
        for (qsizetype i = levels.size() - 25; i < levels.size(); ++i)
            QVERIFY2(levels[i] < 0.01, qPrintable(QString::number(levels[i])));
        for (const QString &line : linesSince(before))
            QVERIFY2(!line.contains(QStringLiteral("❌")), qPrintable(line));
    }

    void hushCutsALineOff()
    {
        SinkMonitor monitor(PulseTestServer::outputSink);
        QVERIFY(monitor.isRecording());
        QTRY_VERIFY(monitor.heardSoFar().size() > 10);
        Pronouncer::say(QStringLiteral("A long line that goes on for a good many seconds, far longer than it takes "
                                       "the window that asked for it to go away, and then some more words."));
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.heardSoFar().isEmpty() && monitor.heardSoFar().last() > 0.02, 15000);
        Pronouncer::hush();
        // Within moments, and for good.
        const auto silent = [&monitor] {
            const QList<double> levels = monitor.heardSoFar();
            return levels.size() > 50
                   && std::all_of(levels.end() - 50, levels.end(), [](double l) { return l < 0.01; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(silent(), 10000);
        QTest::qWait(2000);
        QVERIFY(silent());
    }

    void withoutASoundOutputItSaysSo()
    {
        const QStringList before = DiagnosticsLog::shared().recentLines(200);
        m_server->stop();
        Pronouncer::say(QStringLiteral("Nobody hears this."));
        QTRY_VERIFY_WITH_TIMEOUT(logged(linesSince(before), QStringLiteral("❌ 朗读失败：声音输出出错")), 30000);
    }
};

QTEST_MAIN(TestFliteSpeechSynthesizer)
#include "tst_FliteSpeechSynthesizer.moc"
