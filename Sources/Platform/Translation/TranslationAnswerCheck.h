#pragma once

#include <QString>

#include <optional>

// Whether a server's answer can be a Chinese translation of the line it was asked for. A server
// that is misconfigured or overloaded answers 200 with a web page, nothing, a chat reply many
// times longer than the line, or a refusal; none of those may be stored as the line's Chinese.
class TranslationAnswerCheck {
public:
    // An answer longer than this many times the line (and than `minimumLimit`) is not a translation.
    static constexpr int lengthFactor = 4;
    static constexpr int minimumLimit = 80;

    // Why the answer is not a translation (for the log and the alert), or nothing when it may be.
    static std::optional<QString> problem(const QString &source, const QString &answer);
};
