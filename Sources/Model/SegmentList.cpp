/*
 * Stores transcript lines column-wise in a shared Data block. Fixed-size Line records point by
 * offset and length into three stores: a Latin-1 byte buffer for English that fits it, a UTF-16
 * buffer for the rest of the English and for all Chinese, and a table of distinct speaker and
 * language strings that lines reference by 1-based code. append packs a Segment in; segment and
 * view unpack one; mentions and operator== work on the buffers without building Segments. squeeze
 * trims the buffers and drops the string lookup, which stringCode rebuilds when it next needs it.
 */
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
    // The table is built once, on first use, from QString::toLower itself, so lowering the bytes
    // matches the wide path; the assert checks the single-character claim for each of the 256
    // codes.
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
    // An empty text counts as Latin-1, so an empty English line goes to the byte buffer.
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
    // After the bulk appends, spare capacity and the string lookup are released.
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
    // Each field is rebuilt from the Line: Chinese and end only when their flags are set, origin
    // by undoing the +1 that append added, and speaker and language through their string codes.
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

SegmentList::LineView SegmentList::view(qsizetype index) const
{
    const Line &line = d->lines.at(index);
    const QStringView wide(d->wide);
    LineView view;
    // The view's strings point into this list's buffers instead of copying them, so they stay
    // valid only while those buffers are neither changed nor freed. English fills exactly one of
    // the two English fields, chosen by the flag.
    if ((line.flags & latin1English) != 0)
        view.latin1English = QLatin1StringView(QByteArrayView(d->latin1).sliced(line.englishAt, line.englishSize));
    else
        view.wideEnglish = wide.sliced(line.englishAt, line.englishSize);
    if ((line.flags & hasChinese) != 0)
        view.chinese = wide.sliced(line.chineseAt, line.chineseSize);
    if (line.speaker != 0)
        view.speaker = QStringView(d->strings.at(line.speaker - 1));
    if (line.language != 0)
        view.language = QStringView(d->strings.at(line.language - 1));
    if (line.origin != 0)
        view.origin = static_cast<AudioChannel>(line.origin - 1);
    view.time = line.time;
    if ((line.flags & hasEnd) != 0)
        view.end = line.end;
    return view;
}

QList<Segment> SegmentList::toList() const
{
    QList<Segment> segments;
    segments.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        segments.append(segment(i));
    return segments;
}

qsizetype SegmentList::indexOf(const QUuid &id) const
{
    const auto found =
        std::find_if(d->lines.cbegin(), d->lines.cend(), [&id](const Line &line) { return line.id == id; });
    // A linear scan that returns the first match, or -1 when the id is absent.
    return found == d->lines.cend() ? -1 : found - d->lines.cbegin();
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
    // The size counts UTF-16 units, which for Latin-1 text equals its byte count, so one size
    // serves both buffers.
    line.englishSize = static_cast<quint32>(segment.english.size());
    if (fitsLatin1(segment.english)) {
        line.flags |= latin1English;
        line.englishAt = static_cast<quint32>(data.latin1.size());
        // For example, "café" fits Latin-1 and takes four bytes here; "naïve ✓" does not, and goes
        // to the wide buffer.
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
    // Clearing the lookup frees memory; stringCode sees that its size no longer matches strings
    // and rebuilds it.
    data.stringIndex = {};
}

bool SegmentList::mentions(const QString &query, const QString &loweredQuery) const
{
    // A lowered Latin-1 text holds only Latin-1 characters: a query lowered beyond them matches
    // no Latin-1 line.
    const bool latin1Query = fitsLatin1(loweredQuery);
    // The whole Latin-1 buffer is lowered once per call rather than per line, and each Latin-1
    // line is then a byte slice at its same offset.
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
        // Latin-1 English is tested only against a Latin-1 query, on the lowered bytes; other
        // English is lowered line by line as a QString. With loweredQuery "hello", the byte line
        // "Say HELLO" matches.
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
    // Lists that share one Data block are equal without comparing any lines.
    if (d == other.d)
        return true;
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        if (!sameLine(d->lines.at(i), other, other.d->lines.at(i)))
            return false;
    }
    return true;
}

// As `Segment::operator==` on the two lines, without making them. The texts' storage follows
// from the texts alone: lines stored differently differ.
bool SegmentList::sameLine(const Line &line, const SegmentList &other, const Line &otherLine) const
{
    // Equal flags mean both lines store English the same way and agree on whether Chinese and end
    // are present; end is compared only when set. Speaker and language are compared as text,
    // because each list numbers its strings in its own order.
    if (line.id != otherLine.id || line.time != otherLine.time || line.flags != otherLine.flags
        || ((line.flags & hasEnd) != 0 && line.end != otherLine.end) || line.origin != otherLine.origin
        || line.englishSize != otherLine.englishSize || line.chineseSize != otherLine.chineseSize
        || string(line.speaker) != other.string(otherLine.speaker)
        || string(line.language) != other.string(otherLine.language))
        return false;
    const QStringView wide(d->wide);
    const QStringView otherWide(other.d->wide);
    if ((line.flags & latin1English) != 0) {
        if (QByteArrayView(d->latin1).sliced(line.englishAt, line.englishSize)
            != QByteArrayView(other.d->latin1).sliced(otherLine.englishAt, otherLine.englishSize))
            return false;
    } else if (wide.sliced(line.englishAt, line.englishSize)
               != otherWide.sliced(otherLine.englishAt, otherLine.englishSize)) {
        return false;
    }
    // The sizes already match, so this compares only the Chinese content.
    return wide.sliced(line.chineseAt, line.chineseSize)
           == otherWide.sliced(otherLine.chineseAt, otherLine.chineseSize);
}

quint32 SegmentList::stringCode(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    Data &data = *d;
    // After squeeze the index is empty while strings is not, so it is refilled before the first
    // lookup. With strings [A, B], the next call refills {A:0, B:1} and then finds B as code 2.
    if (data.stringIndex.size() != data.strings.size()) {
        for (qsizetype i = 0; i < data.strings.size(); ++i)
            data.stringIndex.insert(data.strings.at(i), static_cast<quint32>(i));
    }
    const auto found = data.stringIndex.constFind(*text);
    if (found != data.stringIndex.constEnd())
        return *found + 1;
    // A new string takes the next slot, and its code is its 1-based position: the first string
    // added is code 1, and 0 stays free to mean none.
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
    // Latin-1 English is widened back into a QString; wide English is returned as a copy of its
    // slice.
    if ((line.flags & latin1English) != 0)
        return QString::fromLatin1(QByteArrayView(d->latin1).sliced(line.englishAt, line.englishSize));
    return d->wide.sliced(line.englishAt, line.englishSize);
}
