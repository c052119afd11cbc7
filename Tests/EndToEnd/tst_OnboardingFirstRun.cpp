// The first launch of the real application on its virtual display: the onboarding comes up by
// itself, its permissions page reads the private sound server's devices, and taking the
// microphone away shows at the next check.

#include "Support/EndToEndApp.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

namespace {

// Runs pactl against the private server (PULSE_SERVER points there while it runs).
bool pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const QString kAllGranted = QStringLiteral("^引导页检查: 麦克风 已授权 · 语音识别 已授权 · 电脑声音 已授权");

} // namespace

class TestOnboardingFirstRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is needed: run scripts/setup");
    }

    void permissionsFollowTheSoundServer()
    {
        EndToEndApp app(false);
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        // Shown by itself, and checked once as it opens.
        const std::optional<QString> sheet = app.xdotool({"search", "--sync", "--onlyvisible", "--name", "^新手引导$"});
        QVERIFY2(sheet && !sheet->isEmpty(), "the onboarding is not on the display");
        const QString id = sheet->section(QLatin1Char('\n'), 0, 0);
        QVERIFY(app.waitForLog(kAllGranted, 30000).hasMatch());

        // "下一步", the filled capsule at the footer's right: the permissions page, checked again.
        // Without a window manager nothing keeps the sheet above the window it belongs to.
        QVERIFY(app.xdotool({"windowraise", id}));
        int from = app.messages().size();
        QVERIFY(app.xdotool({"mousemove", "--window", id, "492", "565", "click", "1"}));
        QVERIFY(app.waitForLog(kAllGranted, 30000, from).hasMatch());

        // The microphone goes away: the default source falls back to a monitor, which is no
        // microphone. Going to the next page and back checks again.
        QVERIFY(pactl({QStringLiteral("unload-module"), QStringLiteral("module-remap-source")}));
        from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("onboarding"), {{"page", "2"}}));
        QVERIFY(app.post(QStringLiteral("onboarding"), {{"page", "1"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^引导页检查: 麦克风 未授权 · 语音识别 已授权 · 电脑声音 已授权"), 30000,
                               from)
                    .hasMatch());
        QVERIFY(app.quit());
    }
};

QTEST_MAIN(TestOnboardingFirstRun)
#include "tst_OnboardingFirstRun.moc"
