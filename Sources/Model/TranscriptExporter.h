#pragma once

#include "Model/SessionRecord.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// Markdown, plain text, clipboard text and SRT subtitles of saved conversations. Pure text
// builders; only the date text depends on the locale and time zone given (the user's by default).
class TranscriptExporter {
public:
    explicit TranscriptExporter(const QLocale &locale = QLocale(), const QTimeZone &zone = QTimeZone::systemTimeZone());

    QString markdown(const SessionRecord &record) const;
    QString plainText(const SessionRecord &record) const;
    // One conversation with a one-line header.
    QString clipboardText(const SessionRecord &record) const;
    // Several conversations in the order given.
    QString clipboardText(const QList<SessionRecord> &records) const;
    QString srt(const SessionRecord &record, bool bilingual) const;

    // A medium-length date with hours and minutes, for example "2026年3月1日 20:05".
    QString dateText(const QDateTime &date) const;
    // "HH:MM:SS,mmm" with the milliseconds truncated.
    static QString timeStamp(double seconds);
    static qint64 wholeMinutes(double seconds);
    // The locale's long date without the weekday and with abbreviated month names.
    static QString mediumDateFormat(const QLocale &locale);
    // The locale's time format that Qt can render: Qt 6.4 prints the day-period field "B" (for
    // example zh_TW's "Bh:mm") as a letter, so it becomes the morning/afternoon text "AP".
    static QString timeFormat(const QLocale &locale, QLocale::FormatType type);

    static constexpr auto kClipboardSeparator = "\n\n———\n\n";

private:
    QLocale m_locale;
    QTimeZone m_zone;
    QString m_dateFormat;
};
