#pragma once

#include <QString>

// Names of languages and regions as people read them, from ICU's locale data.
namespace LocaleNames {

// The name of `identifier` ("en-US" or "en_US") in the language of `displayLocale` ("zh-Hans"),
// for example "英语（美国）"; empty when ICU has no name for its language.
QString displayName(const QString &identifier, const QString &displayLocale);

} // namespace LocaleNames
