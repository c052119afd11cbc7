// The usage guide, the privacy policy and the diagnostics panel as sheets of the real main window,
// on the controller over fakes, offscreen.

#include "App/SaveDialog.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "UI/AccessibleTree.h"
#include "UI/AppFakes.h"
#include "UI/Main/AlertBanner.h"
#include "UI/Main/ContentView.h"
#include "UI/Main/LevelMeter.h"
#include "UI/Main/SheetHost.h"
#include "UI/Main/StatusText.h"
#include "UI/MainWindow.h"
#include "UI/Settings/DiagnosticsView.h"
#include "UI/Settings/HelpText.h"
#include "UI/Settings/HelpView.h"
#include "UI/Settings/PrivacyText.h"
#include "UI/Settings/PrivacyView.h"
#include "UI/Theme/Appearance.h"
#include "UI/Widgets/CopyableLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace fakes;

namespace {

struct WindowRig : AppRig {
    WindowRig()
    {
        rig.settings.setOnboardingVersion(2);
        app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app->mainWindow()));
    }
    SheetHost &sheets() { return *app->mainWindow().content().sheetHost(); }
    template <typename T>
    T *sheet()
    {
        if (!QTest::qWaitFor([this] { return sheets().current() != nullptr; }, 2000))
            return nullptr;
        QCoreApplication::processEvents();
        return qobject_cast<T *>(sheets().current());
    }
};

// A save panel that answers when the test says.
class FakePanel : public SaveDialog {
public:
    QString suggested;
    std::function<void(std::optional<QString>)> done;
    void begin(const QString &name, std::function<void(std::optional<QString>)> handler) override
    {
        suggested = name;
        done = std::move(handler);
    }
    void answer(std::optional<QString> path) { std::exchange(done, nullptr)(std::move(path)); }
};

// What the other platform's texts said that is false here.
const QStringList foreignWords = {"⌘", "⌥", "Mac", "Apple", "系统设置 ›", "资源库", "Application Support", "屏幕录制"};

} // namespace

class TestSettingsSheets : public QObject {
    Q_OBJECT

private slots:
    void helpHoldsItsSectionsAndReturnCloses()
    {
        WindowRig a;
        a.controller().setShowHelp(true);
        auto *help = a.sheet<HelpView>();
        QVERIFY(help);
        QCOMPARE(help->size(), QSize(560, 520));
        QCOMPARE(help->windowTitle(), QStringLiteral("使用指南"));
        QStringList titles;
        for (QLabel *title : help->sectionTitles())
            titles << title->text();
        QCOMPARE(titles, (QStringList{"快速上手", "首次使用要装两样东西（都只装一次）", "没字幕？照这个顺序查",
                                      "常用快捷键", "隐私"}));
        for (const HelpText::Section &section : HelpText::sections()) {
            for (const QString &word : foreignWords)
                QVERIFY2(!section.body.contains(word), qPrintable(section.title + QStringLiteral(": ") + word));
        }
        QVERIFY(HelpText::sections()[3].body.startsWith(QStringLiteral("Super+Alt+L 全局开始/暂停")));
        // The no-captions steps name the status as the status bar words it.
        const QString waiting = StatusText::statusPhrase(SessionState::listening, AudioSource::both, false, false, {})
                                    .section(QStringLiteral(" · "), -1);
        QVERIFY2(HelpText::sections()[2].body.contains(QStringLiteral("「") + waiting + QStringLiteral("」")),
                 qPrintable(waiting));
        // The guide's text is not selectable; it opens at its top.
        for (QLabel *body : help->sectionBodies())
            QCOMPARE(body->textInteractionFlags() & Qt::TextSelectableByMouse, Qt::TextInteractionFlags());
        QCOMPARE(help->scrollArea()->verticalScrollBar()->value(), 0);
        QTest::keyClick(help, Qt::Key_Return);
        QTRY_VERIFY(!a.controller().showHelp());
    }

    void translationSettingsOpenTheGuideAtItsTranslationSection()
    {
        WindowRig a;
        AlertBanner *banner = a.app->mainWindow().content().alertBanner();
        auto *button = banner->findChild<QPushButton *>(QStringLiteral("alertSettingsButton"));
        // A permission pane goes to the desktop's sound settings.
        a.controller().setAlert(AppAlert{QStringLiteral("麦克风"), SettingsPane::microphone});
        QCOMPARE(button->text(), QStringLiteral("打开系统设置"));
        button->click();
        QCOMPARE(a.desktop.settingsOpened, QList<SettingsPane>{SettingsPane::microphone});
        QVERIFY(!a.controller().showHelp());

        // The translation pane is the guide's section on the dictionary and the local server.
        a.controller().setAlert(AppAlert{QStringLiteral("翻译"), SettingsPane::translationLanguages});
        QCOMPARE(button->text(), QStringLiteral("查看使用指南"));
        button->click();
        QCOMPARE(a.desktop.settingsOpened.size(), 1);
        QVERIFY(a.controller().showHelp());
        auto *help = a.sheet<HelpView>();
        QVERIFY(help);
        QLabel *title = help->sectionTitles()[HelpText::translationSection];
        QTRY_VERIFY(help->scrollArea()->verticalScrollBar()->value() > 0);
        const QPoint top = title->mapTo(help->scrollArea()->viewport(), QPoint(0, 0));
        QVERIFY2(top.y() >= 0 && top.y() <= 16, qPrintable(QString::number(top.y())));
        const QString body = help->sectionBodies()[HelpText::translationSection]->text();
        QVERIFY(body.contains(QStringLiteral("内置词典")) && body.contains(QStringLiteral("serverURL")));
        help->reject();
        QTRY_VERIFY(!a.sheets().current());

        // The next guide opened from the menu starts at the top again.
        a.controller().setShowHelp(true);
        help = a.sheet<HelpView>();
        QVERIFY(help);
        QTest::qWait(20);
        QCOMPARE(help->scrollArea()->verticalScrollBar()->value(), 0);
        help->reject();
    }

    void privacyTextIsSelectableAndTellsTheTruthHere()
    {
        const QString withUpdates =
            PrivacyText::text(QStringLiteral("~/.local/share/Vornalis/"), QStringLiteral("example.org"),
                              QStringLiteral("help@example.org"));
        QVERIFY(withUpdates.startsWith(
            QStringLiteral("闻澜 Vornalis 隐私政策（v1.1 · 2026-09-09）\n\n一句话：你的声音和文字不离开你的电脑。")));
        QVERIFY(withUpdates.contains(QStringLiteral("（~/.local/share/Vornalis/）")));
        QVERIFY(withUpdates.contains(QStringLiteral("App 会向 example.org 请求一个版本清单文件")));
        QVERIFY(withUpdates.endsWith(QStringLiteral("\n\n联系：help@example.org")));
        const QString without = PrivacyText::text(QStringLiteral("~/x/"), QString(), QStringLiteral("a@b"));
        QVERIFY(without.contains(QStringLiteral("没有配置更新源，不检查更新")));
        QVERIFY(!without.contains(QStringLiteral("请求一个版本清单文件")));
        // Deleting in the history leaves what was collected into the vocabulary book; it says so.
        QVERIFY(without.contains(QStringLiteral("在历史里删除对话不会删掉它们，要在生词本里删除")));
        for (const QString &word : foreignWords)
            QVERIFY2(!withUpdates.contains(word), qPrintable(word));

        WindowRig a;
        a.controller().setShowPrivacy(true);
        auto *privacy = a.sheet<PrivacyView>();
        QVERIFY(privacy);
        QCOMPARE(privacy->size(), QSize(520, 440));
        QLabel *text = privacy->textLabel();
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(text->textFormat(), Qt::PlainText);
        // Test builds check for no updates; the data folder is the test's own, under its home.
        QVERIFY(text->text().contains(QStringLiteral("没有配置更新源")));
        QVERIFY(text->text().endsWith(QStringLiteral("联系：support@vornalis.example")));
        // Ctrl+C copies the selected characters alone: no HTML, ODF or Markdown beside them.
        text->setSelection(0, 14);
        text->setFocus(Qt::MouseFocusReason);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text->text().left(14));
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
        QTest::keyClick(privacy, Qt::Key_Return);
        QTRY_VERIFY(!a.controller().showPrivacy());
    }

    // Every Tab stop of the three sheets reads with a name: the scroll area of the text too,
    // which stays a Tab stop so the arrows and Page Down scroll it; the keyboard's frame on the
    // closing button only once Tab was used.
    void sheetsNameEveryTabStop_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("textName");
        QTest::newRow("help") << 0 << "使用指南正文";
        QTest::newRow("privacy") << 1 << "隐私政策正文";
        QTest::newRow("diagnostics") << 2 << "诊断报告";
    }
    void sheetsNameEveryTabStop()
    {
        QFETCH(int, sheet);
        QFETCH(QString, textName);
        using Show = void (SessionController::*)(bool);
        const Show shows[] = {&SessionController::setShowHelp, &SessionController::setShowPrivacy,
                              &SessionController::setShowDiagnostics};
        Appearance::apply(false);
        WindowRig a;
        (a.controller().*shows[sheet])(true);
        auto *view = a.sheet<InfoSheet>();
        QVERIFY(view);
        QCOMPARE(accessibleTree::unnamedTabStops(view), QStringList());
        QCOMPARE(accessibleTree::of(view->scrollArea())->text(QAccessible::Name), textName);
        QVERIFY(view->scrollArea()->focusPolicy() & Qt::TabFocus);

        // The closing button takes the focus at opening without the keyboard's frame, which
        // shows once Tab has moved the keyboard and come back to it.
        QVERIFY(QTest::qWaitForWindowActive(view));
        QTRY_COMPARE(QApplication::focusWidget(), view->closeButton());
        const QImage opened = view->closeButton()->grab().toImage();
        const QImage text = view->scrollArea()->grab().toImage();
        QTest::keyClick(view->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->scrollArea());
        QCOMPARE(view->closeButton()->grab().toImage(), opened);
        // The text, a Tab stop of its own, is framed too, and Page Down scrolls it.
        QVERIFY(view->scrollArea()->grab().toImage() != text);
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        if (bar->maximum() > 0) {
            QTest::keyClick(view->windowHandle(), Qt::Key_PageDown);
            QVERIFY(bar->value() > 0);
        }
        QTest::keyClick(view->windowHandle(), Qt::Key_Backtab);
        QVERIFY(view->closeButton()->hasFocus());
        QVERIFY(view->closeButton()->grab().toImage() != opened);
        view->reject();
    }

    void levelTexts_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("silent") << -90.0f << "-90 dB";
        QTest::newRow("rounded down") << -30.4f << "-30 dB";
        QTest::newRow("rounded up") << -7.5f << "-8 dB";
        QTest::newRow("full") << 0.0f << "0 dB";
    }
    void levelTexts()
    {
        QFETCH(float, level);
        QFETCH(QString, text);
        QCOMPARE(DiagnosticsView::levelText(level), text);
    }

    void diagnosticsSnapshotLevelAndExport()
    {
        WindowRig a;
        SessionController &c = a.controller();
        FakePanel *panel = nullptr;
        c.setSaveDialogFactory([&panel] {
            auto p = std::make_unique<FakePanel>();
            panel = p.get();
            return std::unique_ptr<SaveDialog>(std::move(p));
        });
        DiagnosticsLog::shared().log(QStringLiteral("打开之前"));
        c.setShowDiagnostics(true);
        auto *view = a.sheet<DiagnosticsView>();
        QVERIFY(view);
        QCOMPARE(view->size(), QSize(560, 460));
        // Idle: no lit segment, the silent level, the idle controller's report.
        QCOMPARE(view->meter()->segments(), 16);
        QCOMPARE(view->meter()->levelDB(), -90.0f);
        QCOMPARE(view->levelLabel()->text(), QStringLiteral("-90 dB"));
        auto *report = view->findChild<QLabel *>(QStringLiteral("report"));
        QVERIFY(report->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(report->text().endsWith(QStringLiteral("] 打开之前")));
        QCOMPARE(view->report(), report->text());

        // New lines stay out until "刷新".
        DiagnosticsLog::shared().log(QStringLiteral("打开之后"));
        QCoreApplication::processEvents();
        QVERIFY(report->text().endsWith(QStringLiteral("] 打开之前")));
        view->findChild<QPushButton *>(QStringLiteral("refreshButton"))->click();
        QVERIFY(report->text().endsWith(QStringLiteral("] 打开之后")));

        // A right click offers copying and selecting all, in Chinese; without a selection
        // "复制" takes the whole report.
        QGuiApplication::clipboard()->clear();
        const auto rightClick = [report] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 8), report->mapToGlobal(QPoint(20, 8)));
            QCoreApplication::sendEvent(report, &click);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QStringList texts;
            if (menu) {
                for (QAction *action : menu->actions())
                    texts << action->text();
            }
            return std::make_pair(menu, texts);
        };
        auto [menu, texts] = rightClick();
        QVERIFY(menu);
        QCOMPARE(texts, (QStringList{"复制", "全选"}));
        menu->actions().at(0)->trigger();
        menu->close();
        QCOMPARE(QGuiApplication::clipboard()->text(), view->report());
        std::tie(menu, texts) = rightClick();
        QVERIFY(menu);
        menu->actions().at(1)->trigger();
        menu->close();
        QCOMPARE(report->selectedText().replace(QChar::ParagraphSeparator, u'\n'), view->report());

        // The level row follows the controller.
        a.listen(AudioSource::microphone);
        a.feed(AudioChannel::mic, -20);
        QTRY_COMPARE(view->levelLabel()->text(), DiagnosticsView::levelText(c.levelDB()));
        QVERIFY(c.levelDB() > -30.0f);
        QCOMPARE(view->meter()->levelDB(), c.levelDB());

        // Export: the save panel proposes the name; cancelling changes nothing.
        auto *exportButton = view->findChild<QPushButton *>(QStringLiteral("exportButton"));
        const QString snapshot = view->report();
        exportButton->click();
        QVERIFY(panel);
        QVERIFY(panel->suggested.startsWith(QStringLiteral("Vornalis诊断-")));
        panel->answer(std::nullopt);
        QCOMPARE(view->report(), snapshot);
        QVERIFY(a.desktop.revealed.isEmpty());
        exportButton->click();
        const QString path = a.rig.environment.root() + QStringLiteral("/报告.txt");
        panel->answer(path);
        QCOMPARE(a.desktop.revealed, QStringList{path});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).startsWith(QStringLiteral("闻澜 Vornalis 诊断报告\n")));
        QCOMPARE(view->report(), snapshot);

        // "完成" takes Return; the next opening takes a new snapshot.
        QCOMPARE(view->closeButton()->text(), QStringLiteral("完成"));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(!c.showDiagnostics());
        DiagnosticsLog::shared().log(QStringLiteral("再次打开之前"));
        c.setShowDiagnostics(true);
        view = a.sheet<DiagnosticsView>();
        QVERIFY(view);
        QVERIFY(view->report().endsWith(QStringLiteral("] 再次打开之前")));
        view->reject();
        auto stop = c.stop();
        Rig::pump();
    }

    void exportThroughTheRealSavePanelOverTheSheet()
    {
        WindowRig a;
        SessionController &c = a.controller();
        c.setShowDiagnostics(true);
        auto *view = a.sheet<DiagnosticsView>();
        QVERIFY(view);
        auto *exportButton = view->findChild<QPushButton *>(QStringLiteral("exportButton"));
        exportButton->click();
        // Over the sheet, which blocks every other child of the window.
        auto *panel = view->findChild<QFileDialog *>(QStringLiteral("savePanel"));
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(panel->windowModality(), Qt::NonModal);
        QVERIFY(panel->selectedFiles().value(0).contains(QStringLiteral("Vornalis诊断-")));
        const QString path = a.rig.environment.root() + QStringLiteral("/saved.txt");
        panel->selectFile(path);
        static_cast<QDialog *>(panel)->accept();
        QTRY_COMPARE(a.desktop.revealed, QStringList{path});
        QVERIFY(QFile::exists(path));

        // The sheet closing with its panel open is cancelling: nothing is written or shown.
        exportButton->click();
        QPointer<QFileDialog> second = view->findChild<QFileDialog *>(QStringLiteral("savePanel"));
        QTRY_VERIFY(second);
        view->reject();
        QTRY_VERIFY(!second);
        QCOMPARE(a.desktop.revealed.size(), 1);
    }
};

QTEST_MAIN(TestSettingsSheets)
#include "tst_SettingsSheets.moc"
