/*
 * A menu that rebuilds its items from the controller. State, source and overlay changes schedule a
 * full rebuild through the event loop. Standby, status message and transcript changes only rewrite
 * the first, disabled status line. rebuild clears the menu and adds, in order: the status line,
 * the commands for the current state, the source while a conversation runs, scenes, the subtitle
 * strip toggle, main window, guide, feedback and quit.
 */
#include "UI/MenuBarContent.h"

#include "App/MenuBarStatus.h"
#include "App/SessionController.h"
#include "UI/SymbolIcon.h"

MenuBarContent::MenuBarContent(SessionController &controller, Actions actions, QWidget *parent)
    : QMenu(parent), m_controller(controller), m_actions(std::move(actions))
{
    // The items depend on these; the status line also on the status text and the line count.
    for (auto signal : {&SessionController::stateChanged, &SessionController::sourceChanged,
                        &SessionController::overlayVisibleChanged})
        connect(&controller, signal, this, &MenuBarContent::scheduleRebuild);
    for (auto signal : {&SessionController::standbyChanged, &SessionController::statusMessageChanged})
        connect(&controller, signal, this, &MenuBarContent::updateStatusLine);
    connect(controller.store(), &TranscriptStore::segmentsChanged, this, &MenuBarContent::updateStatusLine);
    rebuild();
}

void MenuBarContent::scheduleRebuild()
{
    // Later, from the event loop: the change may come from one of this menu's own items, which
    // must not be deleted while it is being triggered.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &MenuBarContent::rebuild, Qt::QueuedConnection);
}

void MenuBarContent::updateStatusLine()
{
    // m_status is a QPointer, so it reads null once clear() has deleted the action and before
    // rebuild adds a new one.
    if (m_status)
        m_status->setText(MenuBarStatus::statusLine(m_controller));
}

QAction *MenuBarContent::addCommand(const QString &text, const QString &shortcutText, std::function<void()> action)
{
    // The chord is the global hot key's: shown beside the item, handled by the hot key itself.
    QAction *item = addAction(shortcutText.isEmpty() ? text : text + QLatin1Char('\t') + shortcutText);
    // The callback is moved into the lambda, so each item owns its own copy.
    connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return item;
}

void MenuBarContent::rebuild()
{
    // The flag is cleared first, so a change that arrives during this rebuild schedules another
    // one.
    m_rebuildPending = false;
    clear();
    SessionController *controller = &m_controller;
    const SessionState state = controller->state();
    const QString hotKey = QString::fromLatin1(MenuBarStatus::hotKeyText);

    // 1.-2.
    m_status = addAction(MenuBarStatus::statusLine(*controller));
    m_status->setEnabled(false);
    addSeparator();

    // 3.
    switch (state) {
    case SessionState::idle:
        addCommand(QStringLiteral("开始聆听"), hotKey, [controller] { controller->startTapped(); });
        break;
    // While preparing, the menu shows only a disabled note and no command.
    case SessionState::preparing: addAction(QStringLiteral("准备中…"))->setEnabled(false); break;
    case SessionState::listening:
        addCommand(QStringLiteral("暂停"), hotKey, [controller] { controller->pause(); });
        addCommand(QStringLiteral("结束"), {}, [controller] { controller->stopTapped(); });
        break;
    case SessionState::paused:
        addCommand(QStringLiteral("继续"), hotKey, [controller] { controller->resume(); });
        addCommand(QStringLiteral("结束"), {}, [controller] { controller->stopTapped(); });
        break;
    }

    // 4.
    if (state == SessionState::listening || state == SessionState::paused)
        addAction(QStringLiteral("音源：") + ::title(controller->source()))->setEnabled(false);
    addSeparator();

    // 6.
    QMenu *scenes = addMenu(QStringLiteral("场景"));
    for (ScenePreset preset : allScenePresets) {
        QAction *item = scenes->addAction(SymbolIcon::icon(::icon(preset)), ::title(preset));
        connect(item, &QAction::triggered, this, [controller, preset] { controller->apply(preset); });
    }
    // Scenes can be applied only while idle; in every other state the submenu is visible but
    // disabled.
    scenes->setEnabled(state == SessionState::idle);

    // 7.-8.
    addCommand(controller->overlayVisible() ? QStringLiteral("关闭悬浮字幕条") : QStringLiteral("打开悬浮字幕条"), {},
               [controller] { controller->setOverlayVisible(!controller->overlayVisible()); });
    addCommand(QStringLiteral("打开主窗口"), {}, [this] { m_actions.openMainWindow(); });
    addSeparator();

    // 10.-11.
    addCommand(QStringLiteral("使用指南"), {}, [this, controller] {
        // The main window opens first, then the help flag rises, which SheetHost turns into a
        // sheet over that window.
        m_actions.openMainWindow();
        controller->setShowHelp(true);
    });
    addCommand(QStringLiteral("反馈问题…"), {}, [this] { m_actions.composeFeedback(); });
    addSeparator();

    // 13.
    QAction *quit = addCommand(QStringLiteral("退出闻澜"), {}, [this] { m_actions.quit(); });
    // Quit is the only item with a real shortcut: the platform's standard Quit keys.
    quit->setShortcut(QKeySequence::Quit);
}
