#pragma once

#include <QString>
#include <QStringList>

// The review tab's words: an English line split into tokens as written, and which tokens count
// as words. Pure.
namespace ReviewWords {

// Split at the space character alone, empty pieces dropped; punctuation, tabs and line breaks
// stay inside their token.
QStringList tokens(const QString &english);
// A token with at least one letter or mark of any script; digits, punctuation and symbols alone
// are not a word.
bool isWord(const QString &token);

} // namespace ReviewWords
