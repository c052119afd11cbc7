// The summary tab's local model: the translation settings' server, configured or not, answering
// its model list or not. Only the model list is ever asked for.

#include "Platform/Core/Settings.h"
#include "Platform/Translation/TranslationEngineSettings.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/TestEnvironment.h"
#include "UI/History/ServerModelProbe.h"

#include <QCoroTask>
#include <QtTest>

// Checks which LocalModelAvailability each translation server setting leads to, against a real
// loopback server.
class TestServerModelProbe : public QObject {
    Q_OBJECT

private slots:
    void answers()
    {
        LoopbackHttpServer server;
        // Every request gets one successful reply: a model list with a single entry.
        server.handler = [](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response{200, R"({"data":[{"id":"local"}]})"};
        };
        // The inner server is destroyed at the end of its block, so closed names a port where
        // nothing is listening any more.
        QUrl closed;
        {
            LoopbackHttpServer gone;
            closed = gone.url(QStringLiteral("/v1"));
        }
        struct Case {
            const char *name;
            QVariantMap values;
            LocalModelAvailability expected;
        };
        // Each case pairs the settings it writes with the availability expected from check().
        const QList<Case> cases{
            {"nothing configured", {}, LocalModelAvailability::notEnabled},
            {"the dictionary",
             {{TranslationEngineSettings::kEngine, "dictionary"}},
             LocalModelAvailability::notEnabled},
            {"a chat server that answers",
             {{TranslationEngineSettings::kServerURL, server.url(QStringLiteral("/v1")).toString()}},
             LocalModelAvailability::available},
            {"a chat server that is not running",
             {{TranslationEngineSettings::kServerURL, closed.toString()}},
             LocalModelAvailability::notReady},
            {"a LibreTranslate server",
             {{TranslationEngineSettings::kServerURL, server.url().toString()},
              {TranslationEngineSettings::kServerAPI, "libretranslate"}},
             LocalModelAvailability::other},
            {"an address elsewhere, not allowed",
             {{TranslationEngineSettings::kServerURL, "http://192.0.2.1:8080/v1"}},
             LocalModelAvailability::other},
        };
        for (const Case &c : cases) {
            // A fresh environment and fresh settings per case keep values from leaking into the
            // next case.
            TestEnvironment environment;
            Settings settings(environment.settingsPath());
            for (auto it = c.values.begin(); it != c.values.end(); ++it)
                settings.setValue(it.key(), it.value());
            ServerModelProbe probe(settings);
            QCoro::Task<LocalModelAvailability> checking = probe.check();
            // waitFor runs the event loop until the coroutine finishes.
            QCOMPARE(QCoro::waitFor(std::move(checking)), c.expected);
        }
        // Only the model list was asked for: no prompt was sent.
        QVERIFY(!server.requests.isEmpty());
        // Every recorded request is GET /v1/models. That also shows the LibreTranslate case, whose
        // URL is the server's root, sent nothing.
        for (const LoopbackHttpServer::Request &request : server.requests) {
            QCOMPARE(request.method, QByteArray("GET"));
            QCOMPARE(request.path, QByteArray("/v1/models"));
        }
    }
};

QTEST_MAIN(TestServerModelProbe)
#include "tst_ServerModelProbe.moc"
