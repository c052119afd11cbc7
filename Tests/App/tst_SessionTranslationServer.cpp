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

#include <cmath>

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
    int backgroundParts = 0;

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
        const int steps = int(std::ceil(seconds / step));
        for (int i = 0; i < steps; ++i) {
            if (until && until())
                return;
            rig.clock.advance(step);
            QTest::qWait(1);
        }
    }

    // Says one line on `channel` while the other channel hears talk as well (both are heard):
    // partial text on both every half second for four seconds, so that drafts are asked for all
    // along, then the line's final text; five seconds in all.
    void say(const QString &line, AudioChannel channel)
    {
        Transcriber *speaking = transcriber(channel);
        Transcriber *other = transcriber(channel == AudioChannel::mic ? AudioChannel::system : AudioChannel::mic);
        const QStringList words = line.split(u' ');
        // Partial texts name their channel, so that their drafts can be told apart.
        const QString speaker = channel == AudioChannel::mic ? QStringLiteral("mic: ") : QStringLiteral("system: ");
        const QString listener = channel == AudioChannel::mic ? QStringLiteral("system: ") : QStringLiteral("mic: ");
        for (int i = 1; i <= 8; ++i) {
            speaking->onVolatile(speaker + words.mid(0, qMax(2, words.size() * i / 8)).join(u' '));
            other->onVolatile(listener + QStringLiteral("someone else keeps talking, part %1").arg(++backgroundParts));
            run(0.5);
            checkDraftsNeverQueue();
        }
        speaking->onFinal(line, 0.0, 1.0);
        run(0.5);
    }

    Transcriber *transcriber(AudioChannel channel) const
    {
        // The conversation's two transcribers, the microphone's first.
        const auto count = rig.transcribers.size();
        return rig.transcribers.at(channel == AudioChannel::mic ? count - 2 : count - 1);
    }

    void checkDraftsNeverQueue() const
    {
        // Everything waiting that is not a line's final text is a draft: one per channel at most.
        QSet<QUuid> lines;
        for (const Segment &segment : controller->store()->segments())
            lines.insert(segment.id);
        QMap<QString, int> drafts;
        for (const auto &[text, id] : controller->translator()->pending()) {
            if (!lines.contains(id))
                drafts[text.section(u':', 0, 0)] += 1;
        }
        for (const int queued : drafts)
            QVERIFY2(queued <= 1, qPrintable(QStringLiteral("%1 drafts of one channel queued").arg(queued)));
    }

    // Lines taking turns on the two channels.
    QStringList sayLines(int count)
    {
        QStringList spoken;
        for (int i = 0; i < count; ++i) {
            spoken << QStringLiteral("this is the spoken line number %1 of our meeting today").arg(i + 1);
            say(spoken.last(), i % 2 == 0 ? AudioChannel::mic : AudioChannel::system);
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
            lines += record->segments.toList();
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
    // The figure: six lines in 30 s to a server taking 1 s (or 5 s) per request, drafts of both
    // channels asked for all along. Every line is translated and saved; the test prints how long after the stop.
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
        s.rig.startListening(AudioSource::both);
        s.run(1.0);
        s.sayLines(6);
        const int duringSpeech = s.server.translations;
        const double stoppedAt = s.rig.clock.now();
        s.stop();
        QVERIFY(s.saved());
        s.run(120.0, [&s] { return s.savedTranslated() == 6; });
        const double after = s.rig.clock.now() - stoppedAt;
        qInfo("%.0f s per request: %d requests while speaking; %d of 6 lines translated and saved %.1f s after stop",
              secondsPerRequest, duringSpeech, s.savedTranslated(), after);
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
        s.rig.startListening(AudioSource::both);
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
        s.rig.startListening(AudioSource::both);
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
        s.rig.startListening(AudioSource::both);
        s.run(1.0);
        s.sayLines(3);
        s.stop();
        QCOMPARE(s.savedTranslated(), 0);
        s.checkNoErrorText();

        s.run(60.0);
        // The user is told what to check: the server at the address of the settings.
        QVERIFY(s.controller->alert());
        QVERIFY(s.controller->alert()->message.contains(s.server.http.url(QStringLiteral("/v1")).toDisplayString()));
        s.server.http.listen();
        s.run(120.0, [&s] { return s.savedTranslated() == 3; });
        QCOMPARE(s.savedTranslated(), 3);
        QVERIFY(!s.controller->alert());
    }
};

QTEST_GUILESS_MAIN(TestSessionTranslationServer)
#include "tst_SessionTranslationServer.moc"
