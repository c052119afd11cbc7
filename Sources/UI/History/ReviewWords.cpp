/*
 * Splits an English line into tokens and decides which of them count as words.
 */
#include "UI/History/ReviewWords.h"

#include <algorithm>

QStringList ReviewWords::tokens(const QString &english)
{
    return english.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool ReviewWords::isWord(const QString &token)
{
    // UCS-4 lets a letter stored as a surrogate pair be tested as one code point.
    const QList<uint> scalars = token.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isLetter(c) || QChar::isMark(c); });
}
