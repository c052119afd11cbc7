#pragma once

class SessionController;
class SettingsPaneLinks;
class SheetHost;

// Plugs the usage guide, the privacy policy and the diagnostics panel into the main window's
// sheets.
namespace SettingsSheets {

void install(SheetHost &sheets, SessionController &controller, SettingsPaneLinks &links);

} // namespace SettingsSheets
