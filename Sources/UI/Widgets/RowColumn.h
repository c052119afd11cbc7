#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

class QScrollBar;

// The heights and places of a long list's rows, for a list that lays out only the rows near its
// view: each row's height, measured or guessed until it comes near; the rows' tops, summed only as
// far as asked; and the anchor, the row at the view's top and how far into it the view starts,
// which keeps that row in place while guesses give way to measures and the list changes.
class RowColumn {
public:
    // Above the first row, between two rows and under the last.
    struct Margins {
        int top = 0;
        int gap = 0;
        int bottom = 0;
    };

    explicit RowColumn(Margins margins) : m_margins(margins) {}

    const Margins &margins() const { return m_margins; }
    // `count` rows, each as high as `guess` says for it, none measured.
    void reset(int count, const std::function<int(int row)> &guess);
    int count() const { return int(m_heights.size()); }
    bool isEmpty() const { return m_heights.empty(); }
    int height(int row) const { return m_heights[size_t(row)]; }
    bool isMeasured(int row) const { return m_measured[size_t(row)]; }
    qsizetype measuredCount() const { return m_measuredCount; }
    void setMeasured(int row, int height);
    // The row's height is a guess again, until it is measured anew.
    void forget(int row);

    qint64 top(int row) const;
    qint64 total() const;
    // The row at `y` (the one above a gap); the first above it, the last under it.
    int rowAt(qint64 y) const;
    // The first and the last row showing in a view `height` high from `value`; first > last
    // when none shows.
    std::pair<int, int> rowsIn(qint64 value, qint64 height) const;

    int anchorRow() const { return m_anchorRow; }
    void setAnchor(int row, qint64 offset);
    // The anchor where a view starting at `value` has it.
    void anchorAt(qint64 value);
    // Where the view starts by the anchor.
    qint64 anchoredValue() const;
    qint64 anchorOffset() const { return m_anchorOffset; }
    // The bar's range for a view `height` high and its value at the anchor, where the bar can go
    // (the anchor then follows it). While this sets the bar, `isApplying` is true: the list's
    // scroll handler leaves the anchor alone.
    void applyTo(QScrollBar &bar, int height);
    bool isApplying() const { return m_applying; }
    // Moves the anchor so that `row` shows whole in a view `height` high, `room` clear of the
    // view's edges (the first row brings the margin above it). `relayout` lays the list out at
    // the new anchor (measures on the way move the rows); it runs after every move.
    void reveal(int row, int room, const QScrollBar &bar, int height, const std::function<void()> &relayout);

private:
    Margins m_margins;
    std::vector<int> m_heights;
    std::vector<bool> m_measured;
    qsizetype m_measuredCount = 0;
    // The running sums of heights and gaps, valid up to m_topsValid.
    mutable std::vector<qint64> m_tops;
    mutable qsizetype m_topsValid = 0;
    int m_anchorRow = 0;
    qint64 m_anchorOffset = 0;
    bool m_applying = false;
};
