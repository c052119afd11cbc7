#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QTextLayout>

#include <memory>

// Plain texts wrapped to a width and kept for the rows that are painted again: painted lists ask
// for the same few texts on every frame. Markup stays characters; a line break in the text starts
// a new line. The first line starts at y 0.
class TextLayouts {
public:
    struct Measured {
        qreal height = 0;
        qreal lastLineWidth = 0;
        qreal lastBaseline = 0;
    };

    // `slot` names the font among the caller's (a style number), so the key stays short.
    const QTextLayout &laidOut(int slot, const QFont &font, const QString &text, qreal width) const;
    void clear() { m_layouts.clear(); }

    static Measured measured(const QTextLayout &layout);

private:
    mutable QHash<QString, std::shared_ptr<QTextLayout>> m_layouts;
};
