#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// The language pair that the main window's translation task prepares a session for. Invalidating
// it in place bumps `version`, which tells the task to start over with a fresh session.
struct TranslationConfig {
    QString source;
    QString target;
    int version = 0;

    // Same pair; the version only says how often it was invalidated.
    bool samePair(const TranslationConfig &other) const { return source == other.source && target == other.target; }
    void invalidate() { ++version; }

    bool operator==(const TranslationConfig &) const = default;
};

Q_DECLARE_METATYPE(TranslationConfig)
Q_DECLARE_METATYPE(std::optional<TranslationConfig>)
