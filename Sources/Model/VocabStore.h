#pragma once

#include "Model/VocabItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class Clock;

// The vocabulary book, newest entry first, kept in "vocab.json" in the data root. Only `toggle`
// and `remove` save. Main thread only.
class VocabStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<VocabItem> items READ items WRITE setItems NOTIFY itemsChanged)

public:
    // Loads the file; nothing is written here. `clock` dates new entries.
    explicit VocabStore(Clock &clock, QObject *parent = nullptr);
    explicit VocabStore(QObject *parent = nullptr);

    const QList<VocabItem> &items() const { return m_items; }
    // Replaces the list without saving.
    void setItems(QList<VocabItem> items);

    // Whether an entry has the same key as `word`.
    bool contains(const QString &word) const;
    // Removes the entry with the same key as `word`, or adds a new one at the front; saves. A word
    // without a key (empty, or punctuation only) changes nothing.
    void toggle(const QString &word, const QString &sentenceEN, const std::optional<QString> &sentenceZH,
                const QString &recordTitle);
    // Removes every entry with this identifier and saves.
    void remove(const QUuid &id);

    // `word` without the punctuation at its start and end (white space and symbols stay).
    static QString trimmedWord(const QString &word);
    // Two words are one entry when their keys are equal: trimmed, then lower-cased.
    static QString key(const QString &word);

    QString url() const { return m_url; }

    // Writes the file again when its last save failed; true when nothing is left unsaved.
    bool retryUnsaved();
    bool hasUnsaved() const { return m_unsaved; }

signals:
    void itemsChanged();
    // The file could not be written; the book in memory keeps the change and stays unsaved.
    void saveFailed();

private:
    bool persist();

    Clock &m_clock;
    QList<VocabItem> m_items;
    QString m_url;
    bool m_unsaved = false;
};
