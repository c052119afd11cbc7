/*
 * Drives Updater end to end against a local HTTPS feed server held in an UpdateWorld, with a
 * recording delegate and fake user interface and desktop objects. Each test publishes a feed of
 * signed downloads, builds an Updater from configuration() or a copy with one field broken, runs a
 * check and asserts what the delegate recorded, what the UI was shown, which paths the server was
 * asked for and what was saved in the downloads folder. init() gives each test a fresh world and
 * delegate, and cleanup() drops the world.
 */
#include "Platform/Update/Updater.h"
#include "Support/SmallFileSystem.h"
#include "Support/UpdateFakes.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestUpdater : public QObject {
    Q_OBJECT

    std::unique_ptr<UpdateWorld> m_world;
    // Reassigned in init() so calls recorded in one test never show up in the next.
    RecordingUpdaterDelegate m_delegate;

    QString downloads() const { return m_world->environment.downloadsFolder(); }

    // The valid baseline: the server's feed address and public key, current version 0.1.0, and the
    // server's certificate as an extra CA so its HTTPS is accepted; abortsWithItsReason breaks one
    // field of a copy.
    Updater::Configuration configuration() const
    {
        return {m_world->feed.feedUrl(),
                m_world->feed.publicKey(),
                QStringLiteral("0.1.0"),
                {m_world->feed.server.certificate()}};
    }

    std::unique_ptr<Updater> makeUpdater(const Updater::Configuration &configuration)
    {
        // The updater is given the address of m_delegate and the world's ui and desktop; each test
        // keeps its updater local, so it is gone before cleanup() resets the world.
        return std::make_unique<Updater>(configuration, &m_delegate, m_world->ui, m_world->desktop);
    }

    static bool check(Updater &updater)
    {
        // The spy exists before the call so that a checkFinished emitted inside checkForUpdates is
        // already recorded; wait() alone would then time out after 20 seconds.
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        // Some refusals come before anything is sent, within the call itself.
        return !finished.isEmpty() || finished.wait(20000);
    }

    QByteArray read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so comparing it with the package fails
        // instead of aborting the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        m_world = std::make_unique<UpdateWorld>();
        // Without a listening server every later request would fail, so the test stops here with a
        // clear message.
        QVERIFY2(m_world->feed.server.isListening(), "the local https server did not start");
        m_delegate = RecordingUpdaterDelegate();
    }

    void cleanup() { m_world.reset(); }

    void newerVersionIsSavedVerifiedAndRevealed()
    {
        const QByteArray package("the 0.2.0 package");
        // Three items: one older (0.0.9), one equal to the current 0.1.0 and one newer (0.2.0);
        // only the newer one may be found, offered and downloaded.
        m_world->feed.publishFeed(
            {m_world->feed.publishDownload(QStringLiteral("/old.tar.gz"), QStringLiteral("0.0.9"),
                                           QStringLiteral("0.0.9"), "old"),
             m_world->feed.publishDownload(QStringLiteral("/Vornalis-0.2.0.tar.gz"), QStringLiteral("0.2.0"),
                                           QStringLiteral("0.2"), package),
             m_world->feed.publishDownload(QStringLiteral("/same.tar.gz"), QStringLiteral("0.1.0"),
                                           QStringLiteral("0.1"), "same")});
        auto updater = makeUpdater(configuration());

        QVERIFY(check(*updater));
        // If anything aborted, its first message becomes the failure text.
        QVERIFY2(m_delegate.aborted.isEmpty(), qPrintable(m_delegate.aborted.value(0).message));
        QCOMPARE(m_delegate.found.size(), 1);
        QCOMPARE(m_delegate.found.first().version, QStringLiteral("0.2.0"));
        QCOMPARE(m_world->ui.offers.size(), 1);
        // The expected name is the last path part of the package address, placed inside the
        // downloads folder.
        const QString saved = downloads() + QStringLiteral("/Vornalis-0.2.0.tar.gz");
        QCOMPARE(read(saved), package);
        QCOMPARE(m_delegate.installing.size(), 1);
        QCOMPARE(m_world->desktop.revealed, QStringList{saved});
        QCOMPARE(m_world->ui.downloaded, QStringList{saved});

        // A second download keeps the first file.
        QVERIFY(check(*updater));
        // A second save under a taken name gets "-1" before the whole ".tar.gz" ending, not just
        // before ".gz".
        const QString second = downloads() + QStringLiteral("/Vornalis-0.2.0-1.tar.gz");
        QCOMPARE(read(second), package);
        QCOMPARE(read(saved), package);
    }

    // A full disk: the download is refused with the reason, nothing is shown as downloaded and
    // no empty file is left.
    void fullDiskIsAFailedSave()
    {
        // The test needs a small filesystem it can fill; where one cannot be mounted the test is
        // skipped with the reason given.
        SmallFileSystem disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.skipReason()));
        // The downloads folder is made a link into the small filesystem, so the updater's save
        // lands on the full disk.
        QVERIFY(QFile::link(disk.path(), downloads()));
        QVERIFY(disk.fill());
        m_world->feed.publishFeed(
            {m_world->feed.publishDownload(QStringLiteral("/Vornalis-0.2.0.tar.gz"), QStringLiteral("0.2.0"),
                                           QStringLiteral("0.2"), "the 0.2.0 package")});
        auto updater = makeUpdater(configuration());
        QVERIFY(check(*updater));
        QCOMPARE(m_delegate.aborted.size(), 1);
        QCOMPARE(m_delegate.aborted.first().code, int(Updater::SaveFailed));
        // The message must name the full disk as the cause, not just a failed save.
        QCOMPARE(m_delegate.aborted.first().message, QStringLiteral("无法保存下载的新版本：磁盘已满"));
        QVERIFY(m_delegate.installing.isEmpty() && m_world->desktop.revealed.isEmpty());
        QVERIFY(m_world->ui.downloaded.isEmpty());
        // Not even an empty or partial file may remain at the top of the filled filesystem.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{});
    }

    void declinedOfferDownloadsNothing()
    {
        m_world->feed.publishFeed({m_world->feed.publishDownload(QStringLiteral("/new.tar.gz"), QStringLiteral("0.2.0"),
                                                                 QStringLiteral("0.2"), "new")});
        // With the offer declined, the updater must stop before requesting the package and before
        // creating the downloads folder.
        m_world->ui.acceptOffer = false;
        auto updater = makeUpdater(configuration());
        QVERIFY(check(*updater));
        QCOMPARE(m_world->ui.offers.size(), 1);
        QVERIFY(!m_world->feed.server.requests().contains(QStringLiteral("/new.tar.gz")));
        QVERIFY(m_delegate.aborted.isEmpty());
        QVERIFY(!QDir(downloads()).exists());
    }

    void upToDate()
    {
        m_world->feed.publishFeed({m_world->feed.publishDownload(
            QStringLiteral("/same.tar.gz"), QStringLiteral("0.1.0"), QStringLiteral("0.1"), "same")});
        auto updater = makeUpdater(configuration());
        QVERIFY(check(*updater));
        QCOMPARE(m_delegate.notFound, 1);
        QCOMPARE(m_world->ui.upToDate, 1);
        QVERIFY(m_world->ui.offers.isEmpty() && m_delegate.aborted.isEmpty());
        // Being up to date costs exactly two requests, the feed and then its detached signature,
        // and the compare checks their order too.
        QCOMPARE(m_world->feed.server.requests(), (QStringList{"/appcast.json", "/appcast.json.sig"}));
    }

    void backgroundCheckSpeaksOnlyOfNewVersions()
    {
        // An empty feed makes the background check end in notFound.
        m_world->feed.publishFeed({});
        auto updater = makeUpdater(configuration());
        QSignalSpy finished(updater.get(), &Updater::checkFinished);
        // start() is the background path: unlike checkForUpdates, it must not tell the UI the app
        // is up to date.
        updater->start();
        QVERIFY(finished.wait(20000));
        QCOMPARE(m_delegate.notFound, 1);
        QCOMPARE(m_world->ui.upToDate, 0);

        // A plain http feed address with no extra CA: the delegate hears of the abort, but the UI
        // shows no error for a background check.
        updater = makeUpdater({m_world->feed.server.plainUrl(QStringLiteral("/appcast.json")),
                               m_world->feed.publicKey(),
                               QStringLiteral("0.1.0"),
                               {}});
        QSignalSpy failed(updater.get(), &Updater::checkFinished);
        updater->start();
        QVERIFY(failed.wait(20000));
        QCOMPARE(m_delegate.aborted.size(), 1);
        QVERIFY(m_world->ui.errors.isEmpty());
    }

    void abortsWithItsReason_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");

        // The codes 3002 and 3001 are expected as given; the three download rows share one code,
        // so a bad signature and a wrong length are not told apart by code.
        QTest::newRow("feed signed by another key") << "feed signature" << 3002;
        QTest::newRow("download signature wrong") << "download signature" << 3001;
        QTest::newRow("download longer than announced") << "download longer" << 3001;
        QTest::newRow("download shorter than announced") << "download shorter" << 3001;
        QTest::newRow("plain http feed") << "http feed" << int(Updater::InsecureAddress);
        QTest::newRow("plain http download") << "http download" << int(Updater::InsecureAddress);
        QTest::newRow("no public key") << "no key" << int(Updater::NoPublicKey);
        QTest::newRow("server not trusted") << "untrusted" << int(Updater::NetworkFailure);
        QTest::newRow("feed is not a feed") << "malformed" << int(Updater::MalformedFeed);
    }

    void abortsWithItsReason()
    {
        QFETCH(QString, fault);
        QFETCH(int, code);

        const QByteArray package("the 0.2.0 package");
        QJsonObject item = m_world->feed.publishDownload(QStringLiteral("/new.tar.gz"), QStringLiteral("0.2.0"),
                                                         QStringLiteral("0.2"), package);
        Updater::Configuration config = configuration();
        bool validFeedSignature = true;
        // Each row breaks exactly one thing in an otherwise valid item or configuration;
        // "malformed" changes nothing here and is handled after publishing.
        if (fault == QLatin1String("feed signature"))
            validFeedSignature = false;
        else if (fault == QLatin1String("download signature"))
            item[QStringLiteral("signature")] = QString::fromLatin1(m_world->feed.sign("something else"));
        else if (fault == QLatin1String("download longer"))
            item[QStringLiteral("length")] = package.size() - 1;
        else if (fault == QLatin1String("download shorter"))
            item[QStringLiteral("length")] = package.size() + 1;
        else if (fault == QLatin1String("http feed"))
            config.feedUrl = m_world->feed.server.plainUrl(QStringLiteral("/appcast.json"));
        else if (fault == QLatin1String("http download"))
            item[QStringLiteral("url")] = m_world->feed.server.plainUrl(QStringLiteral("/new.tar.gz")).toString();
        else if (fault == QLatin1String("no key"))
            config.publicKey.clear();
        else if (fault == QLatin1String("untrusted"))
            config.extraCaCertificates.clear();
        m_world->feed.publishFeed({item}, validFeedSignature);
        // Overriding both responses after publishing serves a body that is not a feed together
        // with a signature valid for that body, so parsing fails rather than signature checking.
        if (fault == QLatin1String("malformed")) {
            m_world->feed.server.setResponse(QStringLiteral("/appcast.json"), "<rss/>");
            m_world->feed.server.setResponse(QStringLiteral("/appcast.json.sig"), m_world->feed.sign("<rss/>"));
        }

        auto updater = makeUpdater(config);
        QVERIFY(check(*updater));
        QCOMPARE(m_delegate.aborted.size(), 1);
        // Every row must abort in the updater's own error domain and show exactly one error to the
        // user.
        QCOMPARE(m_delegate.aborted.first().domain, QString::fromLatin1(Updater::errorDomain));
        QCOMPARE(m_delegate.aborted.first().code, code);
        QCOMPARE(m_world->ui.errors.size(), 1);
        QVERIFY(m_delegate.installing.isEmpty() && m_world->desktop.revealed.isEmpty());
        // No row may create the downloads folder, not even rows that fail only at the package.
        QVERIFY(!QDir(downloads()).exists());
        // An http feed address and a missing key are refused before any request reaches the
        // server.
        if (fault == QLatin1String("http feed") || fault == QLatin1String("no key"))
            QVERIFY(m_world->feed.server.requests().isEmpty());
        // For an http package address the feed is still fetched, but the package itself never is.
        if (fault == QLatin1String("http download"))
            QVERIFY(!m_world->feed.server.requests().contains(QStringLiteral("/new.tar.gz")));
    }
};

QTEST_MAIN(TestUpdater)
#include "tst_Updater.moc"
