/*
 * Drives TranslationServerEngine against a LoopbackHttpServer for both Api values. answers checks
 * how each reply's status and body become a translation or an error message, and what request was
 * sent. Other tests cover the request timeout on a ManualClock, readiness probes and prepare's
 * polling, the rule that a non-loopback address needs allowRemote, and delivery through
 * LiveTranslator and TranslationSession, where traditional characters arrive simplified.
 * translateInto runs translate as a coroutine and records the result in an Outcome that the tests
 * poll.
 */
#include "Platform/Core/ManualClock.h"
#include "Platform/Translation/TranslationError.h"
#include "Platform/Translation/TranslationServerEngine.h"
#include "Platform/Translation/TranslationSession.h"
#include "Support/LoopbackHttpServer.h"
#include "Translate/LiveTranslator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <optional>

using Api = TranslationServerEngine::Api;
// Api is registered as a metatype so it can be a QTest column.
Q_DECLARE_METATYPE(TranslationServerEngine::Api)

namespace {

// Builds a successful reply body in the shape of the chosen API: translatedText for
// libreTranslate, and choices[0].message.content for the chat API.
QByteArray answer(Api api, const QString &text)
{
    if (api == Api::libreTranslate)
        return QJsonDocument(QJsonObject{{QStringLiteral("translatedText"), text}}).toJson();
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), text}};
    return QJsonDocument(
               QJsonObject{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}})
        .toJson();
}

// Holds the text on success or the TranslationError message on failure. done is set after either,
// so tests can wait on it.
struct Outcome {
    std::optional<QString> text;
    QString error;
    bool done = false;
};

// text is taken by value, so the coroutine keeps its own copy across suspension. engine and
// outcome are references and must outlive the coroutine until done is set.
QCoro::Task<> translateInto(TranslationServerEngine &engine, QString text, Outcome &outcome)
{
    try {
        outcome.text = co_await engine.translate(text);
    } catch (const TranslationError &error) {
        outcome.error = error.message();
    }
    // done is reached on both the success path and the TranslationError path.
    outcome.done = true;
}

TranslationServerEngine::Options options(const LoopbackHttpServer &server, Api api)
{
    TranslationServerEngine::Options result;
    result.api = api;
    // The chat API is addressed under /v1, while libreTranslate uses the server root.
    result.url = server.url(api == Api::libreTranslate ? QString() : QStringLiteral("/v1"));
    result.model = QStringLiteral("test-model");
    return result;
}

} // namespace

class TestTranslationServerEngine : public QObject {
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<Api>("api");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");

        // Every case is added once for each API, and the API's name starts the row name.
        for (Api api : {Api::openAIChat, Api::libreTranslate}) {
            const char *name = api == Api::openAIChat ? "openai" : "libretranslate";
            // The surrounding space and newline are trimmed from the translation.
            QTest::addRow("%s success", name) << api << 200 << answer(api, QStringLiteral(" 我们需要预算。\n"))
                                              << QStringLiteral("我们需要预算。") << QString();
            // An error status gives a message that starts with the status code. The server's own
            // error text does not appear in it.
            QTest::addRow("%s error status", name)
                << api << 500 << QByteArray(R"({"error":{"message":"model not loaded"}})") << QString()
                << QStringLiteral("翻译服务器返回错误 500");
            // The server's own text, when it quotes the line, stays out of the message (it is logged).
            QTest::addRow("%s error quoting the line", name)
                << api << 400 << QByteArray(R"({"error":{"message":"cannot handle 'We need a budget.'"}})") << QString()
                << QStringLiteral("翻译服务器返回错误 400");
            QTest::addRow("%s malformed", name) << api << 200 << QByteArray("{\"choices\": [") << QString()
                                                << QStringLiteral("翻译服务器的回应无法识别");
            // A reply that is only whitespace counts as unrecognisable, the same as malformed
            // JSON.
            QTest::addRow("%s empty", name) << api << 200 << answer(api, QStringLiteral("  ")) << QString()
                                            << QStringLiteral("翻译服务器的回应无法识别");
            // Answers of a server that is not what the settings say, or a model that chats.
            QTest::addRow("%s web page", name)
                << api << 200 << QByteArray("<!DOCTYPE html><html><body>It works!</body></html>") << QString()
                << QStringLiteral("翻译服务器的回应无法识别");
            // HTML inside otherwise valid JSON content gets its own message, different from the
            // one for an HTML body.
            QTest::addRow("%s web page inside", name)
                << api << 200 << answer(api, QStringLiteral("<html><head><title>502</title></head></html>"))
                << QString() << QStringLiteral("翻译服务器回了一个网页");
            // Twenty repetitions of a sentence, against a short English source, are rejected as
            // too long.
            QTest::addRow("%s far too long", name)
                << api << 200 << answer(api, QStringLiteral("好的，下面是详细的解释。").repeated(20)) << QString()
                << QStringLiteral("翻译服务器的回应比原句长得多");
            QTest::addRow("%s refusal", name)
                << api << 200 << answer(api, QStringLiteral("抱歉，作为一个AI语言模型，我无法完成这个请求。"))
                << QString() << QStringLiteral("翻译服务器拒绝翻译这句");
            QTest::addRow("%s declines to translate", name)
                << api << 200 << answer(api, QStringLiteral("对不起，我不能翻译这句话。")) << QString()
                << QStringLiteral("翻译服务器拒绝翻译这句");
            // An answer with no Chinese characters is rejected even though it is well formed.
            QTest::addRow("%s english echo", name) << api << 200 << answer(api, QStringLiteral("We need a budget."))
                                                   << QString() << QStringLiteral("翻译服务器的回应里没有中文");
            // Half of a surrogate pair, as a JSON escape: Chinese around it is no translation either.
            const QByteArray broken = api == Api::libreTranslate
                                          ? QByteArray(R"({"translatedText":"我们需要\ud800预算。"})")
                                          : QByteArray(R"({"choices":[{"message":{"role":"assistant",)"
                                                       R"("content":"我们需要\udc00预算。"}}]})");
            // A lone surrogate escape makes the answer fail even though Chinese surrounds it.
            QTest::addRow("%s lone surrogate", name)
                << api << 200 << broken << QString() << QStringLiteral("翻译服务器的回应里有残缺的字符");
        }
    }

    void answers()
    {
        QFETCH(Api, api);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(QString, error);

        LoopbackHttpServer server;
        // The handler captures status and body by reference and returns the same reply to every
        // request.
        server.handler = [&](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response{status, body};
        };
        ManualClock clock;
        TranslationServerEngine engine(options(server, api), clock);
        Outcome outcome;
        // task holds the coroutine while QTRY_VERIFY spins the event loop until done is set.
        auto task = translateInto(engine, QStringLiteral("We need a budget."), outcome);
        QTRY_VERIFY(outcome.done);

        if (error.isEmpty()) {
            QCOMPARE(outcome.text.value_or(QString()), expected);
        } else {
            QVERIFY(!outcome.text);
            // The message need only start with the expected text. QVERIFY2 prints the actual
            // message if it does not.
            QVERIFY2(outcome.error.startsWith(error), qPrintable(outcome.error));
            // An error message must never contain the sentence that was sent.
            QVERIFY2(!outcome.error.contains(QStringLiteral("need a budget")), qPrintable(outcome.error));
        }

        // Exactly one request is expected for every row, including the error rows.
        QCOMPARE(server.requests.size(), 1);
        const auto &request = server.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
        if (api == Api::libreTranslate) {
            QCOMPARE(request.path, QByteArray("/translate"));
            QCOMPARE(sent.value(QStringLiteral("q")).toString(), QStringLiteral("We need a budget."));
            QCOMPARE(sent.value(QStringLiteral("source")).toString(), QStringLiteral("en"));
        } else {
            // The chat request carries two messages: the engine's instruction first, then the
            // sentence itself.
            QCOMPARE(request.path, QByteArray("/v1/chat/completions"));
            QCOMPARE(sent.value(QStringLiteral("model")).toString(), QStringLiteral("test-model"));
            const QJsonArray messages = sent.value(QStringLiteral("messages")).toArray();
            QCOMPARE(messages.size(), 2);
            QCOMPARE(messages[0].toObject().value(QStringLiteral("content")).toString(),
                     QString::fromUtf8(TranslationServerEngine::instruction));
            QCOMPARE(messages[1].toObject().value(QStringLiteral("content")).toString(),
                     QStringLiteral("We need a budget."));
        }
    }

    void requestThatOutlastsItsTimeoutFails()
    {
        LoopbackHttpServer server;
        server.handler = [](const LoopbackHttpServer::Request &) {
            // The reply's third field is set. The test expects no answer until the 20-second
            // timeout passes on the manual clock.
            return LoopbackHttpServer::Response{200, {}, true};
        };
        ManualClock clock;
        auto settings = options(server, Api::openAIChat);
        settings.requestTimeout = 20.0;
        TranslationServerEngine engine(settings, clock);
        Outcome outcome;
        auto task = translateInto(engine, QStringLiteral("Hello"), outcome);
        // The clock is advanced only after the request has reached the server.
        QTRY_COMPARE(server.requests.size(), 1);
        // At 19 of 20 seconds the request is still pending. One more second reaches the limit
        // exactly, and the error message names the 20 seconds.
        clock.advance(19.0);
        QVERIFY(!outcome.done);
        clock.advance(1.0);
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.text);
        QCOMPARE(outcome.error, QStringLiteral("翻译服务器超过 20 秒没有回应"));
    }

    void readinessFollowsTheServer_data()
    {
        QTest::addColumn<Api>("api");
        QTest::addColumn<QByteArray>("probePath");
        QTest::newRow("openai") << Api::openAIChat << QByteArray("/v1/models");
        QTest::newRow("libretranslate") << Api::libreTranslate << QByteArray("/languages");
    }

    void readinessFollowsTheServer()
    {
        QFETCH(Api, api);
        QFETCH(QByteArray, probePath);
        LoopbackHttpServer server;
        // status is captured by reference, so setting it to 200 later changes the replies that
        // follow.
        int status = 503;
        server.handler = [&](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response{status, QByteArray("[]")};
        };
        ManualClock clock;
        TranslationServerEngine engine(options(server, api), clock);
        auto first = engine.readiness();
        QTRY_VERIFY(first.isReady());
        // While the server answers 503, readiness still reports supported. Only after prepare
        // succeeds does it report installed.
        QCOMPARE(QCoro::waitFor(first), LanguageAvailability::Status::supported);
        QCOMPARE(server.requests.last().path, probePath);
        QCOMPARE(server.requests.last().method, QByteArray("GET"));

        // Prepare polls until the server comes up.
        bool prepared = false;
        // An immediately invoked lambda coroutine. Its references to engine and prepared must stay
        // valid until it finishes.
        auto preparing = [](TranslationServerEngine &e, bool &done) -> QCoro::Task<> {
            co_await e.prepare();
            done = true;
        }(engine, prepared);
        // The second request is prepare's first probe, coming after the readiness probe.
        QTRY_COMPARE(server.requests.size(), 2);
        status = 200;
        // The retry's sleep starts only once the failed probe's reply has arrived: keep time
        // moving in small steps until the next probe succeeds.
        for (int i = 0; i < 80 && !prepared; ++i) {
            clock.advance(0.25);
            QTest::qWait(5);
        }
        QVERIFY(prepared);
        auto second = engine.readiness();
        QTRY_VERIFY(second.isReady());
        QCOMPARE(QCoro::waitFor(second), LanguageAvailability::Status::installed);
    }

    // Nothing is sent to another computer unless that is allowed explicitly.
    void remoteAddressNeedsTheOptIn()
    {
        TranslationServerEngine::Options settings;
        settings.url = QUrl(QStringLiteral("http://192.0.2.10:8080/v1"));
        // This constructor takes only options, without a clock.
        QVERIFY(!TranslationServerEngine(settings).addressAllowed());
        settings.allowRemote = true;
        QVERIFY(TranslationServerEngine(settings).addressAllowed());

        // IPv4 loopback, the name localhost and IPv6 loopback all count as loopback.
        for (const char *url : {"http://127.0.0.1:8080/v1", "http://localhost:5000", "http://[::1]:5000"})
            QVERIFY2(TranslationServerEngine::isLoopback(QUrl(QString::fromLatin1(url))), url);

        settings.allowRemote = false;
        TranslationServerEngine engine(settings);
        auto readiness = engine.readiness();
        // With the address refused, readiness is ready at once without the event loop running, and
        // it reports unsupported.
        QVERIFY(readiness.isReady());
        QCOMPARE(QCoro::waitFor(readiness), LanguageAvailability::Status::unsupported);
        Outcome outcome;
        auto task = translateInto(engine, QStringLiteral("secret"), outcome);
        // translate also finishes at once with an error, so done is checked without QTRY.
        QVERIFY(outcome.done);
        QVERIFY(!outcome.error.isEmpty());
    }

    // Through the translator: a server answering in traditional characters reaches the user
    // in simplified ones.
    void traditionalAnswerIsDeliveredSimplified()
    {
        LoopbackHttpServer server;
        server.handler = [](const LoopbackHttpServer::Request &request) {
            // The readiness probe uses GET and gets an empty model list. The translation POST gets
            // an answer in traditional characters.
            if (request.method == "GET")
                return LoopbackHttpServer::Response{200, QByteArray(R"({"data":[]})")};
            return LoopbackHttpServer::Response{200, answer(Api::openAIChat, QStringLiteral("我們討論了這個預算。"))};
        };
        ManualClock clock;
        LiveTranslator translator(clock);
        QStringList results;
        // onResult collects every delivered text and ignores the id.
        translator.onResult = [&](const QUuid &, const QString &text) { results.append(text); };
        auto engine = std::make_shared<TranslationServerEngine>(options(server, Api::openAIChat), clock);
        auto session = std::make_shared<TranslationSession>(
            TranslationConfiguration(QStringLiteral("en"), QStringLiteral("zh-Hans")), engine);
        // The sentence is queued before run starts, so the session translates it on its first
        // pass.
        translator.translate(QStringLiteral("We discussed the budget."), QUuid::createUuid());
        auto running = translator.run(session);
        QTRY_COMPARE(results, QStringList{QStringLiteral("我们讨论了这个预算。")});
        // Cancelling the session lets run finish, which QTRY_VERIFY then waits for.
        session->cancel();
        QTRY_VERIFY(running.isReady());
    }
};

QTEST_GUILESS_MAIN(TestTranslationServerEngine)
#include "tst_TranslationServerEngine.moc"
