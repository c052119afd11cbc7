#pragma once

#include <QString>

#include <optional>

// Numbers in automation parameters, written as decimal text. Anything else, white space
// included, counts as missing.
namespace AutomationValues {

// An integer with an optional leading "+" or "-".
std::optional<qint64> integer(const std::optional<QString> &text);
// A finite decimal number such as "520", "-1.5" or "2e3".
std::optional<double> number(const std::optional<QString> &text);

} // namespace AutomationValues
