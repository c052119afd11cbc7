/*
 * Keeps each key's senses as a singly linked chain threaded through one flat vector of records.
 * add appends a record and links it from the key's last one. senses returns the chain's head, and
 * iteration follows next until none.
 */
#include "Platform/Translation/GlossSenseTable.h"

void GlossSenseTable::add(QStringView key, QStringView chinese, QStringView tags, bool reviewed)
{
    const auto index = static_cast<quint32>(m_senses.size());
    const quint32 tag = tagIndex(tags);
    m_senses.push_back(Stored{m_pool.add(chinese), tag | (reviewed ? reviewedBit : 0), none});
    if (const auto it = m_keys.find(key); it != m_keys.end()) {
        // Linking from the stored last sense keeps insertion order without walking the chain.
        m_senses[it->last].next = index;
        it->last = index;
    } else {
        m_keys.insert(m_pool.add(key), Chain{index, index});
    }
}

GlossSenseTable::Senses GlossSenseTable::senses(QStringView key) const
{
    const auto it = m_keys.constFind(key);
    // A missing key yields none as the head, so begin equals end.
    return {this, it == m_keys.cend() ? none : it->first};
}

GlossSenseTable::Sense GlossSenseTable::senseAt(quint32 index) const
{
    const Stored &stored = m_senses[index];
    return {stored.chinese, m_tags[stored.tagAndReviewed & ~reviewedBit], (stored.tagAndReviewed & reviewedBit) != 0};
}

quint32 GlossSenseTable::tagIndex(QStringView tags)
{
    // A few dozen distinct strings at most: a look along the list is quicker than a hash.
    const qsizetype found = m_tags.indexOf(tags);
    if (found >= 0)
        return static_cast<quint32>(found);
    m_tags.append(tags.toString());
    return static_cast<quint32>(m_tags.size() - 1);
}
