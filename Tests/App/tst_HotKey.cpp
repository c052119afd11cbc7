#include "App/HotKey.h"
#include "Platform/Core/DiagnosticsLog.h"

#include <QtTest>

// Runs on the offscreen platform: there is no X display, so there is no hot key.
class TestHotKey : public QObject {
    Q_OBJECT

private slots:
    void noXDisplayMeansNoHotKey()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        bool called = false;
        QVERIFY(!HotKey::create(37, 2304, [&called] { called = true; }));
        const QString line = DiagnosticsLog::shared().recentLines(1).value(0);
        QVERIFY2(line.contains(QStringLiteral("⚠️")) && line.contains(QStringLiteral("全局快捷键不可用")),
                 qPrintable(line));
        QVERIFY(!called);
    }
};

QTEST_MAIN(TestHotKey)
#include "tst_HotKey.moc"
