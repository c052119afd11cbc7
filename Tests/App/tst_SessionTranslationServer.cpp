// Lines translated through a local OpenAI-compatible server that is slow, answers garbage, dies
// and comes back, or is not there at the start: every line ends with a real translation once the
// server is healthy, no line ever holds an error text, and drafts never queue behind each other.

#include "App/SessionFakes.h"
#include "Platform/Translation/TranslationServerEngine.h"
#include "Platform/Translation/TranslationSession.h"
#include "Support/LoopbackHttpServer.h"
#include "Translate/RetrySchedule.h"
#include "Translate/TranslationTaskBinder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

using namespace fakes;

namespace {

enum class Answer { healthy, html, empty, tooLong, refusal, serverError, withControls };

// Control characters, direction marks and a byte order mark, as a broken or hostile server might
// send them.
QString hostileMarks()
{
    return QString(QChar(u'\0')) + QStringLiteral("\x1b[31m\a\r") + QChar(0x202E) + QChar(0x2066) + QChar(0x200F)
           + QChar(0xFEFF) + QChar(0x061C);
}

// Whether a stored or exported text holds a control character (other than the line breaks of
// a text of several lines), a direction mark, override or isolate, or a byte order mark.
bool holdsMarks(const QString &text, bool lineBreaksAllowed = false)
{
    return std::any_of(text.cbegin(), text.cend(), [lineBreaksAllowed](QChar c) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            return !lineBreaksAllowed;
        return u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
               || u == 0x200E || u == 0x200F || u == 0x061C || u == 0xFEFF;
    });
}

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
            case Answer::serverError:
                response.status = 500;
                response.body = R"({"error":{"message":"model crashed"}})";
                break;
            case Answer::withControls:
                // Within the answer too: what follows a NUL is kept.
                response.body = chatReply(hostileMarks() + QStringLiteral("译文：") + hostileMarks() + english.trimmed()
                                          + hostileMarks());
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
        launch();
    }
    ~ServerRig() { quit(); }

    // The application's start: a controller over the data folder, its translation task bound as
    // the application binds it.
    void launch()
    {
        controller = &rig.make();
        auto sessions = [engine = engine](const TranslationConfiguration &configuration) {
            return std::make_shared<TranslationSession>(configuration, engine);
        };
        task = std::make_unique<TranslationTaskBinder>(*controller->translator(), sessions);
        QObject::connect(controller, &SessionController::translationConfigChanged, task.get(),
                         [this] { task->setConfiguration(controller->translationConfig()); });
        task->setConfiguration(controller->translationConfig());
    }
    void quit()
    {
        task.reset();
        rig.controller.reset();
        controller = nullptr;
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

    // The alert names what goes wrong now: a server that answered garbage, then failed, then
    // went away entirely.
    void alertFollowsTheLatestReason()
    {
        ServerRig s;
        s.rig.startListening(AudioSource::both);
        s.run(1.0);
        const QList<std::pair<std::function<void()>, QString>> phases = {
            {[&s] { s.server.answer = Answer::refusal; }, QString()},
            {[&s] { s.server.answer = Answer::serverError; }, QStringLiteral("翻译服务器返回错误 500")},
            {[&s] { s.server.http.stop(); }, QStringLiteral("连不上翻译服务器")},
        };
        QStringList shown;
        for (const auto &[phase, reason] : phases) {
            phase();
            s.sayLines(4);
            QVERIFY(s.controller->alert());
            shown << s.controller->alert()->message;
            if (!reason.isEmpty())
                QVERIFY2(shown.last().contains(reason), qPrintable(shown.join(u'\n')));
        }
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), 3);

        // An alert of something else shown meanwhile stays: a new reason only replaces its own.
        const AppAlert other{SessionController::soundServiceLostMessage, std::nullopt};
        s.controller->setAlert(other);
        s.server.answer = Answer::serverError;
        s.server.http.listen();
        s.sayLines(2);
        QCOMPARE(s.controller->alert(), std::optional<AppAlert>(other));
        s.stop();
    }

    // The server stays away until every line has been given up on after its last try, and comes
    // back while the window is idle: the lines are translated and saved without anything new
    // being said, as the alert promises.
    void givenUpLinesAreTranslatedWhenTheServerReturnsWhileIdle()
    {
        ServerRig s;
        s.rig.startListening(AudioSource::both);
        s.run(1.0);
        s.server.http.stop();
        s.sayLines(3);
        s.stop();
        s.run(RetrySchedule::attempts * RetrySchedule::longestDelay,
              [&s] { return s.controller->translator()->givenUp() == 3; });
        QCOMPARE(s.controller->translator()->givenUp(), 3);
        QVERIFY(s.controller->alert() && s.controller->alert()->message.contains(QStringLiteral("自动补上")));
        s.run(30.0);
        QCOMPARE(s.savedTranslated(), 0);

        s.server.http.listen();
        s.run(120.0, [&s] { return s.savedTranslated() == 3; });
        QCOMPARE(s.savedTranslated(), 3);
        QVERIFY(!s.controller->alert());
    }

    // Lines still waiting for their translation when the application quits are translated after
    // the next launch, once the server answers; the user does nothing. Lines spoken in Chinese
    // wait for nothing.
    void linesPendingAtQuitAreTranslatedAfterRelaunch()
    {
        ServerRig s;
        s.rig.startListening(AudioSource::both);
        s.run(1.0);
        s.sayLines(1);
        s.server.http.stop();
        s.sayLines(3);
        s.stop();
        QCOMPARE(s.savedTranslated(), 1);
        const QUuid id = s.saved()->id;
        // One of them was spoken in Chinese, as the after-session check marks it.
        SessionRecord record = *s.saved();
        QList<Segment> lines = record.segments.toList();
        lines[2].english = QStringLiteral("我们开始吧");
        lines[2].language = QStringLiteral("zh");
        record.segments = lines;
        QVERIFY(s.controller->history()->update(record));
        s.quit();

        s.server.http.listen();
        const int requestsBefore = s.server.translations;
        s.launch();
        QTRY_VERIFY(s.controller->history()->isLoaded());
        s.run(120.0, [&s] { return s.savedTranslated() == 3; });
        QCOMPARE(s.savedTranslated(), 3);
        QCOMPARE(s.server.translations - requestsBefore, 2);
        QVERIFY(!s.saved()->segments.at(2).chinese);
        QCOMPARE(s.saved()->id, id);
        QVERIFY(!s.controller->alert());
        s.quit();

        // Read back from the disk, as the launch after that would.
        s.launch();
        QTRY_VERIFY(s.controller->history()->isLoaded());
        QCOMPARE(s.savedTranslated(), 3);
        QCOMPARE(s.controller->translator()->submitted(), 0);
    }

    // Control characters and direction marks from the recogniser, the translation server and a
    // glossary rule are neither stored nor exported.
    void outsideTextIsStoredClean()
    {
        ServerRig s;
        s.server.answer = Answer::withControls;
        GlossaryRule rule;
        rule.find = QStringLiteral("译文");
        rule.replace = QStringLiteral("译") + hostileMarks() + QStringLiteral("文");
        s.controller->glossary()->setRules({rule});
        QVERIFY(!holdsMarks(s.controller->glossary()->rules().first().replace));
        s.rig.startListening(AudioSource::microphone);
        s.run(1.0);
        Transcriber *mic = s.rig.transcribers.back();
        mic->onVolatile(QStringLiteral("partial") + hostileMarks() + QStringLiteral(" text"));
        QVERIFY(!holdsMarks(s.controller->store()->volatileLine()));
        mic->onFinal(hostileMarks() + QStringLiteral("we met") + hostileMarks() + QStringLiteral(" today"), 0.0, 1.0);
        s.run(5.0, [&s] { return s.controller->store()->segments().first().chinese.has_value(); });
        s.stop();

        const std::optional<SessionRecord> saved = s.saved();
        QVERIFY(saved);
        const Segment line = saved->segments.first();
        QVERIFY(line.chinese);
        QVERIFY2(!holdsMarks(line.english) && !holdsMarks(*line.chinese) && !holdsMarks(saved->title),
                 qPrintable(*line.chinese));
        QCOMPARE(line.english, QStringLiteral("we met  today"));
        // All of it, also what came after a NUL.
        QVERIFY2(line.chinese->contains(QStringLiteral("we met")) && line.chinese->contains(QStringLiteral("today")),
                 qPrintable(*line.chinese));
        for (const QString &exported :
             {HistoryStore::markdown(*saved), HistoryStore::plainText(*saved), HistoryStore::srt(*saved, true)})
            QVERIFY(!holdsMarks(exported, true));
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
