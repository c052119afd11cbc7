/*
 * Builds the application and Help menus on the given menu bar, adding items in the order they
 * show. Each item goes to one of three places: an Actions callback, the updater, or a
 * SessionController setter that opens an overlay. Every connection uses this object as its
 * context, so the items stop acting once it is destroyed.
 */
#include "UI/AppCommands.h"

#include "App/SessionController.h"
#include "Platform/Update/Updater.h"

#include <QMenu>
#include <QMenuBar>

AppCommands::AppCommands(QMenuBar *menuBar, SessionController &controller, Updater *updater, const Actions &actions,
                         QObject *parent)
    : QObject(parent)
{
    // The Help lambdas capture this raw pointer, so the controller must outlive this object.
    SessionController *c = &controller;

    m_applicationMenu = menuBar->addMenu(QStringLiteral("闻澜"));
    m_applicationMenu->addAction(QStringLiteral("关于闻澜"), this, actions.showAbout);
    // Right after "About", and only when the build checks for updates.
    if (updater)
        m_applicationMenu->addAction(QStringLiteral("检查更新…"), updater, &Updater::checkForUpdates);
    m_applicationMenu->addSeparator();
    QAction *settings = m_applicationMenu->addAction(QStringLiteral("设置…"), this, actions.openSettings);
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    m_applicationMenu->addSeparator();
    QAction *quit = m_applicationMenu->addAction(QStringLiteral("退出闻澜"), this, actions.quit);
    quit->setShortcut(QKeySequence::Quit);

    m_helpMenu = menuBar->addMenu(QStringLiteral("帮助"));
    m_helpMenu->addAction(QStringLiteral("新手引导…"), this, [c] {
        // The page is reset before the flag is set, so the guide always reopens at its first page
        // rather than where it was left.
        c->setOnboardingPage(0);
        c->setShowOnboarding(true);
    });
    m_helpMenu->addAction(QStringLiteral("使用指南"), this, [c] { c->setShowHelp(true); });
    m_helpMenu->addAction(QStringLiteral("隐私政策"), this, [c] { c->setShowPrivacy(true); });
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(QStringLiteral("反馈问题…"), this, actions.composeFeedback);
}
