#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Dates in saved files: ISO-8601 internet date-time in UTC with whole seconds and a trailing "Z",
// for example 2026-03-01T12:00:00Z. The fraction of a second is dropped when writing.
class IsoDate {
public:
    static QString format(const QDateTime &date);
    // Accepts the written form and a numeric offset in place of "Z" (+08:00); nothing else.
    static std::optional<QDateTime> parse(const QString &text);
};
