#pragma once

#include "Model/Segment.h"

#include <QObject>
#include <QSet>
#include <QString>

class VocabStore;

// What the review rows ask of the vocabulary book: whether a token shows as collected, and
// collecting or dropping one. A collected word shows wherever an equal token stands (compared
// as the book compares words), and a tap on any of them takes the entry out. The book's words
// are gathered once per change, so a long review tab asks a set instead of walking the book for
// every token.
class CollectedWords : public QObject {
    Q_OBJECT

public:
    explicit CollectedWords(VocabStore &vocab, QObject *parent = nullptr);

    // Whether the book has an entry for the token.
    bool contains(const QString &token) const;
    // Adds or removes the token's entry with the line's sentences and the conversation's title.
    void toggle(const QString &token, const Segment &segment, const QString &recordTitle);

signals:
    // The book changed; rows refresh their words' look.
    void changed();

private:
    void gather();

    VocabStore &m_vocab;
    QSet<QString> m_keys;
};
