// A person's walk through the main window of the real application on its virtual display:
// clicks and keys with xdotool, speech fed to the microphone, the window's pictures compared.

#include "ConversationChecks.h"
#include "Support/EndToEndApp.h"
#include "Support/WindowPixels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

using namespace ConversationChecks;
using namespace WindowPixels;

class TestMainWindowWalk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is needed: run scripts/setup");
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed: run scripts/setup");
    }

    void startFeedAndEndByHand()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const std::optional<QString> window = app.xdotool({"search", "--sync", "--onlyvisible", "--name", "^闻澜$"});
        QVERIFY2(window && !window->isEmpty(), "the main window is not on the display");
        const QString id = window->section(QLatin1Char('\n'), 0, 0);

        // "新对话" is the one filled accent capsule of the idle window (light appearance).
        const QImage idle = app.snapshot(QStringLiteral("idle"));
        QVERIFY(!idle.isNull());
        const QRect start = toolbarBox(idle, accent);
        QVERIFY2(start.width() > 40 && start.height() > 15, "no filled capsule in the toolbar");
        int from = app.messages().size();
        QVERIFY(app.xdotool({"mousemove", "--window", id, QString::number(start.center().x()),
                             QString::number(start.center().y()), "click", "1"}));
        QVERIFY(app.waitForLog(QStringLiteral("^开始会话 音源=both$"), 30000, from).hasMatch());
        QVERIFY(app.waitForLog(QStringLiteral("^开始聆听$"), 30000, from).hasMatch());
        // The toolbar changes: "暂停" in accent on a soft capsule, no filled capsule.
        const auto toolbarListens = [&start](const QImage &image) {
            return toolbarBox(image, accent).height() < start.height() - 8 && !toolbarBox(image, accentSoft).isEmpty();
        };
        const QImage listening = app.snapshotWhen(QStringLiteral("listening"), toolbarListens);
        QVERIFY(toolbarListens(listening));
        const QRect pause = toolbarBox(listening, accentSoft);

        // Speech to the microphone: the level and the status bar move.
        const auto fixture =
            SpeechFixture::make(SpeechFixture::meetingSentences().mid(0, 2), QStringLiteral("slt"), 0.5, 0.5);
        QVERIFY(fixture);
        const QString wav = app.root() + QStringLiteral("/speech.wav");
        QVERIFY(writeSpeech(*fixture, wav));
        from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", wav}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed speech.wav"), 30000, from).hasMatch());
        const QRect statusBar(0, listening.height() - 40, listening.width() / 2, 40);
        const auto statusMoved = [&](const QImage &image) { return differingPixels(listening, image, statusBar) > 20; };
        const QImage speaking = app.snapshotWhen(QStringLiteral("speaking"), statusMoved);
        QVERIFY2(statusMoved(speaking), "the status bar did not move with the speech");
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成"), 60000, from).hasMatch());

        // "结束" sits right of the pause capsule.
        from = app.messages().size();
        QVERIFY(app.xdotool({"mousemove", "--window", id, QString::number(pause.right() + 24),
                             QString::number(pause.center().y()), "click", "1"}));
        QVERIFY(app.waitForLog(QStringLiteral("^结束会话$"), 30000, from).hasMatch());
        const QJsonObject record = app.finishedConversation();
        QVERIFY2(!lines(record).isEmpty(), "no line was saved");
        const QImage after = app.snapshot(QStringLiteral("after"));
        QCOMPARE(toolbarBox(after, accent), start);

        // The list shows the conversation as a card ("surface" on the canvas); a click opens it.
        const int card = firstRowWith(after, surface, 80, 200);
        QVERIFY2(card > 0, "no conversation card in the list");
        const QString cardX = QString::number(after.width() / 2);
        QVERIFY(app.xdotool({"mousemove", "--window", id, cardX, QString::number(card + 15), "click", "1"}));
        // The detail: the selected tab's pill in the header, and the lines' channel tags below it.
        const auto pillOf = [](const QImage &image) {
            const int row = firstRowWith(image, accentSoft, 80, 20);
            return row > 0 ? colourBox(image, accentSoft, QRect(0, row, image.width(), 30)) : QRect();
        };
        const auto detailDrawn = [&pillOf](const QImage &image) {
            const QRect tab = pillOf(image);
            return !tab.isEmpty()
                   && !colourBox(image, accentSoft, QRect(0, tab.bottom() + 10, image.width(), 200)).isEmpty();
        };
        const QImage detail = app.snapshotWhen(QStringLiteral("detail"), detailDrawn);
        QVERIFY2(detailDrawn(detail), "the detail's tabs and line tags are not drawn");
        const QRect pill = pillOf(detail);

        // Export as Markdown through the real save dialog: "导出" sits left of the delete symbol,
        // the header's last item (14 px margin, 16 px symbol, 10 px spacing).
        const QString exported = app.root() + QStringLiteral("/walk-export.md");
        const int exportX = detail.width() - 14 - 16 - 10 - 18;
        const QStringList shown = app.shownWindows();
        QVERIFY(app.click(id, QPoint(exportX, pill.center().y())));
        const QString menu = app.waitForMenu(shown, 3);
        QVERIFY2(!menu.isEmpty(), "the export menu did not open");
        QVERIFY(app.chooseMenuEntry(menu, 1, 3));
        const std::optional<QString> dialog = app.xdotool({"search", "--sync", "--onlyvisible", "--name", "^导出$"});
        QVERIFY2(dialog && !dialog->isEmpty(), "the save dialog did not open");
        const QString dialogId = dialog->section(QLatin1Char('\n'), 0, 0);
        // No window manager here: focus the dialog directly; its name field has the focus.
        QVERIFY(app.xdotool({"windowfocus", "--sync", dialogId}));
        QVERIFY(app.xdotool({"key", "ctrl+a"}));
        QVERIFY(app.xdotool({"type", "--delay", "20", exported}));
        QVERIFY(app.xdotool({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(exported).size() > 0, 30000);
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("# "));
        // No file manager on this display: a notice says where the file is, and "好" closes it.
        const QString notice = app.windowNamed(QStringLiteral("没有找到需要的程序"));
        QVERIFY2(!notice.isEmpty(), "nothing said where the file is");
        QVERIFY(app.keys(notice, {"Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(!app.isShown(QStringLiteral("没有找到需要的程序")), 30000);
        // The log, which the diagnostics report carries, holds nothing that was said: not the
        // file's name (the proposed one is the title), nor a line. The notice came after the
        // export's last log line would have.
        const QString log = app.messages().join(QLatin1Char('\n'));
        QVERIFY2(!log.contains(QStringLiteral("walk-export")), qPrintable(log));
        const QString held = transcriptTextIn(log, record);
        QVERIFY2(held.isEmpty(), qPrintable(held));
        QVERIFY(app.quit());
    }

    void settingsGrowTheLiveTextAndDiagnosticsExport()
    {
        EndToEndApp app;
        if (!app.failure().isEmpty())
            QFAIL(qPrintable(app.failure()));
        const QString id = app.windowNamed(QStringLiteral("闻澜"));
        QVERIFY2(!id.isEmpty(), "the main window is not on the display");

        // A conversation with a few lines in the live list.
        int from = app.messages().size();
        QVERIFY(app.post(QStringLiteral("start"), {{"source", "mic"}, {"capture", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^capture=0："), 30000, from).hasMatch());
        const auto fixture =
            SpeechFixture::make(SpeechFixture::meetingSentences().mid(0, 2), QStringLiteral("slt"), 0.5, 0.5);
        QVERIFY(fixture);
        const QString wav = app.root() + QStringLiteral("/speech.wav");
        QVERIFY(writeSpeech(*fixture, wav));
        QVERIFY(app.post(QStringLiteral("feed"), {{"path", wav}, {"realtime", "0"}}));
        QVERIFY(app.waitForLog(QStringLiteral("^自动化: feed 完成"), 60000, from).hasMatch());
        // The recogniser catches up with the audio fed at full speed: both lines translated.
        const QImage before = app.snapshotWhen(QStringLiteral("font-before"),
                                               [](const QImage &image) { return rowsWithChinese(image) >= 2; });
        QVERIFY(!before.isNull());
        // Below the toolbar and a silence hint that may come, above the status bar.
        const QRect middle(0, 120, before.width() - 16, before.height() - 170);
        const QRect textBefore = inkBox(before, middle, QPoint(before.width() - 4, middle.center().y()));
        QVERIFY2(textBefore.height() > 20, "no lines in the live list");

        // Settings from the menu (Ctrl+,); the form's first stop is the picker, the next the
        // main window's slider, and End takes it to its largest size.
        QVERIFY(app.keys(id, {"ctrl+comma"}));
        const QString settings = app.windowNamed(QStringLiteral("设置"));
        QVERIFY2(!settings.isEmpty(), "the settings window did not open");
        QVERIFY(app.keys(settings, {"Tab", "End"}));
        const auto textOf = [&middle](const QImage &image) {
            return inkBox(image, middle, QPoint(image.width() - 4, middle.center().y()));
        };
        const QImage after = app.snapshotWhen(QStringLiteral("font-after"), [&](const QImage &image) {
            return textOf(image).height() > textBefore.height() + 20;
        });
        const QRect textAfter = textOf(after);
        // Kept for people to look at, next to the gallery.
        const QString pictures =
            qEnvironmentVariable("VORNALIS_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/gallery");
        QDir().mkpath(pictures);
        before.save(pictures + QStringLiteral("/walk-font-before.png"));
        after.save(pictures + QStringLiteral("/walk-font-after.png"));
        QVERIFY2(textAfter.height() > textBefore.height() + 20,
                 qPrintable(QStringLiteral("%1 → %2").arg(textBefore.height()).arg(textAfter.height())));

        // The stethoscope at the right end of the status bar opens the diagnostics panel.
        const QRect statusEnd(after.width() - 28, after.height() - 40, 24, 36);
        const QRect stethoscope = inkBox(after, statusEnd, QPoint(after.width() - 3, after.height() - 6));
        QVERIFY2(!stethoscope.isEmpty(), "no button at the end of the status bar");
        QVERIFY(app.xdotool({"mousemove", "--window", id, QString::number(stethoscope.center().x()),
                             QString::number(stethoscope.center().y()), "click", "1"}));
        const QString diagnostics = app.windowNamed(QStringLiteral("运行状况"));
        QVERIFY2(!diagnostics.isEmpty(), "the diagnostics panel did not open");

        // "导出报告…" is two buttons left of "完成" (which has the focus); the real save panel
        // opens with the proposed name selected, and the typed path replaces it.
        QVERIFY(app.keys(diagnostics, {"shift+Tab", "shift+Tab", "space"}));
        const QString panel = app.windowNamed(QStringLiteral("存储"));
        QVERIFY2(!panel.isEmpty(), "the save panel did not open");
        const QString path = app.root() + QStringLiteral("/exported-report.txt");
        QVERIFY(app.xdotool({"windowfocus", "--sync", panel}));
        QVERIFY(app.xdotool({"key", "ctrl+a"}));
        QVERIFY(app.xdotool({"type", "--delay", "20", path}));
        QVERIFY(app.xdotool({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 30000);
        QFile report(path);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QTRY_VERIFY_WITH_TIMEOUT(report.size() > 0, 30000);
        QVERIFY(QString::fromUtf8(report.readAll()).contains(QStringLiteral("诊断报告")));

        QVERIFY(app.post(QStringLiteral("stop")));
        QVERIFY(app.quit());
    }
};

QTEST_MAIN(TestMainWindowWalk)
#include "tst_MainWindowWalk.moc"
