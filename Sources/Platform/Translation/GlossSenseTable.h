#pragma once

#include "Platform/Translation/StringPool.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The gloss's English keys with their senses, held compactly: the texts in one pool, each sense a
// small record, the few distinct part-of-speech strings shared. A sense is read back as a view
// into the table. Adding is for building; a built table is only read, so any thread may read it.
class GlossSenseTable {
public:
    struct Sense {
        QStringView chinese;
        QString tags; // one of the table's shared strings
        bool reviewed = false;
    };

    // The senses of one key, in the order they were added.
    class Senses {
    public:
        class Iterator {
        public:
            Sense operator*() const { return m_table->senseAt(m_index); }
            Iterator &operator++()
            {
                m_index = m_table->m_senses[m_index].next;
                return *this;
            }
            bool operator==(const Iterator &other) const { return m_index == other.m_index; }

        private:
            friend class Senses;
            Iterator(const GlossSenseTable *table, quint32 index) : m_table(table), m_index(index) {}
            const GlossSenseTable *m_table;
            quint32 m_index;
        };

        Iterator begin() const { return {m_table, m_first}; }
        Iterator end() const { return {m_table, none}; }
        bool isEmpty() const { return m_first == none; }
        Sense front() const { return *begin(); }

    private:
        friend class GlossSenseTable;
        Senses(const GlossSenseTable *table, quint32 first) : m_table(table), m_first(first) {}
        const GlossSenseTable *m_table;
        quint32 m_first;
    };

    // Room for about `senses` senses, most keys having one.
    void reserve(qsizetype senses)
    {
        m_keys.reserve(senses);
        m_senses.reserve(static_cast<std::size_t>(senses));
    }
    void add(QStringView key, QStringView chinese, QStringView tags, bool reviewed);

    Senses senses(QStringView key) const;
    bool contains(QStringView key) const { return m_keys.contains(key); }
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    // Calls `visit` with every key, in no particular order.
    template <typename Visit>
    void forEachKey(Visit visit) const
    {
        for (auto it = m_keys.keyBegin(); it != m_keys.keyEnd(); ++it)
            visit(*it);
    }

private:
    static constexpr quint32 none = 0xFFFFFFFF;
    static constexpr quint32 reviewedBit = 0x80000000;

    struct Chain {
        quint32 first;
        quint32 last;
    };
    struct Stored {
        QStringView chinese;
        quint32 tagAndReviewed; // index into m_tags, reviewedBit set for a reviewed sense
        quint32 next;           // the key's next sense, or none
    };

    Sense senseAt(quint32 index) const;
    quint32 tagIndex(QStringView tags);

    StringPool m_pool;
    QHash<QStringView, Chain> m_keys; // views into m_pool
    std::vector<Stored> m_senses;
    QStringList m_tags;
};
