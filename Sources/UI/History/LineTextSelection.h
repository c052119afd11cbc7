#pragma once

#include "UI/History/LineRowPainter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Characters selected across the selectable texts of a painted list's rows: from where a drag
// began (the anchor) to where it is now (the caret), each a place between two characters of one
// text of one row. It knows rows only by number and their texts only when asked.
class LineTextSelection {
public:
    struct Caret {
        int row = -1;
        int text = 0;
        int offset = 0;
        auto operator<=>(const Caret &) const = default;
    };
    // A row's selectable texts, top to bottom.
    using Texts = std::function<QStringList(int row)>;

    bool isEmpty() const { return m_anchor.row < 0 || m_anchor == m_caret; }
    void clear() { m_anchor = m_caret = {}; }
    // A press: nothing selected yet, the anchor at `at`.
    void start(Caret at) { m_anchor = m_caret = at; }
    void extend(Caret to) { m_caret = to; }
    // The word, or the run of spaces or marks, that holds the character after `at` in `text`.
    void selectWord(Caret at, const QString &text);

    // What is selected of a row whose texts are `texts`.
    QList<LineRowPainter::Selected> in(int row, const QStringList &texts) const;
    // The selected characters: a row's texts apart by a line break, rows by an empty line.
    QString text(const Texts &texts) const;

private:
    Caret m_anchor;
    Caret m_caret;
};
