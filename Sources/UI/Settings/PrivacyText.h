#pragma once

#include <QString>

// The privacy policy, one text.
namespace PrivacyText {

// `dataFolder` is where conversations are kept, as the user would type it
// ("~/.local/share/Vornalis/"); `updateHost` is the host of the build's update feed, empty when
// the build checks for no updates; `supportAddress` ends the text.
QString text(const QString &dataFolder, const QString &updateHost, const QString &supportAddress);

} // namespace PrivacyText
