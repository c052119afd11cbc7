/*
 * Checks that ExitDeadline::arm runs its callback after its time and not before.
 */
#include "App/ExitDeadline.h"

#include <QtTest>

#include <atomic>
#include <memory>

class TestExitDeadline : public QObject {
    Q_OBJECT

private slots:
    void expiresOnItsOwnThreadAfterTheTime()
    {
        auto expired = std::make_shared<std::atomic_bool>(false);
        ExitDeadline::arm(0.2, [expired] { *expired = true; });
        QTest::qWait(50);
        // At 50 ms the 0.2 s deadline must not have fired yet; QTRY_VERIFY then polls until it
        // does.
        QVERIFY(!*expired);
        QTRY_VERIFY(*expired);
    }
};

QTEST_GUILESS_MAIN(TestExitDeadline)
#include "tst_ExitDeadline.moc"
