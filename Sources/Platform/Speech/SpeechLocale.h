#pragma once

#include <QString>

// Recogniser locales are BCP 47 identifiers ("en-US"). Qt's QLocale drops a default territory
// ("en-US" becomes "en"), so identifiers are normalised here instead.
namespace SpeechLocale {

// "en_us", "EN-us" and "en-US" all give "en-US"; a script subtag is title-cased ("zh-hans-cn" gives
// "zh-Hans-CN").
QString bcp47(const QString &identifier);

// The language subtag, lower case: "zh" for "zh-CN".
QString languageCode(const QString &identifier);

} // namespace SpeechLocale
