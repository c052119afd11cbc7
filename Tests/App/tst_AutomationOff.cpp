// With "automationEnabled" unset in a build that is not a development build, no command is
// observed; the onboarding request inside the application still works.

#include "App/PermissionCenter.h"
#include "App/SessionFakes.h"
#include "Platform/Desktop/DistributedNotificationCenter.h"
#include "Platform/Desktop/LocalNotificationCenter.h"

#include <QtTest>

using namespace fakes;

class TestAutomationOff : public QObject {
    Q_OBJECT

private slots:
    void commandsAreIgnored()
    {
        Rig rig;
        SessionController &c = rig.make();
        Rig::pump(); // the launch checks write their lines
        QVERIFY(!SessionController::automationPrefix(rig.settings));
        const QStringList log = logLines();
        for (const QString &name : {QStringLiteral("vornalis.start"), QStringLiteral("vornalis.dev.start"),
                                    QStringLiteral("vornalis.review"), QStringLiteral("vornalis.snapshot")}) {
            DistributedNotificationCenter::defaultCenter().dispatch({name, {}});
            Rig::pump();
        }
        QCOMPARE(c.state(), SessionState::idle);
        QCOMPARE(c.reviewRequest(), 0);
        QCOMPARE(logSince(log), QStringList{});

        c.setOnboardingPage(1);
        LocalNotificationCenter::defaultCenter().post(QString::fromLatin1(vornalisShowOnboarding));
        Rig::pump();
        QVERIFY(c.showOnboarding());
        QCOMPARE(c.onboardingPage(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAutomationOff)
#include "tst_AutomationOff.moc"
