// One running copy per data folder: launching the application again while a conversation runs
// shows the running window and ends, and the running conversation keeps its audio. A copy that
// cannot be handed over to (on another session bus, stopped, quitting) is waited for on screen.

#include "ConversationChecks.h"
#include "Platform/Core/DataFolderLock.h"
#include "Platform/Desktop/SingleInstance.h"
#include "Support/EndToEndApp.h"
#include "Support/PrivateSessionBus.h"
#include "UI/LaunchWaitDialog.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <csignal>

using namespace ConversationChecks;

namespace {

// The log of a copy started beside the application, read as it comes.
class CopyLog {
public:
    explicit CopyLog(QProcess &process) : m_process(process) {}

    // Whether a line matching `pattern` came within `timeoutMs`.
    bool waitFor(const QString &pattern, int timeoutMs = 30000)
    {
        const QRegularExpression expression(QStringLiteral("\\] ") + pattern);
        QDeadlineTimer deadline(timeoutMs);
        while (true) {
            m_text += QString::fromUtf8(m_process.readAllStandardError());
            if (expression.match(m_text).hasMatch())
                return true;
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
                qInfo().noquote() << "the other copy wrote:" << m_text;
                return false;
            }
            // Events go on meanwhile: a stranger on the bus in this process answers calls.
            QTest::qWait(50);
        }
    }

private:
    QProcess &m_process;
    QString m_text;
};

// A program that is no copy of the application but holds its name on the bus and answers every
// "Activate" with success.
class YesSayer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vornalis.Instance")

public:
    int calls = 0;

public slots:
    Q_SCRIPTABLE void Activate() { ++calls; }
};

// The application in a conversation of five spoken sentences, autosaved.
bool autosavedConversation(EndToEndApp &app)
{
    const QStringList sentences = SpeechFixture::meetingSentences().mid(0, 5);
    const auto fixture = SpeechFixture::make(sentences, QStringLiteral("slt"), 1.5, 1.0);
    const QString wav = app.root() + QStringLiteral("/five.wav");
    if (!fixture || !writeSpeech(*fixture, wav))
        return false;
    if (!app.post(QStringLiteral("start"), {{"source", "mic"}, {"capture", "0"}})
        || !app.waitForLog(QStringLiteral("^capture=0：")).hasMatch()
        || !app.post(QStringLiteral("feed"), {{"path", wav}, {"realtime", "0"}})
        || !app.waitForLog(QStringLiteral("^自动化: feed 完成 \\(\\d+ 帧\\)$")).hasMatch())
        return false;
    QDeadlineTimer deadline(30000);
    while (app.savedConversations().isEmpty() && !deadline.hasExpired())
        QTest::qWait(100);
    return !app.savedConversations().isEmpty();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void secondLaunchHandsOverAndEnds()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        // The conversation is autosaved, as a launch would find it after a while.
        QVERIFY(autosavedConversation(app));
        const QDir rawFolder(app.rawRecordingsFolder());
        const QStringList pattern{QStringLiteral("vornalis-*.pcm")};
        const QStringList raw = rawFolder.entryList(pattern);
        QVERIFY(!raw.isEmpty());

        const int from = app.messages().size();
        QElapsedTimer took;
        took.start();
        const std::optional<QString> second = app.launchAgain();
        QVERIFY2(second, "the second launch did not end on its own");
        qInfo("the second launch ended after %lld ms", took.elapsed());
        QVERIFY(second->contains(QStringLiteral("已有一个闻澜在运行，已把它的窗口带到前面")));
        QVERIFY(app.waitForLog(QStringLiteral("^又一次启动：显示已在运行的窗口$"), 10000, from).hasMatch());
        QCOMPARE(rawFolder.entryList(pattern), raw);

        // The running conversation ends with its audio archived.
        QVERIFY(app.post(QStringLiteral("stop")));
        const QJsonObject record = app.finishedConversation(60000);
        QVERIFY(!lines(record).isEmpty());
        const QString id = record.value(QStringLiteral("id")).toString();
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(app.dataRoot() + QStringLiteral("/recordings/") + id + QStringLiteral("-我.m4a")), 60000);
        QVERIFY(app.quit());
    }

    // Another desktop session of the same user has a session bus of its own, so the name finds
    // no copy there. The copy started in it waits on screen for the data folder, also when the
    // folder was replaced by a copy of itself meanwhile (a restore, a sync tool), and the first
    // copy's conversation, finished and archived meanwhile, stays whole after it takes over.
    void copyOnAnotherBusWaitsForTheDataFolder_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the folder as it was") << false;
        QTest::newRow("the folder replaced by a copy of itself") << true;
    }

    void copyOnAnotherBusWaitsForTheDataFolder()
    {
        QFETCH(bool, replaced);
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QVERIFY(autosavedConversation(app));
        if (replaced) {
            const QString folder = app.dataRoot();
            QVERIFY(QDir().rename(folder, folder + QStringLiteral(".old")));
            QVERIFY(
                QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), folder + QStringLiteral(".old"), folder})
                == 0);
        }
        PrivateSessionBus otherBus;
        QVERIFY2(otherBus.isRunning(), qPrintable(otherBus.failure()));
        const std::unique_ptr<QProcess> second = app.launchBeside(otherBus.address());
        QVERIFY(second);
        CopyLog log(*second);
        QVERIFY(log.waitFor(QStringLiteral("等待: 数据文件夹正被另一个闻澜（进程 %1）使用").arg(app.pid())));
        QVERIFY(!app.windowNamed(QString::fromUtf8(LaunchWaitDialog::windowName)).isEmpty());

        QVERIFY(app.post(QStringLiteral("stop")));
        const QJsonObject record = app.finishedConversation(60000);
        const qsizetype spoken = lines(record).size();
        QVERIFY(spoken > 0);
        const QString id = record.value(QStringLiteral("id")).toString();
        const QString audio = app.dataRoot() + QStringLiteral("/recordings/") + id + QStringLiteral("-我.m4a");
        const QString file = app.dataRoot() + QStringLiteral("/sessions/") + id + QStringLiteral(".json");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(audio) && contents(file).contains(QByteArrayLiteral("-我.m4a")), 60000);
        const QByteArray whole = contents(file);
        QVERIFY(app.quit());

        QVERIFY(log.waitFor(QStringLiteral("另一个闻澜已退出，接着启动")));
        QVERIFY(log.waitFor(QStringLiteral("历史加载: 1 个会话")));
        second->terminate();
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(contents(file), whole);
        QVERIFY(QFile::exists(audio));
    }

    // The copy that owns the name is stopped (SIGSTOP): a launch says on screen that it does not
    // answer, and takes over, name and all, once that copy is gone.
    void stoppedCopyIsWaitedForOnScreen()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QVERIFY(::kill(pid_t(app.pid()), SIGSTOP) == 0);
        const std::unique_ptr<QProcess> second = app.launchBeside();
        QVERIFY(second);
        CopyLog log(*second);
        QVERIFY(log.waitFor(QStringLiteral("⚠️ 已有一个闻澜在运行，但它没有回应")));
        QVERIFY(log.waitFor(QStringLiteral("等待: 数据文件夹正被另一个闻澜")));
        QVERIFY(!app.windowNamed(QString::fromUtf8(LaunchWaitDialog::windowName)).isEmpty());
        QVERIFY(::kill(pid_t(app.pid()), SIGKILL) == 0);
        QVERIFY(log.waitFor(QStringLiteral("另一个闻澜已退出，接着启动")));
        QVERIFY(log.waitFor(QStringLiteral("历史加载:")));
        // The name is its own now: the next launch is handed to it.
        const std::optional<QString> third = app.launchAgain();
        QVERIFY(third && third->contains(QStringLiteral("已把它的窗口带到前面")));
        QVERIFY(log.waitFor(QStringLiteral("又一次启动：显示已在运行的窗口")));
        second->terminate();
        QVERIFY(second->waitForFinished(20000));
    }

    // The name is held by a program that answers "Activate" with an error, or with success. A
    // launch while no copy runs takes neither for a hand-over but runs, since the data folder is
    // free; the next launch, which the program answers instead of that copy, says on screen that
    // the data folder is in use.
    void nameHeldByAStrangerStillLaunches_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("firstSays");
        QTest::addColumn<QString>("secondSays");
        QTest::newRow("with an error") << false << QStringLiteral("⚠️ 已有一个闻澜在运行，但它没有回应")
                                       << QStringLiteral("⚠️ 已有一个闻澜在运行，但它没有回应");
        QTest::newRow("with success") << true << QStringLiteral("⚠️ 会话总线上回应的程序不是在运行的闻澜")
                                      << QStringLiteral("⚠️ 会话总线上回应的程序（进程 {stranger}）"
                                                        "不是使用数据文件夹的闻澜（进程 {first}）");
    }

    void nameHeldByAStrangerStillLaunches()
    {
        QFETCH(bool, answers);
        QFETCH(QString, firstSays);
        QFETCH(QString, secondSays);
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QVERIFY(app.quit());
        QDBusConnection stranger = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                                 QStringLiteral("vornalis-stranger"));
        QVERIFY(stranger.isConnected());
        YesSayer yesSayer;
        if (answers)
            QVERIFY(
                stranger.registerObject(SingleInstance::objectPath, &yesSayer, QDBusConnection::ExportScriptableSlots));
        QVERIFY(stranger.registerService(QStringLiteral("org.vornalis.Vornalis.dev")));
        const std::unique_ptr<QProcess> first = app.launchBeside();
        QVERIFY(first);
        CopyLog firstLog(*first);
        QVERIFY(firstLog.waitFor(firstSays));
        QVERIFY(firstLog.waitFor(QStringLiteral("⚠️ 会话总线上的 org.vornalis.Vornalis.dev 仍被另一个程序占着")));
        QVERIFY(firstLog.waitFor(QStringLiteral("历史加载: 0 个会话")));

        const QString firstPid = QString::number(first->processId());
        const std::unique_ptr<QProcess> second = app.launchBeside();
        QVERIFY(second);
        CopyLog secondLog(*second);
        QVERIFY(secondLog.waitFor(
            secondSays.replace(QStringLiteral("{stranger}"), QString::number(QCoreApplication::applicationPid()))
                .replace(QStringLiteral("{first}"), firstPid)));
        QVERIFY(secondLog.waitFor(QStringLiteral("等待: 数据文件夹正被另一个闻澜（进程 %1）使用").arg(firstPid)));
        QVERIFY(!app.windowNamed(QString::fromUtf8(LaunchWaitDialog::windowName)).isEmpty());
        QCOMPARE(yesSayer.calls, answers ? 2 : 0);
        second->terminate();
        QVERIFY(second->waitForFinished(20000));
        first->terminate();
        QVERIFY(first->waitForFinished(20000));
        QDBusConnection::disconnectFromBus(QStringLiteral("vornalis-stranger"));
    }

    // The running copy's lock file names another process (a restore wrote an old one back): a
    // launch on the same bus is still handed to the copy that holds the data folder.
    void handedOverWhateverTheLockFileSays()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QFile file(app.dataRoot() + QLatin1Char('/') + DataFolderLock::fileName);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n') > 0);
        file.close();
        const std::optional<QString> second = app.launchAgain();
        QVERIFY2(second, "the second launch did not end on its own");
        QVERIFY(second->contains(QStringLiteral("已有一个闻澜在运行，已把它的窗口带到前面")));
        QVERIFY(app.quit());
    }

    // The running copy's lock file is removed (a clean-up script): a copy on another bus still
    // finds the data folder held by that copy, waits on screen, and runs once it has ended.
    void copyOnAnotherBusWaitsWhenTheLockFileIsGone()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QVERIFY(QFile::remove(app.dataRoot() + QLatin1Char('/') + DataFolderLock::fileName));
        PrivateSessionBus otherBus;
        QVERIFY2(otherBus.isRunning(), qPrintable(otherBus.failure()));
        const std::unique_ptr<QProcess> second = app.launchBeside(otherBus.address());
        QVERIFY(second);
        CopyLog log(*second);
        QVERIFY(log.waitFor(QStringLiteral("等待: 数据文件夹正被另一个闻澜（进程 %1）使用").arg(app.pid())));
        QVERIFY(!app.windowNamed(QString::fromUtf8(LaunchWaitDialog::windowName)).isEmpty());
        QVERIFY(app.quit());
        QVERIFY(log.waitFor(QStringLiteral("另一个闻澜已退出，接着启动")));
        QVERIFY(log.waitFor(QStringLiteral("历史加载:")));
        second->terminate();
        QVERIFY(second->waitForFinished(20000));
    }

    // Launched again just after a quit began: the quitting copy has given the name up, so the
    // launch is not handed to it; it waits for the copy to end and then runs.
    void launchDuringAQuitRunsAfterIt()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        QVERIFY(autosavedConversation(app));
        const int from = int(app.messages().size());
        QVERIFY(::kill(pid_t(app.pid()), SIGTERM) == 0);
        QVERIFY(app.waitForLog(QStringLiteral("^退出前结束正在进行的会话$"), 10000, from).hasMatch());
        const std::unique_ptr<QProcess> second = app.launchBeside();
        QVERIFY(second);
        CopyLog log(*second);
        QVERIFY(app.waitForExit(30000));
        QVERIFY(log.waitFor(QStringLiteral("历史加载: 1 个会话")));
        QVERIFY(second->state() == QProcess::Running);
        second->terminate();
        QVERIFY(second->waitForFinished(20000));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
