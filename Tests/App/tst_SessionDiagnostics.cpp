// The diagnostics report of a fixed controller state, and its export through a save panel.

#include "App/SessionFakes.h"
#include "Platform/Core/AppIdentity.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "Platform/Desktop/SystemVersion.h"
#include "Support/SettingsText.h"
#include "Support/SmallFileSystem.h"

#include <QRegularExpression>
#include <QtTest>

#include <ctime>

using namespace fakes;

namespace {

// A save panel the test answers by hand: begin keeps the suggested file name and the handler, and
// answer later hands the handler a chosen path, or nullopt for a cancelled panel.
struct SavePanel final : SaveDialog {
    QString suggested;
    std::function<void(std::optional<QString>)> done;
    void begin(const QString &name, std::function<void(std::optional<QString>)> handler) override
    {
        suggested = name;
        done = std::move(handler);
    }
    void answer(std::optional<QString> path)
    {
        // The handler is taken out of done before it runs, so a handler that opens a new panel
        // through begin keeps that new handler instead of having it cleared afterwards.
        auto handler = std::exchange(done, {});
        handler(std::move(path));
    }
};

// Records what the controller asks of the desktop: each path it wants shown in the file manager,
// and for each failed save its message followed by its path, so a test can compare both lists.
struct Desktop final : DesktopLinks {
    QStringList revealed;
    QStringList unsaved;
    void revealInFileManager(const QString &path, Unshown) override { revealed << path; }
    void tellUnsaved(const QString &message, const QString &path) override { unsaved << message << path; }
};

// A controller whose save panel the test answers.
struct PanelRig {
    // The newest panel the factory made; it does not own it, since the factory passes ownership to
    // the controller through the returned unique_ptr.
    SavePanel *panel = nullptr;
    void attach(SessionController &c)
    {
        // Each call of the factory replaces panel, so after every exportDiagnostics a test reaches
        // the panel just opened through the same member.
        c.setSaveDialogFactory([this] {
            auto p = std::make_unique<SavePanel>();
            panel = p.get();
            return std::unique_ptr<SaveDialog>(std::move(p));
        });
    }
};

// Returns an empty string when the expected file cannot be opened, which the caller turns into a
// failure with QVERIFY(!expected.isEmpty()).
QString readExpected(const QString &name)
{
    QFile file(QStringLiteral(VORNALIS_TEST_DATA_DIR) + QStringLiteral("/diagnostics/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Log times depend on when the test runs.
QString maskTimes(QString report)
{
    // Matches only a bracketed time at the start of a line, so "[09:05:03.117] text" becomes
    // "[time] text"; the expression is static and built once.
    static const QRegularExpression time(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] "),
                                         QRegularExpression::MultilineOption);
    return report.replace(time, QStringLiteral("[time] "));
}

} // namespace

class TestSessionDiagnostics : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // UTC and a fixed English (US) locale make the C time functions and Qt's formatting give
        // the same dates, times and numbers on every machine, so the suggested file name and the
        // report text can be compared as fixed strings.
        qputenv("TZ", "UTC");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void reportOfAConversation()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::both);
        rig.transcribers.at(0)->appended = 120;
        rig.transcribers.at(0)->dropped = 2;
        rig.transcribers.at(1)->appended = 30;
        rig.transcribers.at(1)->format = QStringLiteral("48000Hz/2ch");
        rig.transcribers.at(0)->onFinal(QStringLiteral("Hello"), 0.0, 1.0);
        rig.clock.advance(0.8349);
        c.translator()->onResult(c.store()->segments().first().id, QStringLiteral("你好"));
        rig.clock.advance(90.4 - 0.8349);
        rig.feed(AudioChannel::mic, -90.0f);
        // 61 lines are logged because the report keeps only the newest 60 (see the 14 + 60 lines
        // below), so the oldest one has to fall out of it.
        for (int i = 1; i <= 61; ++i)
            DiagnosticsLog::shared().log(QStringLiteral("测试日志 %1").arg(i));

        QString expected = readExpected(QStringLiteral("conversation.txt"));
        QVERIFY(!expected.isEmpty());
        // The expected file holds placeholders for the build version and the system, which differ
        // from machine to machine.
        expected.replace(QStringLiteral("@VERSION@"), AppIdentity::version());
        expected.replace(QStringLiteral("@SYSTEM@"), SystemVersion::text());
        QCOMPARE(maskTimes(c.diagnosticsReport()), expected);
    }

    void reportBetweenConversations()
    {
        Rig rig;
        SessionController &c = rig.make();
        // The badge follows the settings at once: the stored "en_gb" is shown as en-GB.
        QCOMPARE(c.engineBadge(), QStringLiteral("本地识别 · en-US"));
        rig.settings.setSourceLocaleID(settingsText(u"en_gb"));
        QCOMPARE(c.engineBadge(), QStringLiteral("本地识别 · en-GB"));
        const QStringList lines = c.diagnosticsReport().split(QLatin1Char('\n'));
        QCOMPARE(lines.at(5), QStringLiteral("状态: idle · 音源: 同时听"));
        QCOMPARE(lines.at(6), QStringLiteral("引擎: 本地识别 · en-GB · 识别格式: - · 识别器数: 0"));
        QCOMPARE(lines.at(7), QStringLiteral("已听时长: 0:00 · 已出句数: 0"));
        QCOMPARE(lines.at(8), QStringLiteral("缓冲: 喂入 0 / 丢弃 0"));
        QCOMPARE(lines.at(10), QStringLiteral("翻译延迟(最近): -"));
        QCOMPARE(lines.at(11), QStringLiteral("系统默认输入设备: 测试麦克风"));
        QCOMPARE(lines.at(13), QStringLiteral("[最近日志]"));
        // 14 lines of header, the last of them the log heading at index 13, then the 60 newest log
        // lines.
        QCOMPARE(lines.size(), 14 + 60);
    }

    void exportWritesWhereTheUserChose()
    {
        Rig rig;
        SessionController &c = rig.make();
        Desktop desktop;
        c.setDesktopLinks(&desktop);
        c.exportDiagnostics(); // no panel yet: nothing happens
        PanelRig panels;
        panels.attach(c);
        // A reference to the member, so each later exportDiagnostics is followed through the same
        // name even though every call makes a new panel.
        SavePanel *&panel = panels.panel;

        c.exportDiagnostics();
        QVERIFY(panel);
        QCOMPARE(panel->suggested, QStringLiteral("Vornalis诊断-Jan 1 9:00 AM.txt"));
        // A cancelled panel writes nothing and reveals nothing.
        panel->answer(std::nullopt);
        QVERIFY(desktop.revealed.isEmpty());

        c.exportDiagnostics();
        const QString path = rig.environment.root() + QStringLiteral("/report.txt");
        // The report is built when the user confirms, not when the panel opened.
        DiagnosticsLog::shared().log(QStringLiteral("面板打开之后"));
        panel->answer(path);
        QCOMPARE(desktop.revealed, QStringList{path});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QVERIFY(written.startsWith(QStringLiteral("闻澜 Vornalis 诊断报告\n")));
        // The report ends with the line logged after the panel opened; only its time stamp, closed
        // by "]", comes before it.
        QVERIFY(written.endsWith(QStringLiteral("] 面板打开之后")));

        // A write that fails is said, with its reason, and nothing is shown.
        c.exportDiagnostics();
        // The parent folder does not exist, so the write fails and its reason is reported.
        const QString impossible = rig.environment.root() + QStringLiteral("/missing/report.txt");
        panel->answer(impossible);
        // The failed export adds nothing to the revealed paths; only the first, successful one
        // stays there.
        QCOMPARE(desktop.revealed, QStringList{path});
        QCOMPARE(desktop.unsaved, (QStringList{QStringLiteral("诊断报告导出失败：文件夹不存在。"), impossible}));
        QVERIFY(!QFile::exists(impossible));
    }

    void exportToAFullDiskKeepsTheOldReport()
    {
        SmallFileSystem disk;
        // The test needs a small file system that it can fill; without one it is skipped with the
        // reason given.
        if (!disk.mounted())
            QSKIP(qPrintable(disk.skipReason()));
        Rig rig;
        SessionController &c = rig.make();
        Desktop desktop;
        c.setDesktopLinks(&desktop);
        PanelRig panels;
        panels.attach(c);
        const QString path = disk.filePath(QStringLiteral("report.txt"));
        // Gives the existing report's bytes; they must not be empty, or keeping them would prove
        // nothing.
        const QByteArray old = disk.fullAround(QStringLiteral("report.txt"));
        QVERIFY(!old.isEmpty());

        c.exportDiagnostics();
        panels.panel->answer(path);
        // The disk is full, yet the old file is still there byte for byte: the failed export did
        // not cut it short or replace it.
        QCOMPARE(disk.read(QStringLiteral("report.txt")), old);
        QVERIFY(desktop.revealed.isEmpty());
        QCOMPARE(desktop.unsaved,
                 (QStringList{QStringLiteral("诊断报告导出失败：磁盘已满。原有的同名文件没有改动。"), path}));
    }
};

QTEST_GUILESS_MAIN(TestSessionDiagnostics)
#include "tst_SessionDiagnostics.moc"
