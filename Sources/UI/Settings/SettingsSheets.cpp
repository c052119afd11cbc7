/*
 * Registers one factory each for the diagnostics, help and privacy sheets; the host calls them to
 * build each sheet's view. The help factory takes the section the links have pending, and the
 * privacy factory composes the policy from the current data folder, update host and support
 * address.
 */
#include "UI/Settings/SettingsSheets.h"

#include "App/FeedbackComposer.h"
#include "App/UpdateController.h"
#include "Platform/Update/Ed25519.h"
#include "UI/Main/SheetHost.h"
#include "UI/Settings/DiagnosticsView.h"
#include "UI/Settings/HelpView.h"
#include "UI/Settings/PrivacyText.h"
#include "UI/Settings/PrivacyView.h"
#include "UI/Settings/SettingsChoices.h"
#include "UI/Settings/SettingsPaneLinks.h"

#include <QUrl>

namespace {

// The host that update checks ask, or nothing when this build checks for no updates (no https
// feed, or no key to verify it with).
QString updateHost()
{
    const UpdateController::Configuration configuration = UpdateController::buildConfiguration();
    // Both an https feed and a valid public key are needed; failing either, the policy says no
    // update checks are made.
    if (!configuration.feedUrl.startsWith(QLatin1String("https://")) || !Ed25519::isPublicKey(configuration.publicKey))
        return {};
    return QUrl(configuration.feedUrl).host();
}

} // namespace

namespace SettingsSheets {

void install(SheetHost &sheets, SessionController &controller, SettingsPaneLinks &links)
{
    // Pointers are captured, so the controller and the links must outlive every sheet the host can
    // still build.
    SessionController *c = &controller;
    SettingsPaneLinks *l = &links;
    sheets.setFactory(SheetHost::Sheet::diagnostics, [c](QWidget *parent) { return new DiagnosticsView(*c, parent); });
    sheets.setFactory(SheetHost::Sheet::help,
                      [l](QWidget *parent) { return new HelpView(parent, l->takeHelpSection()); });
    sheets.setFactory(SheetHost::Sheet::privacy, [](QWidget *parent) {
        return new PrivacyView(
            PrivacyText::text(SettingsChoices::dataFolderForPeople(), updateHost(), FeedbackComposer::supportAddress()),
            parent);
    });
}

} // namespace SettingsSheets
