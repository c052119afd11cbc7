#pragma once

#include <QString>

#include <optional>

// Where a collected word stands in its sentence: the first case-insensitive occurrence, also
// inside a longer word. Only a range: the sentence itself is never turned into markup.
namespace VocabHighlight {

struct Range {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Range &) const = default;
};

// Nothing for an empty word or one the sentence does not hold.
std::optional<Range> range(const QString &sentence, const QString &word);

} // namespace VocabHighlight
