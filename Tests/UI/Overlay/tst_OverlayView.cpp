// The subtitle strip's content on the controller over fake engines, offscreen.

#include "App/SessionFakes.h"
#include "Platform/Desktop/ApplicationActivation.h"
#include "UI/Overlay/OverlayButton.h"
#include "UI/Overlay/OverlayView.h"
#include "UI/Overlay/StripLabel.h"
#include "UI/Overlay/WidgetOverlayWindowController.h"
#include "UI/Settings/SettingsChoices.h"

#include <QAccessible>
#include <QtTest>

using namespace fakes;

namespace {

// A controller whose overlay is the real strip.
struct StripRig : Rig {
    // Raw pointer to the strip the controller creates and owns; it is set inside makeOverlay, and
    // the tests dereference it right after the rig is built, so they rely on the controller
    // calling makeOverlay while it is being constructed.
    WidgetOverlayWindowController *strip = nullptr;
    StripRig()
    {
        SessionServices s = services();
        // Replaces only the overlay factory in the fake services, so every other engine stays a
        // fake while the overlay is the real widget strip.
        s.makeOverlay = [this] {
            // Built over the rig's own settings, which is why changing the font scale on
            // a.settings reaches the open strip at once.
            auto overlay = std::make_unique<WidgetOverlayWindowController>(settings);
            strip = overlay.get();
            // The controller receives the base-class handle and keeps ownership; strip is only an
            // observer of it.
            return std::unique_ptr<OverlayWindowController>(std::move(overlay));
        };
        // The controller takes the services by move, so the factory lambda captures this and needs
        // the rig to outlive the controller.
        controller = std::make_unique<SessionController>(std::move(s));
        controller->setAnalysisEngines(analysis.engines());
    }
    // Only valid once the strip exists; the view is reached through the strip, not the controller.
    OverlayView &view() { return *strip->view(); }
    // A nullopt chinese is an untranslated segment; linesFollowTheStore checks that the strip
    // shows it as an ellipsis.
    void append(const QString &english, std::optional<QString> chinese)
    {
        Segment s;
        s.english = english;
        s.chinese = std::move(chinese);
        // Goes through the controller's store, so the strip updates the same way it would for
        // recognised speech.
        controller->store()->appendSegment(s);
    }
};

} // namespace

// Each slot builds its own StripRig, so no strip, panel or setting carries over from one test to
// the next.
class TestOverlayView : public QObject {
    Q_OBJECT

private slots:
    void showsAndHides()
    {
        StripRig a;
        // No panel exists before the overlay is first shown; the panel is created on demand.
        QVERIFY(!a.strip->panel());
        const QStringList before = logLines();
        a.controller->setOverlayVisible(true);
        QWidget *panel = a.strip->panel();
        QVERIFY(panel && panel->isVisible());
        // The strip opens at a fixed 760 × 130, the size stripKeepsItsSize and
        // newestChineseTakesTwoLines hold it to.
        QCOMPARE(panel->size(), QSize(760, 130));
        // Masks with panelFlags so extra flags the platform adds do not fail the check; every
        // required flag must be set.
        QCOMPARE(panel->windowFlags() & WidgetOverlayWindowController::panelFlags,
                 WidgetOverlayWindowController::panelFlags);
        // The strip must not take focus from the window the user is working in when it appears.
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
        // Shown again: the same window, brought forward, no second log line.
        a.controller->setOverlayVisible(true);
        // A second show of an already visible strip reuses the same panel widget instead of making
        // a new one.
        QCOMPARE(a.strip->panel(), panel);
        // Exactly one line is logged since before: the opening line, not repeated by the second
        // show.
        QCOMPARE(logSince(before), QStringList{QStringLiteral("悬浮字幕条已打开")});

        // Dragged elsewhere, closed and opened again: back at its first place,
        // hovering off.
        const QPoint home = panel->pos();
        // A QPointer clears itself when the widget is destroyed, which lets the test see the old
        // panel go away.
        const QPointer<QWidget> closed(panel);
        panel->move(home + QPoint(-200, -300));
        // Hovering is set before closing so the reopen can prove that the hover state is reset.
        a.view().setHovering(true);
        a.controller->setOverlayVisible(false);
        QVERIFY(!a.strip->panel());
        // The closed panel is destroyed only once events run, so QTRY_VERIFY keeps processing
        // events until the pointer clears.
        QTRY_VERIFY(!closed);
        a.controller->setOverlayVisible(true);
        // The reopened strip ignores where the old one was dragged and comes back at its first
        // position.
        QCOMPARE(a.strip->panel()->pos(), home);
        QVERIFY(!a.view().hovering());
        QVERIFY(logSince(before).contains(QStringLiteral("悬浮字幕条已关闭")));
    }

    void linesFollowTheStore()
    {
        StripRig a;
        a.controller->setOverlayVisible(true);
        OverlayView &v = a.view();
        // While idle the state hint is the only visible line, telling how to start; the subtitle
        // lines stay hidden.
        QCOMPARE(v.stateHint()->text(), QStringLiteral("未开始 · 按 Super+Alt+L 或回主窗口点开始"));
        QVERIFY(!v.stateHint()->isHidden() && v.latestChinese()->isHidden() && v.liveLine()->isHidden());

        a.startListening(AudioSource::microphone);
        QCOMPARE(v.stateHint()->text(), QStringLiteral("听着呢——出声就有字幕"));
        // A volatile, still-changing transcript replaces the state hint and is shown in italics.
        a.controller->store()->setVolatile(AudioChannel::mic, QStringLiteral("so today"));
        QVERIFY(v.stateHint()->isHidden());
        QCOMPARE(v.liveLine()->text(), QStringLiteral("so today"));
        QVERIFY(v.liveLine()->font().italic());
        a.controller->store()->setVolatileDraft(AudioChannel::mic, QStringLiteral("所以今天"));
        // A volatile draft translation takes the live line over, prefixed with "≈ " and no longer
        // italic.
        QCOMPARE(v.liveLine()->text(), QStringLiteral("≈ 所以今天"));
        QVERIFY(!v.liveLine()->font().italic());

        // Clearing first drops the volatile text, so after the appends the live line is hidden.
        a.controller->store()->clear();
        a.append(QStringLiteral("First."), QStringLiteral("第一。"));
        a.append(QStringLiteral("<b>Second</b>"), std::nullopt);
        QCOMPARE(v.previousLine()->text(), QStringLiteral("第一。"));
        // The newest segment has no Chinese yet, so its Chinese slot shows an ellipsis while the
        // earlier translation moves to the previous line.
        QCOMPARE(v.latestChinese()->text(), QStringLiteral("…"));
        QCOMPARE(v.latestEnglish()->text(), QStringLiteral("<b>Second</b>"));
        QVERIFY(v.liveLine()->isHidden());
        // The value returned by stop is held while Rig::pump runs, so the session ends before the
        // rig is destroyed.
        auto stop = a.controller->stop();
        Rig::pump();
    }

    void fontScaleAndShrinking()
    {
        StripRig a;
        // Set before the strip opens, so the strip is built at scale 1.8.
        a.settings.setOverlayFontScale(1.8);
        a.controller->setOverlayVisible(true);
        a.append(QStringLiteral("One."), QStringLiteral("一。"));
        a.append(QStringLiteral("Two."), QStringLiteral("二。"));
        OverlayView &v = a.view();
        // At 1.8 the newest Chinese is 43 px against 24 px at 1.0, which is 24 × 1.8 = 43.2
        // rounded.
        QCOMPARE(v.previousLine()->font().pixelSize(), 27);
        QCOMPARE(v.latestChinese()->font().pixelSize(), 43);
        QCOMPARE(v.latestEnglish()->font().pixelSize(), 23);
        QCOMPARE(v.stateHint()->font().pixelSize(), 29);
        // Changed while shown: at once.
        a.settings.setOverlayFontScale(1.0);
        QCOMPARE(v.latestChinese()->font().pixelSize(), 24);

        // Too long for two lines: shrinks to 0.7 of its size, then ends with "…".
        StripLabel label;
        // The first call only fetches a font of that family through label.font(); the second
        // applies it at 40 px, with the two-line limit and 0.7 floor the test checks.
        label.setLook(QFont(QStringLiteral("Noto Sans CJK SC")), Qt::white, 2, 0.7);
        QFont font = label.font();
        font.setPixelSize(40);
        label.setLook(font, Qt::white, 2, 0.7);
        label.resize(400, 200);
        label.setText(QStringLiteral("短句"));
        // Short text fits, so the shown font keeps the full 40 px.
        QCOMPARE(label.shownFont().pixelSize(), 40);
        label.setText(QStringLiteral("这是一句相当长的中文字幕，").repeated(3));
        // Three repeats need shrinking but still fit above the floor of 40 × 0.7 = 28 px.
        QVERIFY(label.shownFont().pixelSize() < 40 && label.shownFont().pixelSize() >= 28);
        label.setText(QStringLiteral("这是一句相当长的中文字幕，").repeated(20));
        // Twenty repeats cannot fit even at 28 px, so the label stops at the floor and cuts the
        // text instead.
        QCOMPARE(label.shownFont().pixelSize(), 28);
        QCOMPARE(label.shownLines().size(), 2);
        // The cut is marked by U+2026, the ellipsis, at the end of the second line.
        QVERIFY(label.shownLines().last().endsWith(QChar(0x2026)));
    }

    // Runs stripKeepsItsSize once per font scale.
    void stripKeepsItsSize_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.8") << 1.8;
    }

    // Long lines at any scale: the strip stays 760 × 130 where it opened, also once the
    // conversation has ended, every text inside it; the newest line shrinks to no less than 0.7
    // of its size, then ends in "…".
    void stripKeepsItsSize()
    {
        QFETCH(double, scale);
        StripRig a;
        a.settings.setOverlayFontScale(scale);
        a.controller->setOverlayVisible(true);
        QWidget *panel = a.strip->panel();
        // The whole geometry, position included, is recorded so later checks catch the strip
        // moving as well as resizing.
        const QRect home = panel->geometry();
        QCOMPARE(home.size(), QSize(760, 130));
        OverlayView &v = a.view();
        // True when every visible StripLabel lies within the bounding rectangle of the strip's
        // painted path for the view's current size.
        const auto inside = [&v] {
            const QRect strip = OverlayView::stripPath(v.size()).boundingRect().toRect();
            for (const StripLabel *label : v.findChildren<StripLabel *>()) {
                if (label->isVisible() && !strip.contains(label->geometry()))
                    return false;
            }
            return true;
        };
        a.startListening(AudioSource::microphone);
        a.append(QStringLiteral("One."), QStringLiteral("第一句。"));
        a.append(QStringLiteral("Long."), QStringLiteral("这是一句相当长的中文字幕，").repeated(8));
        a.controller->store()->setVolatileDraft(AudioChannel::mic,
                                                QStringLiteral("还有一句很长的草稿译文，").repeated(5));
        // Lets pending layout and resize events run before geometry is compared.
        QCoreApplication::processEvents();
        QCOMPARE(panel->geometry(), home);
        QVERIFY(inside());
        const StripLabel *latest = v.latestChinese();
        // font() is the label's full size; shownFont() is what it shrank to for this text.
        const int size = latest->font().pixelSize();
        QVERIFY(latest->isVisible() && !latest->shownLines().isEmpty());
        // The floor is rounded the same way the label applies it: at 1.8 the 43 px font may drop
        // no lower than lround(30.1) = 30 px, at 1.0 no lower than lround(16.8) = 17 px.
        QVERIFY2(latest->shownFont().pixelSize() < size && latest->shownFont().pixelSize() >= std::lround(size * 0.7),
                 qPrintable(QString::number(latest->shownFont().pixelSize())));
        QCOMPARE(latest->shownLines().size(), 2);
        QVERIFY(latest->shownLines().last().endsWith(QChar(0x2026)));
        // The line before makes way for the newest line's second line; at 1.8 the live line too.
        QVERIFY(!v.previousLine()->isVisible());
        // At 1.0 the live line still has room; at 1.8 it is hidden too.
        QCOMPARE(v.liveLine()->isVisible(), scale < 1.5);

        auto stop = a.controller->stop();
        Rig::pump();
        QCOMPARE(a.controller->state(), SessionState::idle);
        // A long segment arriving after the session went idle must still neither grow the strip
        // nor spill out of it.
        a.append(QStringLiteral("After."), QStringLiteral("结束之后又来一句很长很长的字幕，").repeated(3));
        QCoreApplication::processEvents();
        QCOMPARE(panel->geometry(), home);
        QVERIFY(inside());
    }

    void newestChineseTakesTwoLines_data()
    {
        QTest::addColumn<int>("position"); // the settings form's slider
        QTest::addColumn<int>("linesBefore");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("previous");
        // 31 characters: one line at 1.8 holds about 23 of them even at 0.7.
        const QString reminder = QStringLiteral("请提醒我在下周五上午之前把季度财务报告和新的营销计划发给全队。");
        // In every 1.8 row the newest English is hidden to give the Chinese its two lines; only
        // the short row keeps it.
        QTest::newRow("1.8, the first line") << 18 << 0 << reminder << 2 << true << false << false;
        QTest::newRow("1.8, after other lines") << 18 << 2 << reminder << 2 << true << false << false;
        // Doubled, the reminder cannot fit two lines even at 0.7, so whole is false and the text
        // ends in an ellipsis.
        QTest::newRow("1.8, too long for two lines at 0.7")
            << 18 << 0 << reminder.repeated(2) << 2 << false << false << false;
        QTest::newRow("1.8, short: the English stays")
            << 18 << 0 << QStringLiteral("好的，没问题。") << 1 << true << true << false;
        // At 1.0 the longer sentence still fits, so the English and the line before both stay
        // visible.
        QTest::newRow("1.0, every line has room")
            << 10 << 2 << reminder + QStringLiteral("谢谢你。") << 2 << true << true << true;
    }
    // What gives way where the strip is full: the line before, then the newest English; the
    // newest Chinese keeps two lines, shrinking to no less than 0.7 of its size, and is cut only
    // where those cannot hold it.
    void newestChineseTakesTwoLines()
    {
        QFETCH(int, position);
        QFETCH(int, linesBefore);
        QFETCH(QString, chinese);
        QFETCH(int, lines);
        QFETCH(bool, whole);
        QFETCH(bool, english);
        QFETCH(bool, previous);
        StripRig a;
        // Scale comes from the settings slider position, as the form would set it; the row names
        // give the resulting scale.
        a.settings.setOverlayFontScale(SettingsChoices::scale(position));
        a.controller->setOverlayVisible(true);
        // linesBefore earlier segments give the strip a previous line that may have to give way.
        for (int i = 0; i < linesBefore; ++i)
            a.append(QStringLiteral("Earlier."), QStringLiteral("前面的一句。"));
        a.append(QStringLiteral("Could you please remind me to send the quarterly financial report and the updated "
                                "marketing plan to the whole team before next Friday morning."),
                 chinese);
        // Lets the layout settle before sizes and visibility are read.
        QCoreApplication::processEvents();
        QCOMPARE(a.strip->panel()->size(), QSize(760, 130));
        const OverlayView &v = a.view();
        const StripLabel *latest = v.latestChinese();
        QVERIFY(latest->isVisible());
        const QStringList shown = latest->shownLines();
        QCOMPARE(shown.size(), lines);
        // Joined shown lines equal the source exactly only when nothing was cut.
        QCOMPARE(shown.join(QString()) == chinese, whole);
        if (!whole)
            QVERIFY(shown.last().endsWith(QChar(0x2026)));
        QVERIFY2(latest->shownFont().pixelSize() >= std::lround(latest->font().pixelSize() * 0.7),
                 qPrintable(QString::number(latest->shownFont().pixelSize())));
        QCOMPARE(v.latestEnglish()->isVisible(), english);
        QCOMPARE(v.previousLine()->isVisible(), previous);
        // The newest Chinese, however it shrank or was cut, stays within the strip's painted
        // shape.
        QVERIFY(OverlayView::stripPath(v.size()).boundingRect().toRect().contains(latest->geometry()));
    }

    void hoverControlsCallTheController()
    {
        StripRig a;
        int activations = 0;
        // The handler captures a local counter by reference, so it is cleared again at the end of
        // the test.
        ApplicationActivation::setHandler([&activations] { ++activations; });
        a.controller->setOverlayVisible(true);
        OverlayView &v = a.view();
        // Lists the symbol names of the row's direct-child buttons in their order.
        const auto shown = [&v] {
            QStringList symbols;
            for (const auto *b : v.hoverControls()->findChildren<OverlayButton *>(Qt::FindDirectChildrenOnly))
                symbols << b->symbol();
            return symbols;
        };
        // What a screen reader names them: the symbols have no help text.
        const auto names = [&v] {
            QStringList named;
            for (auto *b : v.hoverControls()->findChildren<OverlayButton *>(Qt::FindDirectChildrenOnly))
                named << QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
            return named;
        };
        // What the pointer can reach: every button shown, inside the row, the row inside the strip.
        const auto reachable = [&v] {
            QCoreApplication::processEvents();
            const QWidget *row = v.hoverControls();
            const QRect strip = OverlayView::stripPath(v.size()).boundingRect().toRect();
            const auto buttons = row->findChildren<OverlayButton *>(Qt::FindDirectChildrenOnly);
            // An empty row fails, so an idle row with no buttons could not pass as reachable.
            bool inside = row->isVisible() && strip.contains(row->geometry()) && !buttons.isEmpty();
            for (const OverlayButton *b : buttons)
                inside = inside && b->isVisible() && row->rect().contains(b->geometry());
            return inside;
        };
        QVERIFY(!v.hoverControls()->isVisible());
        // Local, window and screen positions are all (10, 10); the event is sent straight to the
        // view, not through a real pointer.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(&v, &enter);
        QVERIFY(v.hovering() && v.hoverControls()->isVisible());
        // While idle the row offers only opening the main window and closing the strip.
        QCOMPARE(shown(), (QStringList{"macwindow", "xmark"}));
        QVERIFY(reachable());
        QTest::mouseClick(v.button(QStringLiteral("macwindow")), Qt::LeftButton);
        QCOMPARE(activations, 1);

        // The buttons change with the state while the pointer stays over the strip.
        a.startListening(AudioSource::microphone);
        // While listening, pause and stop come first, ahead of the idle buttons.
        QCOMPARE(shown(), (QStringList{"pause.fill", "stop.fill", "macwindow", "xmark"}));
        QCOMPARE(names(), (QStringList{"暂停", "结束", "打开主窗口", "关闭悬浮字幕条"}));
        QVERIFY(reachable());
        QTest::mouseClick(v.button(QStringLiteral("pause.fill")), Qt::LeftButton);
        QCOMPARE(a.controller->state(), SessionState::paused);
        // Once paused, the first button's accessible name changes, and its symbol becomes
        // play.fill.
        QCOMPARE(names().first(), QStringLiteral("继续"));
        QVERIFY(reachable());
        QTest::mouseClick(v.button(QStringLiteral("play.fill")), Qt::LeftButton);
        QCOMPARE(a.controller->state(), SessionState::listening);
        QVERIFY(reachable());
        QTest::mouseClick(v.button(QStringLiteral("stop.fill")), Qt::LeftButton);
        // QTRY_COMPARE processes events until the stop reaches idle.
        QTRY_COMPARE(a.controller->state(), SessionState::idle);
        QVERIFY(reachable());

        // The controls fade out, then go.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&v, &leave);
        // Right after Leave the hover state is off but the controls stay visible while they fade.
        QVERIFY(!v.hovering() && v.hoverControls()->isVisible());
        // Waits, with events running, until the fade ends and the row is hidden.
        QTRY_VERIFY(!v.hoverControls()->isVisible());
        QCoreApplication::sendEvent(&v, &enter);
        // The spy is created only after re-entering, so it counts just the visibility change from
        // the close button.
        QSignalSpy visible(a.controller.get(), &SessionController::overlayVisibleChanged);
        QTest::mouseClick(v.button(QStringLiteral("xmark")), Qt::LeftButton);
        QCOMPARE(visible.size(), 1);
        QVERIFY(!a.controller->overlayVisible());
        QVERIFY(!a.strip->panel());
        // Resets the global activation handler so nothing calls a lambda whose counter no longer
        // exists.
        ApplicationActivation::setHandler({});
    }
};

// QTEST_MAIN supplies main and the application; the moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_MAIN(TestOverlayView)
#include "tst_OverlayView.moc"
