/*
 * Puts a tray icon carrying the given menu on the desktop and keeps its symbol and tooltip in step
 * with the controller. State, standby, status message and transcript changes all call update,
 * which derives both again from MenuBarStatus.
 */
#include "UI/MenuBarIcon.h"

#include "App/MenuBarStatus.h"
#include "App/SessionController.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "UI/SymbolIcon.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

MenuBarIcon::MenuBarIcon(SessionController &controller, QMenu *menu, QObject *parent)
    : QObject(parent), m_controller(controller), m_tray(new QSystemTrayIcon(this))
{
    m_tray->setContextMenu(menu);
    // A click opens the menu too, as a menu-bar item does.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is a plain click, which pops the menu up at the cursor; the check skips the
        // popup when no menu is set.
        if (reason == QSystemTrayIcon::Trigger && m_tray->contextMenu())
            m_tray->contextMenu()->popup(QCursor::pos());
    });
    for (auto signal : {&SessionController::stateChanged, &SessionController::standbyChanged,
                        &SessionController::statusMessageChanged})
        connect(&controller, signal, this, &MenuBarIcon::update);
    connect(controller.store(), &TranscriptStore::segmentsChanged, this, &MenuBarIcon::update);
    update();

    // Checked once, at construction only, so the log entry is written at most once per icon.
    if (!trayAvailable())
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 桌面没有系统托盘，菜单栏图标暂不显示；请从主窗口使用闻澜"));
    // Shown in every case: where no tray exists yet, the icon docks once one starts.
    m_tray->show();
}

MenuBarIcon::~MenuBarIcon() = default;

bool MenuBarIcon::trayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MenuBarIcon::update()
{
    const QString symbol = MenuBarStatus::symbol(m_controller);
    // The icon is rebuilt only when the symbol name changes; the tooltip is set on every update.
    if (symbol != m_symbol) {
        m_symbol = symbol;
        m_tray->setIcon(SymbolIcon::icon(symbol));
    }
    m_tray->setToolTip(QStringLiteral("闻澜 · ") + MenuBarStatus::statusLine(m_controller));
}
