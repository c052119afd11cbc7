/*
 * Mirrors the vocabulary book's word keys in a set. The set is rebuilt on each itemsChanged before
 * changed is emitted, so rows that refresh see the new state.
 */
#include "UI/History/CollectedWords.h"

#include "Model/VocabStore.h"

CollectedWords::CollectedWords(VocabStore &vocab, QObject *parent) : QObject(parent), m_vocab(vocab)
{
    connect(&vocab, &VocabStore::itemsChanged, this, [this] {
        gather();
        emit changed();
    });
    gather();
}

bool CollectedWords::contains(const QString &token) const
{
    // The token is normalised with the book's own key, so collected spellings match however the
    // book compares them.
    return m_keys.contains(VocabStore::key(token));
}

void CollectedWords::toggle(const QString &token, const Segment &segment, const QString &recordTitle)
{
    // Only forwards to the book; the local set updates through the book's itemsChanged signal.
    m_vocab.toggle(token, segment.english, segment.chinese, recordTitle);
}

void CollectedWords::gather()
{
    m_keys.clear();
    for (const VocabItem &item : m_vocab.items())
        m_keys.insert(VocabStore::key(item.word));
}
