#include "Model/SegmentList.h"

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <array>

namespace {

// What `QString::toLower` makes of each Latin-1 character: always one Latin-1 character, so a
// Latin-1 text lowers character by character.
const std::array<char, 256> &latin1Lower()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> lower{};
        for (int c = 0; c < 256; ++c) {
            const QString lowered = QString(QChar(c)).toLower();
            Q_ASSERT(lowered.size() == 1 && lowered.at(0).unicode() < 256);
            lower[c] = static_cast<char>(lowered.at(0).unicode());
        }
        return lower;
    }();
    return table;
}

bool fitsLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
}

} // namespace

SegmentList::SegmentList() : d(new Data)
{
}

SegmentList::SegmentList(const QList<Segment> &segments) : SegmentList()
{
    reserve(segments.size());
    for (const Segment &segment : segments)
        append(segment);
    squeeze();
}

SegmentList::SegmentList(std::initializer_list<Segment> segments) : SegmentList()
{
    reserve(static_cast<qsizetype>(segments.size()));
    for (const Segment &segment : segments)
        append(segment);
    squeeze();
}

qsizetype SegmentList::size() const
{
    return d->lines.size();
}

Segment SegmentList::segment(qsizetype index) const
{
    const Line &line = d->lines.at(index);
    // Every member named: a default id would draw a random number for nothing.
    return Segment{
        .id = line.id,
        .english = english(line),
        .chinese = (line.flags & hasChinese) != 0
                       ? std::optional<QString>(d->wide.sliced(line.chineseAt, line.chineseSize))
                       : std::nullopt,
        .time = line.time,
        .end = (line.flags & hasEnd) != 0 ? std::optional<double>(line.end) : std::nullopt,
        .origin =
            line.origin != 0 ? std::optional<AudioChannel>(static_cast<AudioChannel>(line.origin - 1)) : std::nullopt,
        .speaker = string(line.speaker),
        .language = string(line.language),
    };
}

QList<Segment> SegmentList::toList() const
{
    QList<Segment> segments;
    segments.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        segments.append(segment(i));
    return segments;
}

void SegmentList::reserve(qsizetype lines)
{
    d->lines.reserve(lines);
}

void SegmentList::append(const Segment &segment)
{
    Data &data = *d;
    Line line;
    line.id = segment.id;
    line.time = segment.time;
    if (segment.end) {
        line.end = *segment.end;
        line.flags |= hasEnd;
    }
    line.englishSize = static_cast<quint32>(segment.english.size());
    if (fitsLatin1(segment.english)) {
        line.flags |= latin1English;
        line.englishAt = static_cast<quint32>(data.latin1.size());
        data.latin1.append(segment.english.toLatin1());
    } else {
        line.englishAt = static_cast<quint32>(data.wide.size());
        data.wide.append(segment.english);
    }
    if (segment.chinese) {
        line.flags |= hasChinese;
        line.chineseAt = static_cast<quint32>(data.wide.size());
        line.chineseSize = static_cast<quint32>(segment.chinese->size());
        data.wide.append(*segment.chinese);
    }
    if (segment.origin)
        line.origin = static_cast<quint32>(*segment.origin) + 1;
    line.speaker = stringCode(segment.speaker);
    line.language = stringCode(segment.language);
    data.lines.append(line);
}

void SegmentList::squeeze()
{
    Data &data = *d;
    data.lines.squeeze();
    data.latin1.squeeze();
    data.wide.squeeze();
    data.strings.squeeze();
    data.stringIndex = {};
}

bool SegmentList::mentions(const QString &query, const QString &loweredQuery) const
{
    // A lowered Latin-1 text holds only Latin-1 characters: a query lowered beyond them matches
    // no Latin-1 line.
    const bool latin1Query = fitsLatin1(loweredQuery);
    const QByteArray latin1Lowered = latin1Query ? loweredQuery.toLatin1() : QByteArray();
    QByteArray lowered;
    if (latin1Query) {
        const std::array<char, 256> &lower = latin1Lower();
        lowered.resize(d->latin1.size());
        std::transform(d->latin1.cbegin(), d->latin1.cend(), lowered.begin(),
                       [&lower](char c) { return lower[static_cast<uchar>(c)]; });
    }

    const QStringView wide(d->wide);
    for (const Line &line : d->lines) {
        if ((line.flags & latin1English) != 0) {
            if (latin1Query && QByteArrayView(lowered).sliced(line.englishAt, line.englishSize).contains(latin1Lowered))
                return true;
        } else if (wide.sliced(line.englishAt, line.englishSize).toString().toLower().contains(loweredQuery)) {
            return true;
        }
        // The Chinese text is searched as typed.
        if ((line.flags & hasChinese) != 0 && wide.sliced(line.chineseAt, line.chineseSize).contains(query))
            return true;
    }
    return false;
}

bool SegmentList::operator==(const SegmentList &other) const
{
    if (d == other.d)
        return true;
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i) != other.at(i))
            return false;
    }
    return true;
}

quint32 SegmentList::stringCode(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    Data &data = *d;
    if (data.stringIndex.size() != data.strings.size()) {
        for (qsizetype i = 0; i < data.strings.size(); ++i)
            data.stringIndex.insert(data.strings.at(i), static_cast<quint32>(i));
    }
    const auto found = data.stringIndex.constFind(*text);
    if (found != data.stringIndex.constEnd())
        return *found + 1;
    data.stringIndex.insert(*text, static_cast<quint32>(data.strings.size()));
    data.strings.append(*text);
    return static_cast<quint32>(data.strings.size());
}

std::optional<QString> SegmentList::string(quint32 code) const
{
    if (code == 0)
        return std::nullopt;
    return d->strings.at(code - 1);
}

QString SegmentList::english(const Line &line) const
{
    if ((line.flags & latin1English) != 0)
        return QString::fromLatin1(QByteArrayView(d->latin1).sliced(line.englishAt, line.englishSize));
    return d->wide.sliced(line.englishAt, line.englishSize);
}
