#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The small grammar of numbers in speech, read as a whole rather than word by word: "two hundred
// and forty dollars" → 二百四十美元, "9 am" → 上午9点, "May 21st" → 5月21日, "25 years old" → 25岁,
// "twelve percent" → 百分之十二, "the third of June" → 6月3日, "in 2025" → 2025年, "platform two"
// → 二号站台, "twenty minutes ago" → 二十分钟前. Numbers said in words come out in Chinese
// numerals, numbers written in digits stay digits.
class GlossNumbers {
public:
    struct Match {
        qsizetype length = 0; // words taken
        QString chinese;
        // As GlossToken's: m a number ("m" alone, or "mo" an ordinal, a measure word may follow),
        // n an amount (money, a percentage), t a date or span of time, k a clock time, f an age;
        // amounts, spans and ages carry m too ("about" before them is 大约).
        QString tags;
    };

    // The number expression that starts at `words[from]` (lower case, as GlossDictionary splits a
    // sentence); the word before it, if any, tells a year or a month from other words.
    static std::optional<Match> read(const QStringList &words, qsizetype from);
    // 240 → 二百四十, 20000 → 两万.
    static QString numeral(qint64 value);
};
