#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The text form of identifiers: 36 characters, hyphenated, upper-case hexadecimal when written;
// either case when read.
class UuidText {
public:
    static QString format(const QUuid &id);
    // The first 8 characters, as log lines and raw recording names show them.
    static QString shortForm(const QUuid &id);
    // Only the plain 36-character form is accepted (no braces, no other length).
    static std::optional<QUuid> parse(const QString &text);
};
