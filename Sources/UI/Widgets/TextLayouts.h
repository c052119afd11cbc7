#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QTextLayout>

#include <memory>

// Plain texts wrapped to a width and kept, shaped, for the rows that are painted again: painted
// lists ask for the same few texts on every frame, and a kept layout draws without shaping its
// text again. Markup stays characters; a line break in the text starts a new line. The first line
// starts at y 0.
class TextLayouts {
public:
    struct Measured {
        qreal height = 0;
        qreal lastLineWidth = 0;
        qreal lastBaseline = 0;
    };

    // `slot` names the font among the caller's (a style number), so the key stays short.
    const QTextLayout &laidOut(int slot, const QFont &font, const QString &text, qreal width) const;
    void clear();
    // How many texts were laid out so far; painting what is kept adds none.
    qint64 layoutsMade() const { return m_made; }

    static Measured measured(const QTextLayout &layout);

private:
    struct Key {
        int slot = 0;
        qreal width = 0;
        QString text;
        bool operator==(const Key &other) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.slot, key.width, key.text); }
    };
    using Layouts = QHash<Key, std::shared_ptr<QTextLayout>>;
    // The layouts used since the last turn, and those of the turn before: a full set turns over,
    // so the texts in view stay laid out while the partial lines of the past drop away.
    mutable Layouts m_recent;
    mutable Layouts m_older;
    mutable qint64 m_made = 0;
};
