#include "UI/History/CollectedWords.h"

#include "Model/VocabStore.h"
#include "UI/History/ReviewWords.h"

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
    const QString key = VocabStore::key(token);
    return m_keys.contains(key) || m_anchored.contains(key);
}

bool CollectedWords::highlights(const QStringList &tokens, int index, const Segment &segment) const
{
    const QString &token = tokens.at(index);
    const QString key = VocabStore::key(token);
    if (m_keys.contains(key))
        return true;
    const auto anchor = m_anchored.constFind(key);
    return anchor != m_anchored.cend() && anchor->sentence == segment.english
           && VocabStore::trimmedWord(token) == anchor->word;
}

void CollectedWords::toggle(const QString &token, const Segment &segment, const QString &recordTitle)
{
    const QStringList tokens{token};
    if (m_anchored.contains(VocabStore::key(token)) && !highlights(tokens, 0, segment))
        m_vocab.toggle(token, segment.english, segment.chinese, recordTitle); // out of the other line
    m_vocab.toggle(token, segment.english, segment.chinese, recordTitle);
}

void CollectedWords::gather()
{
    m_keys.clear();
    m_anchored.clear();
    for (const VocabItem &item : m_vocab.items()) {
        const QString key = VocabStore::key(item.word);
        if (ReviewWords::isFunctionWord(key))
            m_anchored.insert(key, {item.sentenceEN, VocabStore::trimmedWord(item.word)});
        else
            m_keys.insert(key);
    }
}
