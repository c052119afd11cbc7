// Files remembered in few bytes: every one remembered is found again, others almost never are,
// and a settings value that is not one written here remembers nothing.

#include "App/FingerprintSet.h"

#include <QRandomGenerator>
#include <QtTest>

class TestFingerprintSet : public QObject {
    Q_OBJECT

private slots:
    void rememberedFilesAreFoundAndOthersAreNot_data()
    {
        QTest::addColumn<int>("count");
        // Of 100,000 strangers, and the longest text.
        QTest::addColumn<int>("strangers");
        QTest::addColumn<int>("length");
        // About 23 bits a file.
        for (const int count : {0, 1, 2, 200, 30'000})
            QTest::addRow("%d", count) << count << 2 << 64 + count * 4;
        // More files share the text of 50,000 (every file found again, a stranger passing more
        // often), until each keeps its fewest bits: then a stranger passes one in 16 at worst.
        const int precise = 64 + int(FingerprintSet::preciseSize) * 4;
        QTest::addRow("%d", 55'000) << 55'000 << 2 << precise;
        QTest::addRow("%d", 150'000) << 150'000 << 100'000 / 16 << precise;
        QTest::addRow("%d", int(FingerprintSet::maxSize))
            << int(FingerprintSet::maxSize) << 100'000 / 16 << int(FingerprintSet::maxSize) * 7 / 6 + 64;
    }

    void rememberedFilesAreFoundAndOthersAreNot()
    {
        QFETCH(int, count);
        QFETCH(int, strangers);
        QFETCH(int, length);
        QRandomGenerator random(count);
        QList<quint64> prints;
        for (int i = 0; i < count; ++i)
            prints << random.generate64();
        const QString text = FingerprintSet::encode(prints);
        QVERIFY2(text.size() <= length, qPrintable(QString::number(text.size())));
        const FingerprintSet set = FingerprintSet::decode(text);
        // Cut to fewer bits, two files may keep the same fingerprint: it is kept once.
        QVERIFY(set.size() <= count);
        if (strangers <= 2)
            QCOMPARE(set.size(), count);
        for (const quint64 print : std::as_const(prints))
            QVERIFY(set.contains(print));
        int passed = 0;
        for (int i = 0; i < 100'000; ++i)
            passed += set.contains(random.generate64()) ? 1 : 0;
        QVERIFY2(passed <= strangers, qPrintable(QString::number(passed)));
    }

    void foreignTextRemembersNothing_data()
    {
        QTest::addColumn<QString>("text");
        const QString good = FingerprintSet::encode({1, 2, 3});
        QTest::newRow("empty") << QString();
        QTest::newRow("a name list") << QStringLiteral("broken-000.json,broken-001.json");
        QTest::newRow("a date") << QStringLiteral("2099-01-01T00:00:00.000Z");
        QTest::newRow("other version") << QString(good).replace(0, 1, QStringLiteral("9"));
        QTest::newRow("cut short") << good.left(good.lastIndexOf(QLatin1Char(':')) + 1);
        QTest::newRow("count too large") << QStringLiteral("1:22:20:999999999:AAAA");
        QTest::newRow("bits out of range") << QStringLiteral("1:99:20:1:AAAA");
    }

    void foreignTextRemembersNothing()
    {
        QFETCH(QString, text);
        const FingerprintSet set = FingerprintSet::decode(text);
        QCOMPARE(set.size(), 0);
        QVERIFY(!set.contains(1));
    }
};

QTEST_GUILESS_MAIN(TestFingerprintSet)
#include "tst_FingerprintSet.moc"
