/*
 * Wraps a DesktopLinks and forwards each call to it unchanged, except the translation-languages
 * pane. That pane logs, records the guide's translation section and asks the controller to show
 * the usage guide.
 */
#include "UI/Settings/SettingsPaneLinks.h"

#include "App/SessionController.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "UI/Settings/HelpText.h"

SettingsPaneLinks::SettingsPaneLinks(DesktopLinks &desktop, SessionController &controller)
    : m_desktop(desktop), m_controller(controller)
{
}

void SettingsPaneLinks::revealInFileManager(const QString &path, Unshown unshown)
{
    m_desktop.revealInFileManager(path, std::move(unshown));
}

void SettingsPaneLinks::tellUnsaved(const QString &message, const QString &path)
{
    m_desktop.tellUnsaved(message, path);
}

void SettingsPaneLinks::openUrl(const QUrl &url, Unshown unshown)
{
    m_desktop.openUrl(url, std::move(unshown));
}

bool SettingsPaneLinks::openSystemSettings(SettingsPane pane)
{
    if (pane != SettingsPane::translationLanguages)
        return m_desktop.openSystemSettings(pane);
    DiagnosticsLog::shared().log(QStringLiteral("打开使用指南的翻译说明"));
    // Recorded before the guide is asked for, so the help sheet's factory finds it waiting.
    m_helpSection = HelpText::translationSection;
    m_controller.setShowHelp(true);
    return true;
}

int SettingsPaneLinks::takeHelpSection()
{
    // Hands out the pending section and leaves 0, so a guide opened any other way starts at the
    // top.
    return std::exchange(m_helpSection, 0);
}
