#pragma once

#include <QString>
#include <QStringList>

// What the settings form shows, decided without widgets.
namespace SettingsChoices {

// A picker row: the locale named in Simplified Chinese (the identifier itself when it has no
// name), then its BCP-47 tag in parentheses: "英语（美国） (en-US)".
QString displayName(const QString &identifier);
// The picker's rows: by identifier in ascending text order, equal ones kept in their order.
QStringList sortedLocales(QStringList identifiers);

// Font-scale sliders move in integer tenths: 0.9 is position 9 and back.
int sliderPosition(double scale);
double scale(int position);

// The data folder in use (DataRoot), as the user would type it: under the home folder with "~",
// ending in "/": "~/.local/share/Vornalis/".
QString dataFolderForPeople();

} // namespace SettingsChoices
