/*
 * Builds Markdown, plain text, clipboard text and SRT subtitles from a saved conversation. Each
 * builder walks the lines by index through SegmentList::view and copies their texts straight into
 * one growing QString, without making a Segment for each line. Header dates go through dateText,
 * which converts to the exporter's zone and formats with a date pattern computed once in the
 * constructor and a time pattern rebuilt on each call by timeFormat. Minutes and SRT stamps pass
 * through truncatedInteger, so non-finite or huge values still give an integer in range.
 */
#include "Model/TranscriptExporter.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Truncated toward zero; a value too large for 64 bits (only in an edited file) is clamped, and
// one that is not a number counts as 0.
qint64 truncatedInteger(double value)
{
    // NaN fails every comparison, so std::clamp would return it unchanged; it is handled before
    // the clamp.
    if (std::isnan(value))
        return 0;
    // 9e18 lies below the largest qint64 (about 9.22e18), so the cast stays in range; 1e20 becomes
    // 9000000000000000000 and infinity becomes the limit.
    constexpr double limit = 9.0e18;
    return static_cast<qint64>(std::trunc(std::clamp(value, -limit, limit)));
}

} // namespace

QString TranscriptExporter::timeFormat(const QLocale &locale, QLocale::FormatType type)
{
    const QString format = locale.timeFormat(type);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // The quote toggles before the test, so the quote marks themselves are copied and any B
        // between quotes stays literal.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u'B') {
            result.append(c);
            continue;
        }
        // A run of B letters of any length collapses into one AP; "Bh:mm" becomes "APh:mm".
        while (i + 1 < format.size() && format.at(i + 1) == u'B')
            ++i;
        result.append(QStringLiteral("AP"));
    }
    return result;
}

// The medium style that Qt does not name.
QString TranscriptExporter::mediumDateFormat(const QLocale &locale)
{
    // Removes the weekday field with the spaces around it and a following Latin or full-width
    // comma. Replacing it with one space keeps the neighbouring fields apart, and trimmed() drops
    // that space when the weekday stood at either end: "dddd, MMMM d, yyyy" becomes "MMM d, yyyy".
    static const QRegularExpression weekday(QStringLiteral("\\s*dddd[,，]?\\s*"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(weekday, QStringLiteral(" "));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

TranscriptExporter::TranscriptExporter(const QLocale &locale, const QTimeZone &zone)
    : m_locale(locale), m_zone(zone), m_dateFormat(mediumDateFormat(m_locale))
{
}

QString TranscriptExporter::dateText(const QDateTime &date) const
{
    // Converted first, so the date and the time shown are the wall clock in the exporter's zone.
    const QDateTime local = date.toTimeZone(m_zone);
    return m_locale.toString(local.date(), m_dateFormat) + QLatin1Char(' ')
           + m_locale.toString(local.time(), timeFormat(m_locale, QLocale::ShortFormat));
}

qint64 TranscriptExporter::wholeMinutes(double seconds)
{
    // Truncated, not rounded: 179 seconds gives 2 minutes.
    return truncatedInteger(seconds / 60.0);
}

QString TranscriptExporter::timeStamp(double seconds)
{
    const qint64 whole = truncatedInteger(seconds);
    // The fraction is taken above the floor and truncated: 3725.25 seconds gives whole 3725 and ms
    // 250, printed as "01:02:05,250".
    const qint64 ms = std::isfinite(seconds) ? truncatedInteger((seconds - std::floor(seconds)) * 1000.0) : 0;
    // The C library's formatting: Qt's own printf is several times slower, and an SRT file has two
    // stamps a line.
    std::array<char, 96> stamp{};
    // Hours do not wrap at 24 and may run past two digits; the 96-byte buffer holds even the
    // widest 64-bit fields.
    const int length = std::snprintf(stamp.data(), stamp.size(), "%02lld:%02lld:%02lld,%03lld",
                                     static_cast<long long>(whole / 3600), static_cast<long long>(whole % 3600 / 60),
                                     static_cast<long long>(whole % 60), static_cast<long long>(ms));
    // snprintf returns the untruncated length, or a negative one on error; the clamp keeps the
    // copy inside the buffer.
    return QString::fromLatin1(stamp.data(), std::clamp(length, 0, static_cast<int>(stamp.size()) - 1));
}

QString TranscriptExporter::markdown(const SessionRecord &record) const
{
    QString text;
    text += QStringLiteral("# ") + record.title + QStringLiteral("\n\n");
    text += dateText(record.date) + QStringLiteral(" · ") + QString::number(wholeMinutes(record.duration))
            + QStringLiteral(" 分钟 · ") + record.sourceLabel + QStringLiteral("\n\n");
    // Lines are read in place: an export copies their texts once, into the text.
    for (qsizetype i = 0; i < record.segments.size(); ++i) {
        const SegmentList::LineView line = record.segments.view(i);
        // A line said in Chinese has only one text, so it gets no quote marker and no translation
        // paragraph.
        if (!line.spokenInChinese())
            text += QStringLiteral("> ");
        line.appendEnglish(text);
        text += QStringLiteral("\n\n");
        if (!line.spokenInChinese()) {
            // A line still waiting for its translation keeps its empty paragraph, so every foreign
            // line takes the same shape.
            if (line.chinese)
                text += *line.chinese;
            text += QStringLiteral("\n\n");
        }
    }
    return text;
}

QString TranscriptExporter::plainText(const SessionRecord &record) const
{
    QString text;
    bool first = true;
    for (qsizetype i = 0; i < record.segments.size(); ++i) {
        const SegmentList::LineView line = record.segments.view(i);
        // A blank line comes between lines, never before the first or after the last.
        if (!first)
            text += QStringLiteral("\n\n");
        first = false;
        line.appendEnglish(text);
        if (!line.spokenInChinese()) {
            text += QLatin1Char('\n');
            if (line.chinese)
                text += *line.chinese;
        }
    }
    return text;
}

QString TranscriptExporter::clipboardText(const SessionRecord &record) const
{
    return QStringLiteral("# ") + record.title + QStringLiteral("（") + dateText(record.date) + QStringLiteral(" · ")
           + record.sourceLabel + QStringLiteral("）\n\n") + plainText(record);
}

QString TranscriptExporter::clipboardText(const QList<SessionRecord> &records) const
{
    QStringList pieces;
    pieces.reserve(records.size());
    for (const SessionRecord &record : records)
        pieces.append(clipboardText(record));
    // The separator goes only between conversations; an empty list gives an empty text.
    return pieces.join(QString::fromUtf8(kClipboardSeparator));
}

QString TranscriptExporter::srt(const SessionRecord &record, bool bilingual) const
{
    QString text;
    const SegmentList &lines = record.segments;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SegmentList::LineView line = lines.view(i);
        const double start = line.time;
        double end;
        // A line with an end time lasts at least 0.5 s. The last line without one shows for 3 s.
        // Any other line lasts until the next line starts, but at least 1 s: a start of 10 with
        // the next line at 10.4 ends at 11.
        if (line.end)
            end = std::max(*line.end, start + 0.5);
        else if (i == lines.size() - 1)
            end = start + 3.0;
        else
            end = std::max(start + 1.0, lines.view(i + 1).time);

        text += QString::number(i + 1) + QLatin1Char('\n') + timeStamp(start) + QStringLiteral(" --> ") + timeStamp(end)
                + QLatin1Char('\n');
        // Bilingual cues put the English above; a Chinese-spoken line is skipped here because its
        // one text is written below.
        if (bilingual && !line.spokenInChinese()) {
            line.appendEnglish(text);
            text += QLatin1Char('\n');
        }
        // The Chinese translation, or the English where there is none.
        if (line.chinese)
            text += *line.chinese;
        else
            line.appendEnglish(text);
        text += QStringLiteral("\n\n");
    }
    return text;
}
