#pragma once

#include "Speech/ReconcilerToken.h"

#include <QString>
#include <QStringList>

#include <vector>

// Measures of recognised text and of token confidence used to tell Chinese lines from English
// ones. Pure functions.
class TextMeasures {
public:
    // U+3000–303F, U+3400–4DBF, U+4E00–9FFF, U+F900–FAFF, U+FF00–FFEF: ideographs, CJK
    // punctuation and full-width forms.
    static bool isCJKLike(char32_t scalar);
    // U+3400–4DBF, U+4E00–9FFF, U+F900–FAFF.
    static bool isCJKIdeograph(char32_t scalar);

    // Ideographs ÷ (ideographs + other letters, marks and digits); 0 when there are neither.
    static double cjkRatio(const QString &text);
    // Drops spaces next to CJK-like characters and leading Chinese punctuation, then trims.
    static QString tidy(const QString &text);
    // Confidence averaged over the tokens, each weighing its duration (at least 0.01 s).
    static double weightedConfidence(const std::vector<ReconcilerToken> &tokens);
    // Whether the text is Chinese (simplified or traditional) with at least 0.8 certainty. Text too
    // short for the language identifier is judged by its share of Chinese characters.
    static bool looksChinese(const QString &text);

    // The user-perceived characters of the text, in order.
    static QStringList characters(const QString &text);
    // The first Unicode scalar of a character.
    static char32_t firstScalar(const QString &character);
};
