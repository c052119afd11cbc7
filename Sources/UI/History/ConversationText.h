#pragma once

#include "Model/SessionRecord.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

// The texts the conversation views show about a conversation: meta and summary
// lines, the copy report and the export file name. Free of widgets so tables
// test them.
namespace ConversationText {

// Whole minutes of a listened duration, at least 1 (0 s, 59 s and 119 s give 1,
// 150 s gives 2).
qint64 minutes(double duration);
// The card of the conversation list: "<date> · 12 分钟 · 86 句 · <source>".
QString rowMeta(const SessionRecord &record, const QLocale &locale = QLocale(),
                const QTimeZone &zone = QTimeZone::systemTimeZone());
// Under the detail's title: "<numeric date and time> · 86 句 · <source>".
QString detailSummary(const SessionRecord &record, const QLocale &locale = QLocale(),
                      const QTimeZone &zone = QTimeZone::systemTimeZone());
// A row of the history sheet: "<date> · 86 句 · 12 分钟".
QString sheetSummary(const SessionRecord &record, const QLocale &locale = QLocale(),
                     const QTimeZone &zone = QTimeZone::systemTimeZone());
// Under the title of the history sheet's detail: "<source> · <numeric date and
// time>".
QString recordSubtitle(const SessionRecord &record, const QLocale &locale = QLocale(),
                       const QTimeZone &zone = QTimeZone::systemTimeZone());

// The abbreviated date with the short time, and the numeric date with the short
// time.
QString abbreviatedDate(const QDateTime &date, const QLocale &locale, const QTimeZone &zone);
QString numericDate(const QDateTime &date, const QLocale &locale, const QTimeZone &zone);

// Length in user-perceived characters.
qsizetype characterCount(const QString &text);
// The first `count` user-perceived characters.
QString leadingCharacters(const QString &text, qsizetype count);

// The status text and the log line of a copy of `count` conversations.
QString copyStatus(qsizetype count);
QString copyLogLine(qsizetype count, qsizetype characters);

} // namespace ConversationText
