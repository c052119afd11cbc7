/*
 * Reads optional text as a qint64 or a finite double. Each function first matches the whole string
 * against a strict decimal pattern, so only plain digits with an optional sign reach Qt's
 * converter, and a conversion that fails yields nothing.
 */
#include "App/AutomationValues.h"

#include <QRegularExpression>

#include <cmath>

namespace AutomationValues {

std::optional<qint64> integer(const std::optional<QString> &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!text || !pattern.match(*text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The pattern allows any number of digits, so a value outside qint64's range such as
    // "99999999999999999999" gets past it; ok turns false and the result is empty.
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> number(const std::optional<QString> &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!text || !pattern.match(*text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    // An exponent such as "1e999" passes the pattern; a false ok or an infinite value turns it
    // away.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace AutomationValues
