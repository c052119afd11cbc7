// Notifications over a private session bus, posted the way the README shows (gdbus, dbus-send)
// and by the centre itself.

#include "Platform/Desktop/DistributedNotificationCenter.h"
#include "Support/PrivateSessionBus.h"

#include <QProcess>
#include <QtTest>

#include <memory>

// Every case runs against a private session bus started in initTestCase. One observer on the test
// name collects notifications into received, and init() empties it before each case.
class TestDistributedNotificationCenter : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> bus;
    QList<DistributedNotification> received;
    // Counters for the flood case: messages handled and calls of the release hook.
    int flooded = 0;
    int releases = 0;

    static int run(const QString &program, const QStringList &arguments)
    {
        // QProcess::execute blocks until the program exits and returns its exit code, or a
        // negative value if it crashed or couldn't start.
        return QProcess::execute(program, arguments);
    }

private slots:
    void initTestCase()
    {
        bus = std::make_unique<PrivateSessionBus>();
        // Without a bus, every case is skipped with the bus's failure as the reason.
        if (!bus->isRunning())
            QSKIP(qPrintable(bus->failure()));
        auto &center = DistributedNotificationCenter::defaultCenter();
        QVERIFY(center.addObserver(QStringLiteral("vornalis.test"),
                                   [this](const DistributedNotification &n) { received.append(n); }));
    }

    void cleanupTestCase() { bus.reset(); }

    void init() { received.clear(); }

    void gdbusWithVariants()
    {
        // gdbus emits on the centre's own object path with a dictionary of variants holding a
        // string, an integer and a string array.
        QCOMPARE(run(QStringLiteral("gdbus"),
                     {QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("--object-path"),
                      DistributedNotificationCenter::objectPath, QStringLiteral("--signal"),
                      QStringLiteral("org.vornalis.Automation.Notify"), QStringLiteral("'vornalis.test'"),
                      QStringLiteral("{'source': <'microphone'>, 'page': <2>, 'list': <['a']>}")}),
                 0);
        // Delivery over the bus is asynchronous, so the count is polled while the event loop runs.
        QTRY_COMPARE(received.size(), 1);
        const DistributedNotification &n = received.first();
        QCOMPARE(n.name, QStringLiteral("vornalis.test"));
        QCOMPARE(n.string(QStringLiteral("source")), std::optional<QString>(QStringLiteral("microphone")));
        // Present but not strings: missing.
        QVERIFY(n.userInfo.contains(QStringLiteral("page")));
        // userInfo keeps the non-string entries; only string() filters them out.
        QCOMPARE(n.string(QStringLiteral("page")), std::nullopt);
        QCOMPARE(n.string(QStringLiteral("list")), std::nullopt);
    }

    void dbusSendWithStringsAnyPath()
    {
        // This signal comes from an unrelated object path and still reaches the observer.
        QCOMPARE(run(QStringLiteral("dbus-send"),
                     {QStringLiteral("--session"), QStringLiteral("--type=signal"), QStringLiteral("/elsewhere"),
                      QStringLiteral("org.vornalis.Automation.Notify"), QStringLiteral("string:vornalis.test"),
                      QStringLiteral("dict:string:string:channel,system,realtime,0")}),
                 0);
        // Another name and a signal without values: only the second reaches this observer.
        QCOMPARE(run(QStringLiteral("dbus-send"),
                     {QStringLiteral("--session"), QStringLiteral("--type=signal"), QStringLiteral("/x"),
                      QStringLiteral("org.vornalis.Automation.Notify"), QStringLiteral("string:vornalis.other")}),
                 0);
        QCOMPARE(run(QStringLiteral("dbus-send"),
                     {QStringLiteral("--session"), QStringLiteral("--type=signal"), QStringLiteral("/x"),
                      QStringLiteral("org.vornalis.Automation.Notify"), QStringLiteral("string:vornalis.test")}),
                 0);
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(0).string(QStringLiteral("channel")), std::optional<QString>(QStringLiteral("system")));
        QCOMPARE(received.at(0).string(QStringLiteral("realtime")), std::optional<QString>(QStringLiteral("0")));
        // The signal with no dictionary is still delivered, with an empty userInfo.
        QVERIFY(received.at(1).userInfo.isEmpty());
    }

    void postReachesObservers()
    {
        // post() sends over the bus, and this same process's observer hears it back.
        QVERIFY(DistributedNotificationCenter::post(QStringLiteral("vornalis.test"),
                                                    {{QStringLiteral("tab"), QStringLiteral("review")}}));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().string(QStringLiteral("tab")), std::optional<QString>(QStringLiteral("review")));
    }

    // A flood's messages leave freed pages behind; they go back to the system once more after its
    // last message, also when that comes after the flood's first release.
    void floodReleasesAfterItsLastMessage()
    {
        auto &center = DistributedNotificationCenter::defaultCenter();
        // The counting hook lets the test count releases; the default hook is put back at the end
        // for whatever runs after.
        center.setReleaseFreedMemory([this] { ++releases; });
        QVERIFY(center.addObserver(QStringLiteral("vornalis.flood"),
                                   [this](const DistributedNotification &) { ++flooded; }));
        const QMap<QString, QString> values{{QStringLiteral("source"), QStringLiteral("mic")}};
        const auto flood = [&values](int count) {
            for (int i = 0; i < count; ++i)
                QVERIFY(DistributedNotificationCenter::post(QStringLiteral("vornalis.flood"), values));
        };
        constexpr int kMessages = 12000;
        flood(kMessages);
        QTRY_COMPARE_WITH_TIMEOUT(flooded, kMessages, 60000);
        // 12000 posts make a flood; its first release must follow within five seconds of the last
        // one being handled.
        QTRY_COMPARE_WITH_TIMEOUT(releases, 1, 5000);
        flood(5);
        QTRY_COMPARE(flooded, kMessages + 5);
        // Five more messages after that first release must lead to another release after their
        // last message.
        const int atLastMessage = releases;
        QTRY_VERIFY_WITH_TIMEOUT(releases > atLastMessage, 5000);
        // A quiet second ends the watch.
        const int settled = releases;
        // Over 2.5 s with no messages the count must not move, so releases stop once traffic ends.
        QTest::qWait(2500);
        QCOMPARE(releases, settled);
        center.setReleaseFreedMemory(&FreedMemory::releaseInBackground);
    }
};

QTEST_GUILESS_MAIN(TestDistributedNotificationCenter)
#include "tst_DistributedNotificationCenter.moc"
