/*
 * Tests Updater end to end with a local HTTPS feed server, a scratch environment whose downloads
 * folder is named in a user-dirs file, and fake UI, desktop and delegate objects that record what
 * the updater does. Each test publishes signed download items, builds an Updater from
 * configuration() or a copy with one field broken, runs a check and asserts the delegate's record,
 * the UI calls, the server's request log and the saved files. init() rebuilds every member before
 * each test, and cleanup() destroys the server before the environment.
 */
#include "Platform/Updater.h"
#include "Support/TestEnvironment.h"
#include "Support/UpdateFakes.h"
#include "Support/UpdateFeedServer.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestUpdater : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_environment;
    // Recreated in init() after the environment and reset in cleanup() before it, the reverse of
    // creation order.
    std::unique_ptr<UpdateFeedServer> m_feed;
    FakeUpdateUserInterface m_ui;
    FakeDesktopLinks m_desktop;
    RecordingUpdaterDelegate m_delegate;

    // The folder named as downloads in the user-dirs file written by init(); it is not created
    // here, so tests can check that it never appears.
    QString downloads() const { return m_environment->root() + QStringLiteral("/Downloads"); }

    Updater::Configuration configuration() const
    {
        return {m_feed->feedUrl(), m_feed->publicKey(), QStringLiteral("0.1.0"), {m_feed->server.certificate()}};
    }

    std::unique_ptr<Updater> makeUpdater(const Updater::Configuration &configuration)
    {
        return std::make_unique<Updater>(configuration, &m_delegate, m_ui, m_desktop);
    }

    static bool check(Updater &updater)
    {
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        // Some refusals come before anything is sent, within the call itself.
        return !finished.isEmpty() || finished.wait(20000);
    }

    QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        // The user's downloads folder, as the desktop names it.
        QFile dirs(m_environment->root() + QStringLiteral("/config/user-dirs.dirs"));
        // The file must open for writing, or the downloads folder the tests expect would never be
        // named.
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // The path is quoted on its own line, and the file is closed right after so the content is
        // written out before any updater runs.
        dirs.write("XDG_DOWNLOAD_DIR=\"" + downloads().toUtf8() + "\"\n");
        dirs.close();

        m_feed = std::make_unique<UpdateFeedServer>();
        QVERIFY2(m_feed->server.isListening(), "the local https server did not start");
        // Fresh objects drop offers, errors and other records from the previous test and reset
        // flags such as acceptOffer.
        m_ui = FakeUpdateUserInterface();
        m_desktop = FakeDesktopLinks();
        m_delegate = RecordingUpdaterDelegate();
    }

    void cleanup()
    {
        m_feed.reset();
        m_environment.reset();
    }

    void newerVersionIsSavedVerifiedAndRevealed()
    {
        const QByteArray package("the 0.2.0 package");
        // Three items: older 0.0.9, equal to the current 0.1.0, and newer 0.2.0; only the newer
        // one may be found, offered and downloaded.
        m_feed->publishFeed({m_feed->publishDownload(QStringLiteral("/old.tar.gz"), QStringLiteral("0.0.9"), QStringLiteral("0.0.9"), "old"),
                             m_feed->publishDownload(QStringLiteral("/Vornalis-0.2.0.tar.gz"), QStringLiteral("0.2.0"), QStringLiteral("0.2"), package),
                             m_feed->publishDownload(QStringLiteral("/same.tar.gz"), QStringLiteral("0.1.0"), QStringLiteral("0.1"), "same")});
        auto updater = makeUpdater(configuration());

        QVERIFY(check(*updater));
        // If anything aborted, its first message becomes the failure text.
        QVERIFY2(m_delegate.aborted.isEmpty(), qPrintable(m_delegate.aborted.value(0).message));
        QCOMPARE(m_delegate.found.size(), 1);
        QCOMPARE(m_delegate.found.first().version, QStringLiteral("0.2.0"));
        QCOMPARE(m_ui.offers.size(), 1);
        // The expected name is the last path part of the package address, inside the downloads
        // folder.
        const QString saved = downloads() + QStringLiteral("/Vornalis-0.2.0.tar.gz");
        QCOMPARE(read(saved), package);
        QCOMPARE(m_delegate.installing.size(), 1);
        QCOMPARE(m_desktop.revealed, QStringList{saved});
        QCOMPARE(m_ui.downloaded, QStringList{saved});

        // A second download keeps the first file.
        QVERIFY(check(*updater));
        // A second save under a taken name gets "-1" before the whole ".tar.gz" ending, and the
        // first file is left intact.
        const QString second = downloads() + QStringLiteral("/Vornalis-0.2.0-1.tar.gz");
        QCOMPARE(read(second), package);
        QCOMPARE(read(saved), package);
    }

    void declinedOfferDownloadsNothing()
    {
        m_feed->publishFeed({m_feed->publishDownload(QStringLiteral("/new.tar.gz"), QStringLiteral("0.2.0"), QStringLiteral("0.2"), "new")});
        // With the offer declined, the updater must request no package and create no downloads
        // folder.
        m_ui.acceptOffer = false;
        auto updater = makeUpdater(configuration());
        QVERIFY(check(*updater));
        QCOMPARE(m_ui.offers.size(), 1);
        QVERIFY(!m_feed->server.requests().contains(QStringLiteral("/new.tar.gz")));
        QVERIFY(m_delegate.aborted.isEmpty());
        QVERIFY(!QDir(downloads()).exists());
    }

    void upToDate()
    {
        m_feed->publishFeed({m_feed->publishDownload(QStringLiteral("/same.tar.gz"), QStringLiteral("0.1.0"), QStringLiteral("0.1"), "same")});
        auto updater = makeUpdater(configuration());
        QVERIFY(check(*updater));
        QCOMPARE(m_delegate.notFound, 1);
        QCOMPARE(m_ui.upToDate, 1);
        QVERIFY(m_ui.offers.isEmpty() && m_delegate.aborted.isEmpty());
        // Being up to date costs exactly two requests, the feed and then its signature, in that
        // order.
        QCOMPARE(m_feed->server.requests(), (QStringList{"/appcast.json", "/appcast.json.sig"}));
    }

    void backgroundCheckSpeaksOnlyOfNewVersions()
    {
        m_feed->publishFeed({});
        auto updater = makeUpdater(configuration());
        QSignalSpy finished(updater.get(), &Updater::checkFinished);
        // start() is the background path, which must not tell the UI that the app is up to date.
        updater->start();
        QVERIFY(finished.wait(20000));
        QCOMPARE(m_delegate.notFound, 1);
        QCOMPARE(m_ui.upToDate, 0);

        // A plain http feed with no extra CA: the delegate records the abort, but the UI shows no
        // error for a background check.
        updater = makeUpdater({m_feed->server.plainUrl(QStringLiteral("/appcast.json")), m_feed->publicKey(), QStringLiteral("0.1.0"), {}});
        QSignalSpy failed(updater.get(), &Updater::checkFinished);
        updater->start();
        QVERIFY(failed.wait(20000));
        QCOMPARE(m_delegate.aborted.size(), 1);
        QVERIFY(m_ui.errors.isEmpty());
    }

    void abortsWithItsReason_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");

        // The codes 3002 and 3001 are expected as given; signature and length faults in a download
        // share 3001.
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
        QJsonObject item = m_feed->publishDownload(QStringLiteral("/new.tar.gz"), QStringLiteral("0.2.0"), QStringLiteral("0.2"), package);
        Updater::Configuration config = configuration();
        bool validFeedSignature = true;
        if (fault == QLatin1String("feed signature"))
            validFeedSignature = false;
        else if (fault == QLatin1String("download signature"))
            item[QStringLiteral("signature")] = QString::fromLatin1(m_feed->sign("something else"));
        else if (fault == QLatin1String("download longer"))
            item[QStringLiteral("length")] = package.size() - 1;
        else if (fault == QLatin1String("download shorter"))
            item[QStringLiteral("length")] = package.size() + 1;
        else if (fault == QLatin1String("http feed"))
            config.feedUrl = m_feed->server.plainUrl(QStringLiteral("/appcast.json"));
        else if (fault == QLatin1String("http download"))
            item[QStringLiteral("url")] = m_feed->server.plainUrl(QStringLiteral("/new.tar.gz")).toString();
        else if (fault == QLatin1String("no key"))
            config.publicKey.clear();
        else if (fault == QLatin1String("untrusted"))
            config.extraCaCertificates.clear();
        m_feed->publishFeed({item}, validFeedSignature);
        // Both responses are replaced after publishing, so a signature valid for a body that is
        // not a feed makes parsing fail rather than signature checking.
        if (fault == QLatin1String("malformed")) {
            m_feed->server.setResponse(QStringLiteral("/appcast.json"), "<rss/>");
            m_feed->server.setResponse(QStringLiteral("/appcast.json.sig"), m_feed->sign("<rss/>"));
        }

        auto updater = makeUpdater(config);
        QVERIFY(check(*updater));
        QCOMPARE(m_delegate.aborted.size(), 1);
        QCOMPARE(m_delegate.aborted.first().domain, QString::fromLatin1(Updater::errorDomain));
        // Whatever the fault, exactly one abort with this code is recorded and exactly one error
        // is shown.
        QCOMPARE(m_delegate.aborted.first().code, code);
        QCOMPARE(m_ui.errors.size(), 1);
        QVERIFY(m_delegate.installing.isEmpty() && m_desktop.revealed.isEmpty());
        QVERIFY(!QDir(downloads()).exists());
        // An http feed address and a missing key are refused before any request is sent, and an
        // http package address still lets the feed be fetched but never the package.
        if (fault == QLatin1String("http feed") || fault == QLatin1String("no key"))
            QVERIFY(m_feed->server.requests().isEmpty());
        if (fault == QLatin1String("http download"))
            QVERIFY(!m_feed->server.requests().contains(QStringLiteral("/new.tar.gz")));
    }
};

QTEST_MAIN(TestUpdater)
#include "tst_Updater.moc"
