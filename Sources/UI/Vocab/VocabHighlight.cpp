/*
 * Locates a collected word in its sentence as a start and a length.
 */
#include "UI/Vocab/VocabHighlight.h"

std::optional<VocabHighlight::Range> VocabHighlight::range(const QString &sentence, const QString &word)
{
    if (word.isEmpty())
        return std::nullopt;
    // "Run" in "He runs" gives start 3, length 3.
    const qsizetype start = sentence.indexOf(word, 0, Qt::CaseInsensitive);
    if (start < 0)
        return std::nullopt;
    return Range{start, word.size()};
}
