#pragma once

class QCoreApplication;

// Every text of the application is Simplified Chinese, so Qt's own texts (the save panel, the
// buttons of its questions, a text field's context menu) and the formats of dates and numbers are
// too, whatever language the system is set to.
namespace AppLanguage {

// Makes Simplified Chinese (China) the default locale and installs Qt's translations for it
// (Debian's qt6-translations-l10n); without them Qt's texts stay English and the log says so once.
void install(QCoreApplication &application);

} // namespace AppLanguage
