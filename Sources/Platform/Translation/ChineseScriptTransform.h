#pragma once

#include <QString>

// The "Hant-Hans" string transform: traditional Chinese characters to simplified ones, over
// OpenCC's t2s conversion. Safe from any thread.
namespace ChineseScriptTransform {

// The converted text, or an empty text when the conversion is not available.
QString hantToHans(const QString &text);

} // namespace ChineseScriptTransform
