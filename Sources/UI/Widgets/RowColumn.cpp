/*
 * Holds each row's height (guessed, then measured), the rows' tops summed lazily, and a scroll
 * anchor, and converts between them and a QScrollBar. reset loads the guesses. setMeasured
 * replaces a height and drops the sums past that row. top extends the sums only as far as it is
 * asked. rowAt, rowsIn and anchorAt turn scroll positions into rows; applyTo and reveal move the
 * bar and the anchor together. Row arguments are not range-checked.
 */
#include "UI/Widgets/RowColumn.h"

#include <QScrollBar>

#include <algorithm>
#include <limits>

void RowColumn::reset(int count, const std::function<int(int row)> &guess)
{
    // A negative count gives an empty list, and the loop then runs no times.
    m_heights.resize(size_t(std::max(0, count)));
    for (int row = 0; row < count; ++row)
        m_heights[size_t(row)] = guess(row);
    m_measured.assign(m_heights.size(), false);
    m_measuredCount = 0;
    m_topsValid = 0;
    // The anchor row survives a reset, clamped into the new range (0 when the list is empty); the
    // offset is kept.
    m_anchorRow = std::clamp(m_anchorRow, 0, std::max(0, count - 1));
}

void RowColumn::setMeasured(int row, int height)
{
    // Only the first measure counts, so m_measuredCount always equals the number of true flags.
    if (!m_measured[size_t(row)]) {
        m_measured[size_t(row)] = true;
        ++m_measuredCount;
    }
    if (height != m_heights[size_t(row)]) {
        m_heights[size_t(row)] = height;
        // A row's height shapes the tops from the next row on. Changing row 5 while 20 tops are
        // valid leaves 6 valid, indices 0 to 5.
        m_topsValid = std::min<qsizetype>(m_topsValid, row + 1);
    }
}

void RowColumn::forget(int row)
{
    // The height stays as it was and the tops are untouched; only the flag and the count change.
    if (m_measured[size_t(row)]) {
        m_measured[size_t(row)] = false;
        --m_measuredCount;
    }
}

qint64 RowColumn::top(int row) const
{
    // There is one more slot than there are rows, m_tops[count] being the end of the last gap. A
    // changed row count rebuilds the sums from zero.
    if (m_tops.size() != m_heights.size() + 1) {
        m_tops.assign(m_heights.size() + 1, 0);
        m_topsValid = 0;
    }
    if (m_topsValid <= row) {
        // Only as far as asked: a measure near the start would otherwise sum the whole list again.
        qsizetype from = std::max<qsizetype>(m_topsValid, 1);
        for (; from <= row; ++from)
            m_tops[size_t(from)] = m_tops[size_t(from - 1)] + m_heights[size_t(from - 1)] + m_margins.gap;
        m_topsValid = row + 1;
    }
    return m_margins.top + m_tops[size_t(row)];
}

qint64 RowColumn::total() const
{
    if (m_heights.empty())
        return 0;
    // top(count) includes one gap after the last row, taken off before the bottom margin. With the
    // example above and a bottom margin of 12, total is 12 + 86 − 8 + 12 = 102.
    return top(count()) - m_margins.gap + m_margins.bottom;
}

int RowColumn::rowAt(qint64 y) const
{
    if (m_heights.empty())
        return -1;
    top(count()); // the sums, complete
    // upper_bound finds the first row starting after y; the row before it holds y. A y inside a
    // gap belongs to the row above it, and a y in the top margin clamps to row 0.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.begin() + count(), y - m_margins.top);
    return std::clamp(int(after - m_tops.begin()) - 1, 0, count() - 1);
}

std::pair<int, int> RowColumn::rowsIn(qint64 value, qint64 height) const
{
    if (m_heights.empty())
        return {0, -1};
    const int first = rowAt(value);
    int last = first;
    // Walks down from the first row for as long as the next row starts before the view's bottom
    // edge.
    while (last + 1 < count() && top(last + 1) < value + height)
        ++last;
    // The margin under the last row is no row.
    if (top(last) >= value + height)
        return {0, -1};
    return {first, last};
}

void RowColumn::setAnchor(int row, qint64 offset)
{
    m_anchorRow = row;
    m_anchorOffset = offset;
}

void RowColumn::anchorAt(qint64 value)
{
    if (m_heights.empty())
        return;
    m_anchorRow = rowAt(value);
    // A value in the top margin gives row 0 and a negative offset: value 0 with a margin of 12
    // gives −12.
    m_anchorOffset = value - top(m_anchorRow);
}

qint64 RowColumn::anchoredValue() const
{
    // The value moves with the anchor row's top, so when rows above it are measured, the view
    // follows the row.
    return m_heights.empty() ? 0 : top(m_anchorRow) + m_anchorOffset;
}

void RowColumn::applyTo(QScrollBar &bar, int height)
{
    const qint64 value = anchoredValue();
    const qint64 maximum = std::max<qint64>(0, total() - height);
    // setRange and setValue can emit valueChanged while still inside these calls; the flag lets
    // the list's handler tell these changes from the user's.
    m_applying = true;
    // QScrollBar works in int, so the range is capped at the int maximum.
    bar.setRange(0, int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
    bar.setPageStep(height);
    bar.setValue(int(std::clamp<qint64>(value, 0, maximum)));
    m_applying = false;
    // When the anchor asks for a place the bar cannot reach, the anchor is moved to where the bar
    // landed, so the next apply agrees with the bar.
    if (value > maximum || value < 0)
        anchorAt(bar.value());
}

void RowColumn::reveal(int row, int room, const QScrollBar &bar, int height, const std::function<void()> &relayout)
{
    if (top(row) - room < bar.value()) {
        // A row above the view is anchored `room` below the view's top. Row 0 is anchored at
        // −margins.top instead, so the value becomes exactly 0 and the top margin shows.
        setAnchor(row, row == 0 ? -m_margins.top : -room);
        relayout();
        return;
    }
    // Rows measured on the way change the tops: settle in a few passes.
    for (int pass = 0; pass < 4 && top(row) + this->height(row) + room > bar.value() + height; ++pass) {
        // Puts the row's bottom plus `room` at the view's bottom. Relayout measures rows and may
        // move top(row), so the test is repeated, at most four times.
        anchorAt(std::max<qint64>(0, top(row) + this->height(row) + room - height));
        relayout();
    }
}
