#pragma once

#include "Model/GlossaryRule.h"

#include <QList>
#include <QObject>
#include <QString>

class Clock;

// The user's ordered glossary rules, kept in "glossary.json" in the data root and saved on every
// assignment. Main thread only.
class Glossary : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<GlossaryRule> rules READ rules WRITE setRules NOTIFY rulesChanged)

public:
    // Loads the file; a readable one is written back once. `clock` dates a file set aside.
    explicit Glossary(Clock &clock, QObject *parent = nullptr);
    explicit Glossary(QObject *parent = nullptr);

    const QList<GlossaryRule> &rules() const { return m_rules; }
    // Replaces the list and saves it, also when it did not change.
    void setRules(QList<GlossaryRule> rules);

    // The rules in order, each over the outcome of the ones before: every occurrence of a
    // non-empty `find` is replaced, case-sensitively and left to right.
    QString apply(const QString &text) const;
    static QString apply(const QList<GlossaryRule> &rules, const QString &text);

    QString url() const { return m_url; }

    // Writes the file again when its last save failed; true when nothing is left unsaved.
    bool retryUnsaved();
    bool hasUnsaved() const { return m_unsaved; }

signals:
    void rulesChanged();
    // The file could not be written; the list in memory keeps the change and stays unsaved.
    void saveFailed();

private:
    bool persist();

    QList<GlossaryRule> m_rules;
    QString m_url;
    bool m_unsaved = false;
};
