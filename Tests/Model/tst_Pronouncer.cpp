/*
 * Tests that Pronouncer builds its speech engine through the factory it is given only when the
 * first word is spoken, and then reuses it. It also checks that each word cuts off the one before,
 * and that an unavailable engine is reported once in the shared diagnostics log. FakeSynthesizer
 * writes each call as a text line into a Calls object owned by the test, so the calls can still be
 * read after the Pronouncer has taken ownership of the synthesizer.
 */
#include "Model/Pronouncer.h"

#include "Platform/Core/DiagnosticsLog.h"

#include <QtTest>

namespace {

struct Calls {
    QStringList log;
};

class FakeSynthesizer final : public SpeechSynthesizer {
public:
    FakeSynthesizer(Calls &calls, bool available) : m_calls(calls), m_available(available) {}
    bool isAvailable() const override { return m_available; }
    void stopImmediately() override { m_calls.log.append(QStringLiteral("stop")); }
    void speak(const QString &text, const QString &language, double rate) override
    {
        m_calls.log.append(QStringLiteral("speak %1 %2 %3").arg(text, language).arg(rate));
    }

private:
    // Held by reference: each test declares its Calls before the Pronouncer, so the log outlives
    // the synthesizer that writes to it.
    Calls &m_calls;
    bool m_available;
};

// Counts the lines that contain the text, not how many times the text occurs.
int count(const QStringList &lines, const QString &text)
{
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(text); }));
}

} // namespace

class TestPronouncer : public QObject {
    Q_OBJECT

private slots:
    void eachWordCutsOffTheOneBefore()
    {
        Calls calls;
        int made = 0;
        Pronouncer pronouncer([&] {
            ++made;
            return std::make_unique<FakeSynthesizer>(calls, true);
        });
        // The factory has not run at construction; after two words it has run exactly once.
        QCOMPARE(made, 0);
        pronouncer.speak(QStringLiteral("budget"));
        pronouncer.speak(QStringLiteral("tight"));
        QCOMPARE(made, 1);
        // Each word is preceded by a stop and spoken as en-US at rate 0.45.
        QCOMPARE(calls.log, (QStringList{"stop", "speak budget en-US 0.45", "stop", "speak tight en-US 0.45"}));
    }

    void withoutEngineItLogsOnceAndStaysSilent()
    {
        Calls calls;
        Pronouncer pronouncer([&] { return std::make_unique<FakeSynthesizer>(calls, false); });
        // The diagnostics log is shared by the whole process, so the test counts earlier warnings
        // first and expects exactly one more after two words.
        const int before = count(DiagnosticsLog::shared().recentLines(200), QStringLiteral("单词朗读不可用"));
        pronouncer.speak(QStringLiteral("a"));
        pronouncer.speak(QStringLiteral("b"));
        // An unavailable engine receives neither a stop nor a speak.
        QVERIFY(calls.log.isEmpty());
        QCOMPARE(count(DiagnosticsLog::shared().recentLines(200),
                       QStringLiteral("⚠️ 没有可用的语音引擎 (flite)，单词朗读不可用")),
                 before + 1);
    }
};

QTEST_GUILESS_MAIN(TestPronouncer)
#include "tst_Pronouncer.moc"
