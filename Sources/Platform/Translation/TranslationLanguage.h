#pragma once

#include <QString>

// Language codes of the translation layer: "en", "zh-Hans" and their regional forms.
namespace TranslationLanguage {

inline constexpr auto english = "en";
inline constexpr auto simplifiedChinese = "zh-Hans";

bool isEnglish(const QString &code);
bool isSimplifiedChinese(const QString &code);

} // namespace TranslationLanguage
