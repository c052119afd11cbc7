#pragma once

#include <QString>

// The language pair a translation session is made for. Invalidating it in place makes whoever
// is bound to it (the translation task binder) prepare a fresh session for the same pair.
class TranslationConfiguration {
public:
    TranslationConfiguration() = default;
    TranslationConfiguration(QString source, QString target);

    const QString &source() const { return m_source; }
    const QString &target() const { return m_target; }
    int version() const { return m_version; }

    void invalidate() { ++m_version; }

    // Equal when the pair and the number of invalidations are equal.
    friend bool operator==(const TranslationConfiguration &, const TranslationConfiguration &) = default;

private:
    QString m_source;
    QString m_target;
    int m_version = 0;
};
