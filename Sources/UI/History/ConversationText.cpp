/*
 * Builds the short texts shown about a conversation from its record. Date, minutes, line count and
 * source are joined with " · " in the order each view needs. Dates come from `TranscriptExporter`
 * or from the locale's short formats in the given zone. Grapheme helpers count and cut text by
 * user-perceived characters, and the copy helpers phrase how many conversations were copied.
 */
#include "UI/History/ConversationText.h"

#include "Model/TranscriptExporter.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace ConversationText {

qint64 minutes(double duration)
{
    // Clamped so a conversation shorter than a minute never reads as 0 分钟.
    return std::max<qint64>(1, TranscriptExporter::wholeMinutes(duration));
}

QString abbreviatedDate(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    return TranscriptExporter(locale, zone).dateText(date);
}

QString numericDate(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    // Converted first so the date and time are those of the given zone, not of the stored
    // timestamp's own offset.
    const QDateTime local = date.toTimeZone(zone);
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(local.time(), QLocale::ShortFormat);
}

QString rowMeta(const SessionRecord &record, const QLocale &locale, const QTimeZone &zone)
{
    return abbreviatedDate(record.date, locale, zone) + QStringLiteral(" · ")
           + QString::number(minutes(record.duration)) + QStringLiteral(" 分钟 · ")
           + QString::number(record.segments.size()) + QStringLiteral(" 句 · ") + record.sourceLabel;
}

QString detailSummary(const SessionRecord &record, const QLocale &locale, const QTimeZone &zone)
{
    return numericDate(record.date, locale, zone) + QStringLiteral(" · ") + QString::number(record.segments.size())
           + QStringLiteral(" 句 · ") + record.sourceLabel;
}

QString sheetSummary(const SessionRecord &record, const QLocale &locale, const QTimeZone &zone)
{
    return abbreviatedDate(record.date, locale, zone) + QStringLiteral(" · ") + QString::number(record.segments.size())
           + QStringLiteral(" 句 · ") + QString::number(minutes(record.duration)) + QStringLiteral(" 分钟");
}

QString recordSubtitle(const SessionRecord &record, const QLocale &locale, const QTimeZone &zone)
{
    return record.sourceLabel + QStringLiteral(" · ") + numericDate(record.date, locale, zone);
}

qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each boundary after the start closes one grapheme: "ab" has boundaries at 1 and 2, so the
    // count is 2, and a letter with a combining accent counts once.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leadingCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        end = next;
    }
    // Ends at the count-th boundary, so a cut never splits a grapheme; a text with fewer
    // characters comes back whole.
    return text.left(end);
}

QString copyStatus(qsizetype count)
{
    return QStringLiteral("已复制 %1 段对话").arg(count);
}

QString copyLogLine(qsizetype count, qsizetype characters)
{
    return QStringLiteral("复制 %1 段对话到剪贴板 (%2 字符)").arg(count).arg(characters);
}

} // namespace ConversationText
