/*
 * Checks that PermissionCenterAccess takes its microphone and screen-capture answers from a fake
 * sound-server probe. Each row sets whether the server reports a default source, a sink monitor,
 * or an error. The desktop fake records which settings panes were asked for, and a manual clock
 * drives the screen watch.
 */
#include "App/PermissionCenterAccess.h"
#include "Platform/Core/ManualClock.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "Platform/Desktop/PermissionProbe.h"

#include <QCoroTask>
#include <QtTest>

namespace {

class Probe final : public PermissionProbe {
public:
    PulseServerInfo info;
    QCoro::Task<PulseServerInfo> soundServer() override
    {
        PulseServerInfo answer = info;
        co_return answer;
    }
};

class Desktop final : public DesktopLinks {
public:
    QStringList panes;
    bool openSystemSettings(SettingsPane pane) override
    {
        panes << settingsPaneName(pane);
        return true;
    }
};

// Builds the probe's answer. An empty source or monitor name is what the rows mean by no input or
// no monitor.
PulseServerInfo server(bool input, bool monitor)
{
    PulseServerInfo info;
    info.defaultSinkName = QStringLiteral("out");
    info.defaultSinkMonitor = monitor ? QStringLiteral("out.monitor") : QString();
    info.defaultSourceName = input ? QStringLiteral("mic") : QString();
    return info;
}

} // namespace

// The start of a conversation asks the permission centre what this computer's sound server offers.
class TestPermissionCenterAccess : public QObject {
    Q_OBJECT

private slots:
    void answersFromTheSoundServer_data()
    {
        QTest::addColumn<bool>("input");
        QTest::addColumn<bool>("monitor");
        QTest::addColumn<bool>("serverAnswers");
        QTest::newRow("input and monitor") << true << true << true;
        QTest::newRow("no input") << false << true << true;
        QTest::newRow("no monitor") << true << false << true;
        // Both names are kept here but the probe reports an error, so microphone and screen are
        // both expected false.
        QTest::newRow("no sound server") << true << true << false;
    }
    void answersFromTheSoundServer()
    {
        QFETCH(bool, input);
        QFETCH(bool, monitor);
        QFETCH(bool, serverAnswers);
        Probe probe;
        probe.info = server(input, monitor);
        if (!serverAnswers)
            probe.info.error = QStringLiteral("Connection refused");
        ManualClock clock;
        Desktop desktop;
        PermissionCenterAccess access(
            std::make_unique<PermissionCenter>(PermissionCenter::Services{&probe, nullptr, {}, &clock, &desktop}));
        QVERIFY(access.center());

        // Speech authorization is expected to be granted in every row, even when the server
        // refuses.
        QVERIFY(QCoro::waitFor(access.requestSpeechAuthorization()));
        QCOMPARE(QCoro::waitFor(access.requestMicrophoneAccess()), input && serverAnswers);
        // Nothing read yet: not granted.
        QVERIFY(!access.screenCapturePreflight());
        access.center()->requestScreen();
        // Events are processed before and after the clock moves one watch interval, so the queued
        // work from requestScreen has run before the preflight is read.
        QCoreApplication::processEvents();
        clock.advance(PermissionCenter::kScreenWatchInterval);
        QCoreApplication::processEvents();
        QCOMPARE(access.screenCapturePreflight(), monitor && serverAnswers);
    }
};

QTEST_GUILESS_MAIN(TestPermissionCenterAccess)
#include "tst_PermissionCenterAccess.moc"
