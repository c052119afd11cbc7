#include "UI/History/ReviewWords.h"

#include "Model/VocabStore.h"

#include <QSet>

#include <algorithm>

QStringList ReviewWords::tokens(const QString &english)
{
    return english.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool ReviewWords::isWord(const QString &token)
{
    const QList<uint> scalars = token.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isLetter(c) || QChar::isMark(c); });
}

bool ReviewWords::isFunctionWord(const QString &token)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word :
             {"a",     "an",    "the",   "this",    "that",  "these", "those", "i",      "me",     "my",      "you",
              "your",  "he",    "him",   "his",     "she",   "her",   "it",    "its",    "we",     "us",      "our",
              "they",  "them",  "their", "of",      "to",    "in",    "on",    "at",     "by",     "for",     "with",
              "from",  "into",  "onto",  "about",   "as",    "than",  "and",   "or",     "but",    "nor",     "so",
              "if",    "then",  "is",    "am",      "are",   "was",   "were",  "be",     "been",   "being",   "do",
              "does",  "did",   "have",  "has",     "had",   "will",  "would", "shall",  "should", "can",     "could",
              "may",   "might", "must",  "not",     "no",    "there", "here",  "what",   "which",  "who",     "whom",
              "whose", "when",  "where", "why",     "how",   "it's",  "i'm",   "you're", "we're",  "they're", "that's",
              "don't", "isn't", "let's", "there's", "what's"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words.contains(VocabStore::key(token));
}
