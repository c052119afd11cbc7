// What the user is told of the data folder: one that takes no files, one that cannot be locked
// (once), history files that could not be read (once), a conversation too long for one file.

#include "App/SessionFakes.h"
#include "Platform/Core/DataRoot.h"
#include "Platform/Core/PrivateStore.h"

#include <QSignalSpy>
#include <QtTest>

using namespace fakes;

namespace {

// The largest conversation file the history reads back.
constexpr qint64 kFileLimit = 64 * 1024 * 1024;

QString sessionsDir()
{
    return DataRoot::path() + QStringLiteral("/sessions");
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A conversation whose file passes the history's limit: its text is control characters, which
// the file spells with six bytes each, so the test holds little of it in memory.
SessionRecord tooLong()
{
    SessionRecord record;
    record.title = QStringLiteral("长会话");
    record.date = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    record.duration = 60;
    record.sourceLabel = QStringLiteral("听我说");
    Segment line;
    line.english = QString(qsizetype(kFileLimit / 6 + 1), QChar(1));
    record.segments = {line};
    return record;
}

} // namespace

class TestStorageNotices : public QObject {
    Q_OBJECT

private slots:
    void unusableFolderIsShownAtLaunch()
    {
        Rig rig;
        QVERIFY(PrivateStore::makeDirectory(DataRoot::path()));
        writeFile(sessionsDir(), "not a folder");
        SessionController &c = rig.make();
        QVERIFY(c.alert());
        QVERIFY2(c.alert()->message.contains(QStringLiteral("无法使用")) && c.alert()->message.contains(sessionsDir()),
                 qPrintable(c.alert()->message));
    }

    // Truncated, not JSON, a member missing, an unknown channel, nested beyond any parser, an
    // impossible date: each is kept as it is, and the user hears of them once, with the folder.
    void unreadableFilesAreToldOnce()
    {
        Rig rig;
        QVERIFY(PrivateStore::makeDirectory(sessionsDir()));
        const QString source = QStringLiteral(VORNALIS_TEST_DATA_DIR "/sessions/");
        const QStringList fixtures{QStringLiteral("truncated.json"), QStringLiteral("not-json.json"),
                                   QStringLiteral("missing-title.json"), QStringLiteral("unknown-channel.json"),
                                   QStringLiteral("good.json")};
        for (const QString &name : fixtures)
            QVERIFY(QFile::copy(source + name, sessionsDir() + QLatin1Char('/') + name));
        writeFile(sessionsDir() + QStringLiteral("/deep.json"), QByteArray(100'000, '[') + QByteArray(100'000, ']'));
        QFile good(source + QStringLiteral("good.json"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        QByteArray badDate = good.readAll();
        badDate.replace("2026-03-01T12:00:00Z", "2026-02-30T25:61:61Z").replace("0F8A2C1E", "0F8A2C1F");
        writeFile(sessionsDir() + QStringLiteral("/bad-date.json"), badDate);

        const QStringList before = logLines();
        SessionController &c = rig.make();
        QTRY_VERIFY(c.history()->isLoaded());
        QCOMPARE(c.history()->records().size(), 1);
        QVERIFY(c.alert());
        const QString told = c.alert()->message;
        QVERIFY2(told.contains(QStringLiteral("6 个会话文件")) && told.contains(sessionsDir()), qPrintable(told));
        QVERIFY(logSince(before).contains(QStringLiteral("⚠️ 会话文件无法读取，已跳过并保留: bad-date.json")));
        QCOMPARE(QDir(sessionsDir()).entryList(QDir::Files).size(), 7);

        // Not closed, it is told again; once closed, the next launch says nothing more of them.
        rig.controller.reset();
        SessionController &unread = rig.make();
        QTRY_VERIFY(unread.history()->isLoaded());
        QVERIFY(unread.alert() && unread.alert()->message == told);
        unread.setAlert(std::nullopt);
        rig.controller.reset();
        SessionController &again = rig.make();
        QTRY_VERIFY(again.history()->isLoaded());
        QVERIFY(!again.alert());

        // A new one is told, with the others.
        writeFile(sessionsDir() + QStringLiteral("/empty.json"), QByteArray());
        rig.controller.reset();
        SessionController &third = rig.make();
        QTRY_VERIFY(third.history()->isLoaded());
        QVERIFY(third.alert());
        QVERIFY(third.alert()->message.contains(QStringLiteral("7 个会话文件")));
        QVERIFY(third.alert()->message.contains(QStringLiteral("其中新的有：empty.json。")));
    }

    // Many unreadable files: what is remembered of them stays small, and those added later are
    // the ones named, not the first three in the folder's listing.
    void manyUnreadableFilesAreRememberedInLittle()
    {
        Rig rig;
        QVERIFY(PrivateStore::makeDirectory(sessionsDir()));
        for (int i = 0; i < 200; ++i)
            writeFile(sessionsDir() + QStringLiteral("/broken-%1.json").arg(i, 3, 10, QLatin1Char('0')), "{");
        SessionController &c = rig.make();
        QTRY_VERIFY(c.alert());
        QVERIFY(c.alert()->message.contains(QStringLiteral("有 200 个会话文件")));
        c.setAlert(std::nullopt);
        rig.controller.reset();
        rig.settings.sync();
        QVERIFY(QFileInfo(rig.environment.settingsPath()).size() < 1024);

        // Written later than those told (a second on, whatever the file system's resolution).
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(1);
        for (const QString &name : {QStringLiteral("a-new.json"), QStringLiteral("b-new.json")}) {
            writeFile(sessionsDir() + QLatin1Char('/') + name, "[");
            QFile file(sessionsDir() + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(later, QFileDevice::FileModificationTime));
        }
        SessionController &again = rig.make();
        QTRY_VERIFY(again.alert());
        QVERIFY2(
            again.alert()->message.contains(QStringLiteral("有 202 个会话文件读不出来，没有列在历史里，其中新的有："))
                && again.alert()->message.contains(QStringLiteral("a-new.json"))
                && again.alert()->message.contains(QStringLiteral("b-new.json"))
                && !again.alert()->message.contains(QStringLiteral("broken-")),
            qPrintable(again.alert()->message));
    }

    // Files are told by what they are, not by their dates: one dated in the future (a clock set
    // wrong) hides none found later, and one restored with its old date (cp -p, rsync, tar) is told
    // too. Each once; so are 30,000 and 55,000, remembered in a settings file that stays small.
    void unreadableFilesAreToldWhateverTheirDates()
    {
        Rig rig;
        QVERIFY(PrivateStore::makeDirectory(sessionsDir()));
        auto broken = [](const QString &name, const QDateTime &written) {
            const QString path = sessionsDir() + QLatin1Char('/') + name;
            writeFile(path, "{");
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(written, QFileDevice::FileModificationTime));
        };
        const QDateTime now = QDateTime::currentDateTimeUtc();
        broken(QStringLiteral("future.json"), QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC));
        auto launch = [&rig]() -> std::optional<AppAlert> {
            rig.controller.reset();
            SessionController &c = rig.make();
            if (!QTest::qWaitFor([&c] { return c.history()->isLoaded(); }, 60'000))
                return AppAlert{QStringLiteral("not loaded"), std::nullopt};
            Rig::pump();
            std::optional<AppAlert> told = c.alert();
            c.setAlert(std::nullopt);
            return told;
        };
        std::optional<AppAlert> told = launch();
        QVERIFY(told && told->message.contains(QStringLiteral("future.json")));

        broken(QStringLiteral("today.json"), now);
        broken(QStringLiteral("restored.json"), QDateTime(QDate(2001, 5, 1), QTime(8, 0), Qt::UTC));
        told = launch();
        QVERIFY(told);
        QVERIFY2(told->message.contains(QStringLiteral("有 3 个会话文件读不出来，没有列在历史里，其中新的有："))
                     && told->message.contains(QStringLiteral("today.json"))
                     && told->message.contains(QStringLiteral("restored.json"))
                     && !told->message.contains(QStringLiteral("future.json")),
                 qPrintable(told->message));
        QVERIFY(!launch());

        // The same name written again is another file.
        broken(QStringLiteral("today.json"), now.addSecs(-60));
        told = launch();
        QVERIFY2(told && told->message.contains(QStringLiteral("其中新的有：today.json。")), qPrintable(told->message));

        for (int i = 0; i < 30'000; ++i)
            writeFile(sessionsDir() + QStringLiteral("/many-%1.json").arg(i), "[");
        told = launch();
        QVERIFY(told && told->message.contains(QStringLiteral("有 30003 个会话文件")));
        QVERIFY(!launch());
        rig.controller.reset();
        rig.settings.sync();
        const qint64 size = QFileInfo(rig.environment.settingsPath()).size();
        QVERIFY2(size < 128 * 1024, qPrintable(QString::number(size)));

        // More than are remembered precisely: still each once, in what 50,000 take.
        for (int i = 30'000; i < 55'000; ++i)
            writeFile(sessionsDir() + QStringLiteral("/many-%1.json").arg(i), "[");
        told = launch();
        QVERIFY(told && told->message.contains(QStringLiteral("有 55003 个会话文件")));
        QVERIFY(told->message.contains(QStringLiteral("其中新的有：")));
        QVERIFY(!launch());
        rig.controller.reset();
        rig.settings.sync();
        const qint64 larger = QFileInfo(rig.environment.settingsPath()).size();
        QVERIFY2(larger < 200 * 1024, qPrintable(QString::number(larger)));
    }

    // A data folder that cannot be locked (a network file system) is told of once, with the
    // folder; once it can be locked again, the next time it cannot is told again.
    void unlockableFolderIsToldOnce()
    {
        Rig rig;
        const auto launch = [&rig](bool locked) -> std::optional<AppAlert> {
            rig.controller.reset();
            SessionController &c = rig.make();
            c.noteDataFolderLock(locked);
            std::optional<AppAlert> told = c.alert();
            c.setAlert(std::nullopt);
            return told;
        };
        std::optional<AppAlert> told = launch(false);
        QVERIFY(told);
        QVERIFY2(told->message.contains(QStringLiteral("不支持加锁")) && told->message.contains(DataRoot::path()),
                 qPrintable(told->message));
        QVERIFY(!launch(false));
        QVERIFY(!launch(true));
        QVERIFY(launch(false));
    }

    // Notices of different kinds wait for each other; a problem that replaces one (a failed
    // save) gives it back once it is gone; each is marked told only once it has been closed.
    void noticesQueueAndComeBack()
    {
        Rig rig;
        QVERIFY(PrivateStore::makeDirectory(sessionsDir()));
        writeFile(sessionsDir() + QStringLiteral("/broken.json"), "{");
        Segment heard;
        heard.english = QStringLiteral("Recovered words");
        rig.analysis.transcripts[AudioChannel::mic] = {heard};
        const QUuid id = QUuid::createUuid();
        QFile raw(SessionAudioRecorder::temporaryFolder() + QLatin1Char('/')
                  + SessionAudioRecorder::fileName(id, AudioChannel::mic));
        QVERIFY(raw.open(QIODevice::WriteOnly) && raw.resize(SessionAudioRecorder::minimumBytes));
        raw.close();

        SessionController &c = rig.make();
        QSignalSpy recovered(&c, &SessionController::rawRecordingsRecovered);
        QVERIFY(recovered.wait(5000));
        QVERIFY(c.alert() && c.alert()->message.contains(QStringLiteral("读不出来")));
        c.setAlert(std::nullopt);
        QVERIFY(c.alert() && c.alert()->message.contains(QStringLiteral("已从录音恢复")));
        const AppAlert recovery = *c.alert();
        const AppAlert diskFull{QStringLiteral("磁盘已满"), std::nullopt};
        c.setAlert(diskFull);
        QCOMPARE(c.alert(), std::optional<AppAlert>(diskFull));
        c.setAlert(std::nullopt);
        QCOMPARE(c.alert(), std::optional<AppAlert>(recovery));
        c.setAlert(std::nullopt);
        QVERIFY(!c.alert());

        rig.controller.reset();
        SessionController &again = rig.make();
        QTRY_VERIFY(again.history()->isLoaded());
        Rig::pump();
        QVERIFY(!again.alert());
    }

    // Never a file the next launch could not read: the one before stays, and the user is told
    // (once) why nothing more is saved.
    void conversationTooLongForOneFile()
    {
        Rig rig;
        SessionController &c = rig.make();
        QTRY_VERIFY(c.history()->isLoaded());
        SessionRecord record = tooLong();
        const QString first = QStringLiteral("The start of it.");
        Segment line;
        line.english = first;
        const QList<Segment> whole = record.segments.toList();
        record.segments = {line};
        QVERIFY(c.history()->save(record));
        const QString path = sessionsDir() + QLatin1Char('/') + HistoryStore::fileName(record);
        const qint64 size = QFileInfo(path).size();

        record.segments = QList<Segment>{line} + whole;
        QVERIFY(!c.history()->update(record));
        QCOMPARE(QFileInfo(path).size(), size);
        QVERIFY(c.history()->isUnsaved(record.id));
        QVERIFY(c.alert());
        QVERIFY2(c.alert()->message.contains(QStringLiteral("64 MB")), qPrintable(c.alert()->message));
        c.setAlert(std::nullopt);
        QVERIFY(!c.history()->update(record));
        QVERIFY(!c.alert());
        // Retrying cannot write it unchanged, so it does not keep the retries going.
        QVERIFY(c.history()->retryUnsaved());
        QVERIFY(c.history()->isUnsaved(record.id));
        QCOMPARE(QFileInfo(path).size(), size);

        rig.controller.reset();
        SessionController &again = rig.make();
        QTRY_VERIFY(again.history()->isLoaded());
        QCOMPARE(again.history()->records().size(), 1);
        QCOMPARE(again.history()->records().first().segments.size(), 1);
        QVERIFY(!again.alert());
    }
};

QTEST_GUILESS_MAIN(TestStorageNotices)
#include "tst_StorageNotices.moc"
