/*
 * Exercises UpdateController against a fake update world: a local HTTPS feed server, a fake UI
 * that records alerts, errors and downloads and answers alerts with a preset choice, and a fake
 * desktop that records the pages it opens. init builds a fresh world for each test and cleanup
 * drops it, so feed contents, server requests and the fake UI records start empty every time. The
 * diagnostics log is shared and outlives a test, so log assertions compare a count taken before
 * the action with one taken after. Each check is awaited through the updater's checkFinished
 * signal, with a 20 second limit.
 */
#include "App/UpdateController.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Update/Updater.h"
#include "Support/UpdateFakes.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Counts recent log lines whose text after the first "] " equals message exactly. The part before
// that separator is ignored, so a line "[t] abc" matches "abc". The log holds at most capacity
// lines, so callers compare differences rather than absolute counts.
int logCount(const QString &message)
{
    int count = 0;
    for (const QString &line : DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity)) {
        if (line.section(QStringLiteral("] "), 1) == message)
            ++count;
    }
    return count;
}

const QUrl kDownloadPage(QStringLiteral("https://vornalis.example/download"));

} // namespace

class TestUpdateController : public QObject {
    Q_OBJECT

    std::unique_ptr<UpdateWorld> m_world;

    // Points the controller at the fake feed's URL and public key, the download page and the test
    // server's certificate, giving a setup in which the updater is able to start.
    UpdateController::Configuration configuration() const
    {
        return {m_world->feed.feedUrl().toString(),
                m_world->feed.publicKey(),
                kDownloadPage,
                {m_world->feed.server.certificate()}};
    }

    // A controller whose first, automatic check has finished.
    std::unique_ptr<UpdateController> startedController()
    {
        auto controller = std::make_unique<UpdateController>(configuration(), m_world->ui, m_world->desktop);
        // QVERIFY cannot be used here because it returns from a void function, so failure is
        // reported as null and the caller verifies the pointer.
        if (!controller->updater())
            return nullptr;
        // Waits for the check that the constructor started automatically.
        QSignalSpy finished(controller->updater(), &Updater::checkFinished);
        if (!finished.wait(20000))
            return nullptr;
        return controller;
    }

    static bool checkNow(UpdateController &controller)
    {
        QSignalSpy finished(controller.updater(), &Updater::checkFinished);
        controller.updater()->checkForUpdates();
        // If the check finishes inside checkForUpdates, the spy already holds the signal and
        // waiting would time out, so the wait only happens while the spy is still empty.
        return !finished.isEmpty() || finished.wait(20000);
    }

    // Publishes build 0.2.0 with display version 0.2 and the given package bytes. It returns the
    // feed item so that a test can alter it, for example its signature, before publishing it.
    QJsonObject newVersion(const QByteArray &package = "the 0.2.0 package")
    {
        return m_world->feed.publishDownload(QStringLiteral("/Vornalis-0.2.0.tar.gz"), QStringLiteral("0.2.0"),
                                             QStringLiteral("0.2"), package);
    }

private slots:
    void init()
    {
        m_world = std::make_unique<UpdateWorld>();
        QVERIFY(m_world->feed.server.isListening());
    }

    void cleanup() { m_world.reset(); }

    void startsOnlyWithAnHttpsFeedAndAKey_data()
    {
        QTest::addColumn<QString>("feed"); // "https", "http" or empty
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("updater");

        QTest::newRow("https feed and key") << "https" << true << true << true;
        QTest::newRow("no feed") << "" << true << false << false;
        QTest::newRow("plain http feed") << "http" << true << false << false;
        QTest::newRow("https feed without key") << "https" << false << true << false;
    }

    void startsOnlyWithAnHttpsFeedAndAKey()
    {
        QFETCH(QString, feed);
        QFETCH(bool, withKey);
        QFETCH(bool, configured);
        QFETCH(bool, updater);

        // An empty feed, so an updater that does start finds nothing newer and logs that the app
        // is up to date.
        m_world->feed.publishFeed({});
        UpdateController::Configuration config = configuration();
        if (feed == QLatin1String("http"))
            config.feedUrl = m_world->feed.server.plainUrl(QStringLiteral("/appcast.json")).toString();
        else if (feed.isEmpty())
            config.feedUrl.clear();
        if (!withKey)
            config.publicKey.clear();
        // The expected lines are counted before construction because the constructor itself logs
        // them.
        const QString enabledLine = QStringLiteral("自动更新已启用: ") + config.feedUrl;
        const int enabledBefore = logCount(enabledLine);
        const int keyWarningsBefore = logCount(QStringLiteral("⚠️ 没有配置有效的更新公钥，自动更新已关闭"));

        UpdateController controller(config, m_world->ui, m_world->desktop);
        QCOMPARE(controller.appcastConfigured(), configured);
        QCOMPARE(controller.updater() != nullptr, updater);
        QVERIFY(!controller.warnedThisLaunch());
        // The enabled line appears once only when an updater exists. The key warning appears only
        // when the feed is configured but no updater was made, which is the https-without-key row.
        QCOMPARE(logCount(enabledLine) - enabledBefore, updater ? 1 : 0);
        QCOMPARE(logCount(QStringLiteral("⚠️ 没有配置有效的更新公钥，自动更新已关闭")) - keyWarningsBefore,
                 configured && !updater ? 1 : 0);
        if (updater) {
            QSignalSpy finished(controller.updater(), &Updater::checkFinished);
            QVERIFY(finished.wait(20000)); // started at once
            QTRY_COMPARE(logCount(QStringLiteral("已是最新版本")) > 0, true);
        } else {
            // Letting queued events run first means a deferred check would already have reached
            // the server before the empty request list is checked.
            QTest::qWait(0);
            QVERIFY(m_world->feed.server.requests().isEmpty());
        }
    }

    void notificationsAreLogged()
    {
        m_world->feed.publishFeed({});
        const int upToDate = logCount(QStringLiteral("已是最新版本"));
        auto controller = startedController();
        QVERIFY(controller);
        QTRY_COMPARE(logCount(QStringLiteral("已是最新版本")), upToDate + 1);

        m_world->feed.publishFeed({newVersion()});
        QVERIFY(checkNow(*controller));
        // The second check finds 0.2 and goes straight to installing it.
        QTRY_COMPARE(logCount(QStringLiteral("发现更新: 0.2 (build 0.2.0)")), 1);
        QTRY_COMPARE(logCount(QStringLiteral("开始安装更新 0.2")), 1);
        // A valid update gives one download and no alert.
        QCOMPARE(m_world->ui.downloaded.size(), 1);
        QVERIFY(m_world->ui.alerts.isEmpty());
    }

    void signatureFailuresOfferTheDownloadPageOncePerLaunch_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("打开下载页") << 0 << QList<QUrl>{kDownloadPage};
        QTest::newRow("以后再说") << 1 << QList<QUrl>{};
    }

    void signatureFailuresOfferTheDownloadPageOncePerLaunch()
    {
        QFETCH(int, choice);
        QFETCH(QList<QUrl>, opened);
        m_world->ui.alertChoice = choice;
        const QString warning3002 = QStringLiteral("⚠️ 更新签名验证失败 (3002)，引导手动下载");
        const QString warning3001 = QStringLiteral("⚠️ 更新签名验证失败 (3001)，引导手动下载");
        const int before3002 = logCount(warning3002);
        const int before3001 = logCount(warning3001);

        // The feed fails its check at launch...
        m_world->feed.publishFeed({newVersion()}, false);
        auto controller = startedController();
        QVERIFY(controller);
        QTRY_COMPARE(m_world->ui.alerts.size(), 1);
        QCOMPARE(m_world->ui.alerts.first(),
                 (QStringList{
                     QStringLiteral("自动更新验证失败"),
                     QStringLiteral(
                         "这个版本无法验证新更新的签名。请到官网下载最新版本重新安装，你的对话记录和录音都会保留。"),
                     QStringLiteral("打开下载页"), QStringLiteral("以后再说")}));
        // The failure at launch is logged once with code 3002, and the chosen button decides
        // whether the download page is opened.
        QCOMPARE(logCount(warning3002), before3002 + 1);
        QCOMPARE(m_world->desktop.opened, opened);
        QVERIFY(controller->warnedThisLaunch());

        // ...then the download fails its own: no second offer within this launch.
        QJsonObject item = newVersion();
        // The signature is made over other bytes, so the feed itself is accepted but the
        // downloaded package does not match its signature.
        item[QStringLiteral("signature")] = QString::fromLatin1(m_world->feed.sign("something else"));
        m_world->feed.publishFeed({item});
        QVERIFY(checkNow(*controller));
        // The error reaches the UI, yet nothing else changes: no second alert, no new 3002 or 3001
        // line and no extra page. The controller has already warned during this launch.
        QCOMPARE(m_world->ui.errors.size(), 1);
        // Drains queued work so that any late alert would already have been recorded.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(m_world->ui.alerts.size(), 1);
        QCOMPARE(logCount(warning3002), before3002 + 1);
        QCOMPARE(logCount(warning3001), before3001);
        QCOMPARE(m_world->desktop.opened, opened);
        QVERIFY(m_world->ui.downloaded.isEmpty());
    }

    void otherAbortsShowNothing_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("code");
        QTest::newRow("3003 of the updater") << QString::fromLatin1(Updater::errorDomain) << 3003;
        QTest::newRow("network failure") << QString::fromLatin1(Updater::errorDomain) << int(Updater::NetworkFailure);
        QTest::newRow("3001 of another domain") << QStringLiteral("org.example.Other") << 3001;
    }

    void otherAbortsShowNothing()
    {
        QFETCH(QString, domain);
        QFETCH(int, code);
        // With an empty configuration there is no updater, but didAbortWithError can still be
        // driven directly.
        UpdateController controller({}, m_world->ui, m_world->desktop);
        // Only the updater's own domain combined with a signature code leads to an alert. The 3003
        // code, a network failure and a 3001 code from another domain show nothing and leave the
        // warned flag unset.
        controller.didAbortWithError(UpdateError{domain, code, QStringLiteral("x")});
        QCoreApplication::processEvents();
        QVERIFY(m_world->ui.alerts.isEmpty());
        QVERIFY(!controller.warnedThisLaunch());

        // The same controller still offers the download for a real signature failure.
        controller.didAbortWithError(
            UpdateError{QString::fromLatin1(Updater::errorDomain), Updater::FeedSignature, {}});
        QTRY_COMPARE(m_world->ui.alerts.size(), 1);
    }
};

QTEST_MAIN(TestUpdateController)
#include "tst_UpdateController.moc"
