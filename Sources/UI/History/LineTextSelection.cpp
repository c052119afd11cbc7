/*
 * Turns an anchor and a caret, ordered by row, then text, then offset, into per-text ranges for
 * painting and into text for copying. The two may come in either order, and the caller supplies
 * each row's texts.
 */
#include "UI/History/LineTextSelection.h"

#include <QTextBoundaryFinder>

#include <algorithm>

void LineTextSelection::selectWord(Caret at, const QString &text)
{
    const int size = int(text.size());
    if (size == 0)
        return clear();
    // Clamped to the last character, so a caret at the end selects the final word. Example: in
    // "hello world", offset 7 is inside a word, so start is the previous boundary 6 and end is the
    // next 11, which gives "world". Offset 5 sits on a boundary and selects the space.
    const int offset = std::clamp(at.offset, 0, size - 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(offset);
    const int start = finder.isAtBoundary() ? offset : int(finder.toPreviousBoundary());
    finder.setPosition(offset);
    const int end = int(finder.toNextBoundary());
    // When the finder finds no boundary it reports -1, so start falls back to 0 and end to the
    // text's length.
    m_anchor = {at.row, at.text, std::max(0, start)};
    m_caret = {at.row, at.text, end < 0 ? size : end};
}

QList<LineRowPainter::Selected> LineTextSelection::in(int row, const QStringList &texts) const
{
    QList<LineRowPainter::Selected> ranges;
    const auto [from, to] = std::minmax(m_anchor, m_caret);
    if (isEmpty() || row < from.row || row > to.row)
        return ranges;
    // Middle rows are selected whole. The first row is selected from the anchor's text onward, and
    // the last row up to the caret's text.
    for (int i = 0; i < texts.size(); ++i) {
        if ((row == from.row && i < from.text) || (row == to.row && i > to.text))
            continue;
        const int start = row == from.row && i == from.text ? from.offset : 0;
        const int end = row == to.row && i == to.text ? to.offset : int(texts[i].size());
        ranges << LineRowPainter::Selected{i, start, end};
    }
    return ranges;
}

QString LineTextSelection::text(const Texts &texts) const
{
    if (isEmpty())
        return {};
    const auto [from, to] = std::minmax(m_anchor, m_caret);
    QStringList rows;
    for (int row = from.row; row <= to.row; ++row) {
        const QStringList shown = texts(row);
        QStringList parts;
        for (const LineRowPainter::Selected &range : in(row, shown))
            parts << shown[range.text].mid(range.from, range.to - range.from);
        // Lines apart by an empty line, as whole lines copy.
        if (!parts.isEmpty())
            rows << parts.join(QLatin1Char('\n'));
    }
    return rows.join(QStringLiteral("\n\n"));
}
