/*
 * Installs this build with `cmake --install` into a temporary prefix, then checks the installed
 * tree from the outside and finally runs the installed executable. `initTestCase` must succeed
 * first, because every later test reads files under `m_prefix`. The checks move outward in steps:
 * the files are present, the libraries resolve to the prefix, the desktop validators accept the
 * metadata, and the metadata files agree with each other. The last test starts the binary on a
 * private session bus and drives it through its log output, X window properties and a D-Bus
 * signal.
 */
#include "Platform/Core/AppIdentity.h"
#include "Platform/Desktop/DistributedNotificationCenter.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Base name shared by the desktop entry, the icon and the metainfo file; the tests build each file
// path as `appId` plus an extension.
const QString appId = QStringLiteral("org.vornalis.Vornalis");

// Result of one child-process run. `finished` is true only for a normal exit within the timeout,
// so callers check it together with `exitCode`.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QString output; // standard output and error together
};

// Starts `program` and waits up to `timeoutMs`, two minutes by default. If the process times out
// or crashes, `finished` is false, but the exit code and any output already written are still
// collected for the failure message.
Run run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    // Merging stderr into stdout lets one `readAll` capture the diagnostics that `QVERIFY2` prints
    // on failure.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    result.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// Looks `name` up on PATH. On failure it warns and returns an empty string, which callers reject
// with `QVERIFY(!path.isEmpty())`.
QString tool(const char *name)
{
    QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        qWarning("%s is missing: run bash scripts/setup", name);
    return path;
}

// The value of `key` in the desktop entry's main group.
QString desktopValue(const QString &entryPath, const QString &key)
{
    // Returns an empty string when the file cannot be opened or no line starts with `key=`, so a
    // bad entry shows up as a missing path in the caller's check.
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // The first matching line wins, and everything after the `=` is returned unchanged; a line
        // `Exec=prog %U` gives `prog %U`.
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

// Reads the application's output into `log` until it holds `text`; false when it did not come.
bool waitForLog(QProcess &app, QString &log, const QString &text, int timeoutMs = 60000)
{
    // `log` keeps everything read so far, so a marker that arrived during an earlier wait is found
    // at once. The loop gives up when the deadline passes or the process has stopped running.
    QDeadlineTimer deadline(timeoutMs);
    while (!log.contains(text)) {
        if (deadline.hasExpired() || app.state() != QProcess::Running)
            return false;
        // Polls in 200 ms slices so that the deadline and the process state are checked again
        // between reads.
        app.waitForReadyRead(200);
        log += QString::fromUtf8(app.readAll());
    }
    return true;
}

} // namespace

// `cmake --install` of this build into a temporary prefix, then the installed tree as a desktop
// and the application itself see it.
class TestInstalledApplication : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The build tree comes from `VORNALIS_BINARY_DIR`, and the prefix is a fresh temporary
        // directory that is removed when the test object is destroyed.
        QVERIFY(m_prefix.isValid());
        const QString cmake = tool("cmake");
        QVERIFY(!cmake.isEmpty());
        const Run install = run(cmake, {QStringLiteral("--install"), qEnvironmentVariable("VORNALIS_BINARY_DIR"),
                                        QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.finished && install.exitCode == 0, qPrintable(install.output));
    }

    // One row per installed file, given relative to the prefix. The row name is the path, so a
    // failure names the file that is missing.
    void installsEverythingInItsPlace_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *path :
             {"bin/vornalis", "lib/vornalis/libvornalis_foundation.so", "lib/vornalis/libvornalis_ui.so",
              "share/vornalis/en-zh-gloss.tsv", "share/vornalis/en-lemmas.tsv",
              "share/vornalis/silero_vad_16k_op15.onnx", "share/applications/org.vornalis.Vornalis.desktop",
              "share/icons/hicolor/scalable/apps/org.vornalis.Vornalis.svg",
              "share/metainfo/org.vornalis.Vornalis.metainfo.xml", "share/doc/vornalis/silero-vad.LICENSE"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }
    void installsEverythingInItsPlace()
    {
        QFETCH(QString, path);
        const QFileInfo installed(m_prefix.filePath(path));
        // A zero-size file fails as well, which catches installs that create the file without its
        // contents.
        QVERIFY2(installed.isFile() && installed.size() > 0, qPrintable(installed.filePath()));
    }

    void installsOnlyTheApplication()
    {
        QVERIFY(QFileInfo(m_prefix.filePath(QStringLiteral("bin/vornalis"))).isExecutable());
        // `bin` must hold exactly one file, the executable, so no build-only tool ends up in the
        // install.
        QCOMPARE(QDir(m_prefix.filePath(QStringLiteral("bin"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("vornalis")});
    }

    // With the build tree still there, a leftover build path would load the build's libraries and
    // hide a broken install: every library of the application must come from the prefix.
    void librariesLoadFromThePrefix()
    {
        // `ldd` lists each dependency as `name => path (address)`; any unresolved dependency shows
        // up as `not found`.
        const Run ldd = run(tool("ldd"), {m_prefix.filePath(QStringLiteral("bin/vornalis"))});
        QVERIFY2(ldd.finished && ldd.exitCode == 0, qPrintable(ldd.output));
        QVERIFY2(!ldd.output.contains(QLatin1String("not found")), qPrintable(ldd.output));
        // Resolved to its canonical form so that symlinked or relative spellings of the prefix
        // still compare equal.
        const QString libraries = QFileInfo(m_prefix.filePath(QStringLiteral("lib/vornalis"))).canonicalFilePath();
        static const QRegularExpression ours(QStringLiteral("^\\s*(libvornalis_\\w+\\.so) => (\\S+)"),
                                             QRegularExpression::MultilineOption);
        QStringList loaded;
        for (const QRegularExpressionMatch &match : ours.globalMatch(ldd.output)) {
            loaded << match.captured(1);
            // Each library of the application must resolve into the prefix's library directory.
            QCOMPARE(QFileInfo(match.captured(2)).canonicalPath(), libraries);
        }
        loaded.sort();
        // The sorted set of loaded libraries must equal the `.so` files installed, so every
        // installed library is used and no extra one is loaded from elsewhere.
        QCOMPARE(loaded, QDir(libraries).entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name));
    }

    void validatorsAcceptTheDesktopFiles_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry") << "desktop-file-validate"
                                       << QStringList{m_prefix.filePath("share/applications/" + appId + ".desktop")};
        // `--no-net` keeps `appstreamcli` from doing network checks, so the result does not depend
        // on connectivity.
        QTest::newRow("metainfo") << "appstreamcli"
                                  << QStringList{"validate", "--no-net",
                                                 m_prefix.filePath("share/metainfo/" + appId + ".metainfo.xml")};
    }
    void validatorsAcceptTheDesktopFiles()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const QString path = tool(program.toLatin1().constData());
        QVERIFY(!path.isEmpty());
        const Run validation = run(path, arguments);
        // Prints the validator's output even when it passes, so its warnings appear in the test
        // log.
        qInfo().noquote() << program << "says:" << validation.output.trimmed();
        QVERIFY2(validation.finished && validation.exitCode == 0, qPrintable(validation.output));
        // desktop-file-validate prints hints that pass; none are expected either.
        if (program == QLatin1String("desktop-file-validate"))
            QVERIFY2(validation.output.trimmed().isEmpty(), qPrintable(validation.output));
    }

    // What the validators cannot know: the files name each other and the executable correctly.
    void desktopFilesAgreeWithTheInstall()
    {
        const QString entry = m_prefix.filePath("share/applications/" + appId + ".desktop");
        QVERIFY(QFileInfo::exists(m_prefix.filePath("share/icons/hicolor/scalable/apps/"
                                                    + desktopValue(entry, QStringLiteral("Icon")) + ".svg")));
        // Only the first word of `Exec` is taken, which drops field codes such as `%U`, and it
        // must name an executable under the prefix's `bin`.
        QVERIFY(QFileInfo(m_prefix.filePath("bin/" + desktopValue(entry, QStringLiteral("Exec")).section(' ', 0, 0)))
                    .isExecutable());
        QFile metainfo(m_prefix.filePath("share/metainfo/" + appId + ".metainfo.xml"));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(metainfo.readAll());
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">" + appId + ".desktop</launchable>"));
        // The newest release listed first is this build's version.
        static const QRegularExpression release(QStringLiteral("<release version=\"([^\"]+)\""));
        // `match` returns the first `<release version=...>` in the file, which is compared with
        // the version compiled into this build.
        QCOMPARE(release.match(xml).captured(1), AppIdentity::version());
    }

    // The installed executable, away from the source and build trees, on the X display this
    // suite runs in: it shows its window with the class the desktop entry names and the
    // application icon; a conversation (started as automation does, without capture) loads the
    // gloss and the voice-activity weights from share/vornalis; it quits on SIGTERM.
    void installedApplicationRunsWithItsData()
    {
        // Provides the temporary root used below for `home` and the `config` directory, and holds
        // the dead sound-server socket path.
        TestEnvironment environment;
        PrivateSessionBus bus;
        // The signal sent later goes out on this bus, so the test stops here if the bus did not
        // start.
        QVERIFY2(bus.isRunning(), qPrintable(bus.failure()));
        const QString home = environment.root() + QStringLiteral("/home");
        QDir().mkpath(home);
        QDir().mkpath(environment.root() + QStringLiteral("/config/Vornalis"));
        QFile settings(environment.root() + QStringLiteral("/config/Vornalis/Vornalis.conf"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // The settings are written before launch. `automationEnabled=true` lets the start signal
        // below begin a conversation.
        settings.write("[General]\nautomationEnabled=true\nonboardingVersion=2\n");
        settings.close();

        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // The application chooses its platform itself (xcb, as an X display is there).
        for (const char *name : {"QT_QPA_PLATFORM", "VORNALIS_SOURCE_DIR", "VORNALIS_BINARY_DIR", "WAYLAND_DISPLAY"})
            variables.remove(QString::fromLatin1(name));
        // With the source and build-tree variables removed and HOME pointed into the temporary
        // root, the binary can only find its data through the install.
        variables.insert(QStringLiteral("HOME"), home);
        variables.insert(QStringLiteral("VORNALIS_LOG_STDERR"), QStringLiteral("1"));
        // No sound server: the conversation captures nothing, and none may be spawned.
        variables.insert(QStringLiteral("PULSE_SERVER"), "unix:" + environment.root() + "/no-sound-server");
        QProcess app;
        app.setProcessEnvironment(variables);
        app.setWorkingDirectory(home);
        app.setProcessChannelMode(QProcess::MergedChannels);
        // An empty argument list is passed explicitly so the path is not split as a command line.
        app.start(m_prefix.filePath(QStringLiteral("bin/vornalis")), {});
        QVERIFY(app.waitForStarted(10000));
        QString log;
        // The first marker shows that the application has finished starting, before the test looks
        // for its window.
        QVERIFY2(waitForLog(app, log, QStringLiteral("历史加载")), qPrintable(log));

        const QString wmClass = desktopValue(m_prefix.filePath("share/applications/" + appId + ".desktop"),
                                             QStringLiteral("StartupWMClass"));
        QString window;
        // Tries up to 100 times with 100 ms pauses. The class is anchored with `^` and `$` so it
        // must match exactly, and the window title must also match.
        for (int i = 0; i < 100 && window.isEmpty(); ++i) {
            const Run search = run(tool("xdotool"), {"search", "--onlyvisible", "--class", '^' + wmClass + '$'});
            for (const QString &id : search.output.split('\n', Qt::SkipEmptyParts)) {
                if (search.exitCode == 0 && run(tool("xdotool"), {"getwindowname", id}).output.trimmed() == "闻澜")
                    window = id;
            }
            if (window.isEmpty())
                QTest::qWait(100);
        }
        QVERIFY2(!window.isEmpty(), "no window of the desktop entry's class titled 闻澜");
        // `-len 8` keeps the output short; the test only checks that an icon property is set.
        const Run icon = run(tool("xprop"), {"-id", window, "-len", "8", "_NET_WM_ICON"});
        QVERIFY2(icon.output.contains(QLatin1String("_NET_WM_ICON(CARDINAL) = ")), qPrintable(icon.output));

        // Emits the same notification that external automation sends. The target is the child's
        // process id, and `capture` is `'0'`, so the conversation starts without recording.
        const Run start =
            run(tool("gdbus"),
                {"emit", "--session", "--object-path", DistributedNotificationCenter::objectPath, "--signal",
                 DistributedNotificationCenter::interfaceName + '.' + DistributedNotificationCenter::signalName,
                 "'vornalis.start'",
                 QStringLiteral("{'source': <'mic'>, 'capture': <'0'>, 'target': <'%1'>}").arg(app.processId())});
        QVERIFY2(start.finished && start.exitCode == 0, qPrintable(start.output));
        QVERIFY2(waitForLog(app, log, QStringLiteral("翻译模型就绪")), qPrintable(log));
        const QString data = m_prefix.filePath(QStringLiteral("share/vornalis"));
        // The dictionary path printed in the log must be under the prefix, which proves the data
        // was found through the install.
        QVERIFY2(log.contains(QStringLiteral("翻译引擎: 内置词典 (%1/en-zh-gloss.tsv)").arg(data)), qPrintable(log));
        QVERIFY2(waitForLog(app, log, QStringLiteral("VAD 模型已就绪")), qPrintable(log));

        // `terminate` sends SIGTERM. The application must handle it and exit normally with code 0,
        // not be killed.
        app.terminate();
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }

private:
    QTemporaryDir m_prefix;
};

// No GUI application is created in the test process; only the child process shows windows.
QTEST_GUILESS_MAIN(TestInstalledApplication)
#include "tst_InstalledApplication.moc"
