#pragma once

#include "Model/Segment.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class VocabStore;

// What the review rows ask of the vocabulary book: whether a token shows as collected, and
// collecting or dropping one. A collected word shows wherever it stands; a collected function
// word ("The", "of") only where it was collected (its sentence, written as collected), not as
// every article of the conversation. The book's words are gathered once per change, so a long
// review tab asks a set instead of walking the book for every token.
class CollectedWords : public QObject {
    Q_OBJECT

public:
    explicit CollectedWords(VocabStore &vocab, QObject *parent = nullptr);

    // Whether the book has an entry for the token.
    bool contains(const QString &token) const;
    // Whether the token at `index` of the line's `tokens` shows as collected.
    bool highlights(const QStringList &tokens, int index, const Segment &segment) const;
    // Adds or removes the token's entry with the line's sentences and the conversation's title. A
    // function word collected in another line moves here instead of leaving the book.
    void toggle(const QString &token, const Segment &segment, const QString &recordTitle);

signals:
    // The book changed; rows refresh their words' look.
    void changed();

private:
    struct Anchor {
        QString sentence;
        QString word; // trimmed, its case kept
    };
    void gather();

    VocabStore &m_vocab;
    QSet<QString> m_keys;
    QHash<QString, Anchor> m_anchored;
};
