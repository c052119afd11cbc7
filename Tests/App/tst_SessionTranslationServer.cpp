// Lines translated through a local OpenAI-compatible server that is slow, answers garbage, dies
// and comes back, or is not there at the start: every line ends with a real translation once the
// server is healthy, no line ever holds an error text, and drafts never queue behind each other.

#include "App/SessionFakes.h"
#include "Platform/Translation/TranslationServerEngine.h"
#include "Platform/Translation/TranslationSession.h"
#include "Support/LoopbackHttpServer.h"
#include "Translate/TranslationTaskBinder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace fakes;

namespace {

enum class Answer { healthy, html, empty, tooLong, refusal };

QByteArray chatReply(const QString &content)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), content}};
    return QJsonDocument(
               QJsonObject{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}})
        .toJson(QJsonDocument::Compact);
}

// What the fake server makes of a line: a stand-in Chinese translation that names the line.
QString translationOf(const QString &english)
{
    return QStringLiteral("译文：") + english.trimmed();
}

// An OpenAI-compatible server on 127.0.0.1 that takes `delay` seconds (on the rig's clock) for
// each translation and answers as `answer` says.
struct ChatServer {
    LoopbackHttpServer http;
    Answer answer = Answer::healthy;
    double delay = 0.0;
    int translations = 0;

    explicit ChatServer(Clock &clock, bool listening = true) : http(listening)
    {
        http.clock = &clock;
        http.handler = [this](const LoopbackHttpServer::Request &request) {
            LoopbackHttpServer::Response response;
            if (request.path.endsWith("/models")) {
                response.body = R"({"data":[{"id":"test-model"}]})";
                return response;
            }
            ++translations;
            response.delay = delay;
            const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value(u"messages").toArray();
            const QString english = messages.last().toObject().value(u"content").toString();
            switch (answer) {
            case Answer::healthy: response.body = chatReply(translationOf(english)); break;
            case Answer::html:
                response.body = "<!DOCTYPE html><html><body><h1>Welcome to nginx!</h1></body></html>";
                break;
            case Answer::empty: response.body = chatReply(QString()); break;
            case Answer::tooLong:
                response.body = chatReply(QStringLiteral("当然！这是一个很长的回答。").repeated(40));
                break;
            case Answer::refusal:
                response.body = chatReply(QStringLiteral("抱歉，作为一个AI语言模型，我无法翻译这段内容。"));
                break;
            }
            return response;
        };
    }
};

// A controller over fakes whose translator talks to the chat server through the engine and the
// translation task the application uses.
struct ServerRig {
    static constexpr double step = 0.05;

    Rig rig;
    ChatServer server;
    std::shared_ptr<TranslationServerEngine> engine;
    std::unique_ptr<TranslationTaskBinder> task;
    SessionController *controller = nullptr;

    explicit ServerRig(bool serverUp = true) : server(rig.clock, serverUp)
    {
        TranslationServerEngine::Options options;
        options.url = server.http.url(QStringLiteral("/v1"));
        options.model = QStringLiteral("test-model");
        engine = std::make_shared<TranslationServerEngine>(options, rig.clock);
        TranslationEngines::setActive(engine);
        controller = &rig.make();
        auto sessions = [engine = engine](const TranslationConfiguration &configuration) {
            return std::make_shared<TranslationSession>(configuration, engine);
        };
        task = std::make_unique<TranslationTaskBinder>(*controller->translator(), sessions);
        QObject::connect(controller, &SessionController::translationConfigChanged, task.get(),
                         [this] { task->setConfiguration(controller->translationConfig()); });
    }
    ~ServerRig()
    {
        task.reset();
        rig.controller.reset();
    }

    // Lets `seconds` pass on the clock in small steps, with real time for the sockets.
    void run(double seconds, const std::function<bool()> &until = {})
    {
        for (double passed = 0; passed < seconds; passed += step) {
            if (until && until())
                return;
            rig.clock.advance(step);
            QTest::qWait(1);
        }
    }

    // Says one line on the microphone: partial text every half second for four seconds, so that
    // drafts are asked for all along, then the final text; five seconds in all.
    void say(const QString &line)
    {
        Transcriber *mic = rig.transcribers.back();
        const QStringList words = line.split(u' ');
        for (int i = 1; i <= 8; ++i) {
            mic->onVolatile(words.mid(0, qMax(2, words.size() * i / 8)).join(u' ') + QStringLiteral(" and so"));
            run(0.5);
            checkDraftsNeverQueue();
        }
        mic->onFinal(line, 0.0, 1.0);
        run(0.5);
    }

    void checkDraftsNeverQueue() const
    {
        // Everything waiting that is not a line's final text is a draft: one at most per channel.
        QSet<QUuid> lines;
        for (const Segment &segment : controller->store()->segments())
            lines.insert(segment.id);
        int drafts = 0;
        for (const auto &[text, id] : controller->translator()->pending())
            drafts += lines.contains(id) ? 0 : 1;
        QVERIFY2(drafts <= 1, qPrintable(QStringLiteral("%1 drafts queued for one channel").arg(drafts)));
    }

    QStringList sayLines(int count)
    {
        QStringList spoken;
        for (int i = 0; i < count; ++i) {
            spoken << QStringLiteral("this is the spoken line number %1 of our meeting today").arg(i + 1);
            say(spoken.last());
        }
        return spoken;
    }

    void stop()
    {
        auto stopping = controller->stop();
        run(12.0, [&stopping] { return stopping.isReady(); });
        QVERIFY(stopping.isReady());
    }

    std::optional<SessionRecord> saved() const
    {
        const QList<SessionRecord> &records = controller->history()->records();
        return records.isEmpty() ? std::nullopt : std::optional<SessionRecord>(records.first());
    }

    // Lines of the saved conversation with their real translation.
    int savedTranslated() const
    {
        int count = 0;
        if (const std::optional<SessionRecord> record = saved()) {
            for (const Segment &line : record->segments)
                count += line.chinese == translationOf(line.english) ? 1 : 0;
        }
        return count;
    }

    // No line, live or saved, holds anything but its real translation or nothing.
    void checkNoErrorText() const
    {
        QList<Segment> lines = controller->store()->segments();
        if (const std::optional<SessionRecord> record = saved())
            lines += record->segments;
        for (const Segment &line : lines) {
            if (line.chinese)
                QCOMPARE(*line.chinese, translationOf(line.english));
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestSessionTranslationServer : public QObject {
    Q_OBJECT

private slots:
    // The figure: six lines in 30 s to a server taking 1 s (or 5 s) per request, drafts asked
    // for all along. Every line is translated and saved; the test prints how long after the stop.
    void slowServerTranslatesEveryLine_data()
    {
        QTest::addColumn<double>("secondsPerRequest");
        QTest::newRow("1 s per request") << 1.0;
        QTest::newRow("5 s per request") << 5.0;
    }

    void slowServerTranslatesEveryLine()
    {
        QFETCH(double, secondsPerRequest);
        ServerRig s;
        s.server.delay = secondsPerRequest;
        s.rig.startListening(AudioSource::microphone);
        s.run(1.0);
        s.sayLines(6);
        const int duringSpeech = s.server.translations;
        const double stoppedAt = s.rig.clock.now();
        s.stop();
        QVERIFY(s.saved());
        s.run(120.0, [&s] { return s.savedTranslated() == 6; });
        const double after = s.rig.clock.now() - stoppedAt;
        qInfo("%.0f s per request: %d requests while speaking; all 6 lines translated and saved %.1f s after stop",
              secondsPerRequest, duringSpeech, after);
        QCOMPARE(s.savedTranslated(), 6);
        s.checkNoErrorText();
        QCOMPARE(s.controller->translator()->waiting(), 0);
    }

    // A server that answers 200 with garbage: nothing of it is stored, the user is alerted with
    // the server's address, and once it answers properly every line gets its translation.
    void garbageIsAFailureNotATranslation_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("web page") << Answer::html;
        QTest::newRow("empty") << Answer::empty;
        QTest::newRow("far too long") << Answer::tooLong;
        QTest::newRow("refusal") << Answer::refusal;
    }

    void garbageIsAFailureNotATranslation()
    {
        QFETCH(Answer, answer);
        ServerRig s;
        s.server.answer = answer;
        s.rig.startListening(AudioSource::microphone);
        s.run(1.0);
        s.sayLines(3);
        s.checkNoErrorText();
        QVERIFY(s.controller->alert());
        QVERIFY(s.controller->alert()->message.contains(s.server.http.url(QStringLiteral("/v1")).toDisplayString()));
        QVERIFY(s.controller->store()->translationFailures().contains(s.controller->store()->segments().first().id));
        s.stop();
        s.checkNoErrorText();
        QCOMPARE(s.savedTranslated(), 0);

        s.server.answer = Answer::healthy;
        s.run(120.0, [&s] { return s.savedTranslated() == 3; });
        QCOMPARE(s.savedTranslated(), 3);
        s.checkNoErrorText();
        QVERIFY(!s.controller->alert());
        QVERIFY(s.controller->store()->translationFailures().isEmpty());
    }

    // The server goes away mid-conversation and comes back after it ended.
    void serverThatDiesAndReturns()
    {
        ServerRig s;
        s.rig.startListening(AudioSource::microphone);
        s.run(1.0);
        s.sayLines(2);
        QCOMPARE(s.server.translations > 0, true);
        s.server.http.stop();
        s.sayLines(2);
        s.stop();
        QCOMPARE(s.savedTranslated(), 2);
        s.checkNoErrorText();
        QVERIFY(s.controller->alert());

        s.run(30.0);
        s.server.http.listen();
        s.run(120.0, [&s] { return s.savedTranslated() == 4; });
        QCOMPARE(s.savedTranslated(), 4);
        QVERIFY(!s.controller->alert());
    }

    // No server at the start: the lines wait, also past the conversation's end, and are
    // translated and saved once it starts.
    void serverAbsentAtStart()
    {
        ServerRig s(false);
        s.rig.startListening(AudioSource::microphone);
        s.run(1.0);
        s.sayLines(3);
        s.stop();
        QCOMPARE(s.savedTranslated(), 0);
        s.checkNoErrorText();

        s.run(60.0);
        s.server.http.listen();
        s.run(120.0, [&s] { return s.savedTranslated() == 3; });
        QCOMPARE(s.savedTranslated(), 3);
    }
};

QTEST_GUILESS_MAIN(TestSessionTranslationServer)
#include "tst_SessionTranslationServer.moc"
