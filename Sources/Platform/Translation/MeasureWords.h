#pragma once

#include <QString>

// The measure word Chinese puts between a number and a noun: 三个会议, 两本书, 一辆车. Chosen by
// the Chinese noun (its last characters), since that is what the measure word agrees with;
// nouns that are themselves a unit of measure (天, 年, 分钟) take none, and 个 serves the rest.
class MeasureWords {
public:
    // The measure word for `noun` (Chinese), empty when it takes none.
    static QString forNoun(const QString &noun);
    // The number as it stands before `noun`: "二" and "书" → 两本, "3" and "天" → 3.
    static QString numberBefore(const QString &number, const QString &noun);
};
