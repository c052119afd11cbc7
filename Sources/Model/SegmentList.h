#pragma once

#include "Model/Segment.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <iterator>

// The lines of a saved conversation, held compactly: a long history keeps every line in memory.
// One fixed-size entry a line; the English texts that fit Latin-1 in one byte block, the other
// texts in one UTF-16 block; speakers and languages as indexes into a table of distinct strings.
// Copies share the storage; a line is read as a `Segment` by value.
class SegmentList {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Segment;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = const Segment;

        const_iterator() = default;
        const_iterator(const SegmentList *list, qsizetype index) : m_list(list), m_index(index) {}

        const Segment operator*() const { return m_list->at(m_index); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }

    private:
        const SegmentList *m_list = nullptr;
        qsizetype m_index = 0;
    };
    using iterator = const_iterator;

    // A line's texts and times read in place, for a caller that only copies them out: no line is
    // made. Valid while the list lives unchanged.
    struct LineView {
        QLatin1StringView latin1English; // the English when every character fits Latin-1
        QStringView wideEnglish;         // otherwise
        std::optional<QStringView> chinese;
        std::optional<QStringView> speaker;
        std::optional<QStringView> language;
        std::optional<AudioChannel> origin;
        double time = 0.0;
        std::optional<double> end;

        // Said in Chinese: the English holds the Chinese text, and there is no translation.
        bool spokenInChinese() const { return language == QStringView(u"zh"); }
        qsizetype englishSize() const { return latin1English.isNull() ? wideEnglish.size() : latin1English.size(); }
        // The English's first character; the English is not empty.
        QChar englishFront() const
        {
            return latin1English.isNull() ? wideEnglish.front() : QChar(latin1English.front());
        }

        void appendEnglish(QString &text) const
        {
            if (latin1English.isNull())
                text += wideEnglish;
            else
                text += latin1English;
        }
    };
    using value_type = Segment;
    using size_type = qsizetype;

    SegmentList();
    SegmentList(const QList<Segment> &segments); // NOLINT(google-explicit-constructor): a record takes a list
    SegmentList(std::initializer_list<Segment> segments);

    // Lines are read by value, and const: a change to one is made on a QList and assigned back.
    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const Segment at(qsizetype index) const { return segment(index); }
    const Segment operator[](qsizetype index) const { return segment(index); }
    const Segment first() const { return segment(0); }
    const Segment last() const { return segment(size() - 1); }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    QList<Segment> toList() const;
    LineView view(qsizetype index) const;
    // The index of the line with this id, or -1.
    qsizetype indexOf(const QUuid &id) const;

    void reserve(qsizetype lines);
    void append(const Segment &segment);
    SegmentList &operator<<(const Segment &segment)
    {
        append(segment);
        return *this;
    }
    // Gives back what the blocks hold beyond their contents: for a list built once and then kept.
    void squeeze();

    // Whether some line's English, lowered, contains `loweredQuery` (`query.toLower()`), or its
    // Chinese contains `query` as typed. A query across two lines does not match.
    bool mentions(const QString &query, const QString &loweredQuery) const;

    bool operator==(const SegmentList &other) const;

private:
    // One line. Texts are offsets into the blocks: the English into `latin1` when `latin1English`
    // is set, otherwise into `wide`; the Chinese into `wide`.
    struct Line {
        QUuid id;
        double time = 0.0;
        double end = 0.0;
        quint32 englishAt = 0;
        quint32 englishSize = 0;
        quint32 chineseAt = 0;
        quint32 chineseSize = 0;
        quint32 speaker : 24 = 0;  // 0: absent, else the string's index + 1
        quint32 flags : 8 = 0;     // Flag
        quint32 language : 24 = 0; // as `speaker`
        quint32 origin : 8 = 0;    // 0: absent, else the channel + 1
    };
    enum Flag : quint8 { hasEnd = 1, hasChinese = 2, latin1English = 4 };

    struct Data : QSharedData {
        QList<Line> lines;
        QByteArray latin1;
        QString wide;
        QStringList strings;
        // Only while a list is built: the index of each string in `strings`.
        QHash<QString, quint32> stringIndex;
    };

    Segment segment(qsizetype index) const;
    bool sameLine(const Line &line, const SegmentList &other, const Line &otherLine) const;
    quint32 stringCode(const std::optional<QString> &text);
    std::optional<QString> string(quint32 code) const;
    QString english(const Line &line) const;

    QSharedDataPointer<Data> d;
};
