#pragma once

#include "Model/SegmentList.h"
#include "UI/History/LineActions.h"
#include "UI/History/LineRowPainter.h"
#include "UI/History/LineTextSelection.h"
#include "UI/Widgets/RowColumn.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>
#include <utility>

class CollectedWords;
class QMenu;
class RevealedLines;

// A saved conversation's lines as a painted list (see LineRowPainter for the looks). Only the rows
// that come into view are measured and painted, so a conversation of any length opens at once and
// costs no widget per line; rows not measured yet stand in with a height guessed from their text,
// and the list keeps the row at its top in place while guesses give way to measures. A click acts
// on what it hits (replay, a word, read aloud, reveal); elsewhere it selects lines, a drag selects
// characters of the texts and a double-click a word, and Ctrl+C copies what is selected; the
// line's menu comes from the host. The keyboard moves a current row and, within it, a current
// control; a screen reader sees the rows in view and their controls (LineListAccessible).
class LineListView : public QAbstractScrollArea {
    Q_OBJECT

public:
    using Replay = LineActions::Replay;
    using Pronounce = LineActions::Pronounce;
    using LineMenu = std::function<QMenu *(const Segment &segment, QWidget *parent)>;

    explicit LineListView(LineRowPainter::Look look, QWidget *parent = nullptr);

    // The lines, and on the review tab the hint as the first row.
    void setLines(const SegmentList &segments, bool hint = false);
    // A replay symbol on every line, calling `replay`; none without one.
    void setReplay(Replay replay);
    // The review look's words and revealed lines (both the host's), the title new vocabulary
    // entries carry, and what reads a line aloud.
    void setReview(CollectedWords *words, RevealedLines *revealed, const QString &recordTitle, Pronounce pronounce);
    // The menu of a line's text; none for the review rows of English lines.
    void setLineMenu(LineMenu menu) { m_menu = std::move(menu); }

    const LineRowPainter &rowPainter() const { return m_painter; }
    int rowCount() const { return m_column.count(); }
    // The segment of a row; null for the hint.
    // Nothing for the hint row and past the end.
    std::optional<Segment> segmentAt(int row) const;
    // The row showing a segment, or -1.
    int rowOf(const QUuid &id) const;
    // A row's box and a target's rectangle in viewport coordinates (after scrolling it into view).
    QRect rowRect(int row);
    QRect targetRect(int row, LineRowPainter::Hit target);
    void scrollToRow(int row);
    // How many rows have been measured: those that came into view, not the whole conversation.
    qsizetype measuredRows() const { return m_column.measuredCount(); }
    // How far a line's revealed translation has faded in (0.18 s, ease-out, from the reveal).
    qreal translationOpacity(const QUuid &id) const;
    // What is selected: the characters a drag or a double-click chose (texts of a line apart by a
    // line break), else the selected lines.
    QString selectedText() const;
    bool isSelected(int row) const;

    // The current row (-1 before there is one) and the control of it that Return or Space
    // presses (none: the row itself, whose replay they press).
    int currentRow() const { return m_current; }
    std::optional<LineRowPainter::Hit> currentControl() const;
    void setCurrent(int row, int control = -1);
    // The first and the last row showing; first > last when none shows.
    std::pair<int, int> rowsInView() const;
    // A row's box and a control's in viewport coordinates, where they stand now (no scrolling).
    QRect rowBox(int row) const;
    QRect controlBox(int row, LineRowPainter::Hit control) const;
    // The controls of a row a person can press, in reading order.
    QList<LineRowPainter::Hit> controls(int row) const;
    // What a row reads as: its English, then its Chinese (on the review tab once revealed).
    QString rowText(int row) const;
    // What a control is called: its help, the word itself, the reveal's text or the translation.
    QString controlName(int row, LineRowPainter::Hit control) const;
    void press(int row, LineRowPainter::Hit control);

    // What a line copies: the Chinese-spoken text alone, else English, "\n" and Chinese.
    static QString copyText(const Segment &segment);

signals:
    // The rows in view, or what they show, may have changed.
    void rowsChanged();
    // The current row or control moved, or the focus came in.
    void currentChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Found {
        int row = -1;
        QRectF box; // viewport coordinates
        LineRowPainter::Hit hit;
    };
    using Caret = LineTextSelection::Caret;
    int hintRows() const { return m_hint ? 1 : 0; }
    qreal contentWidth() const;
    qreal contentLeft() const;
    void measure(int row);
    void forgetHeights();
    // Measures the rows in view (and a screen around them) and settles the scroll range.
    void layoutVisible();
    void updateRange();
    Found find(QPoint at) const;
    void act(const Found &found);
    // The caret nearest to a point of the viewport; `onCharacter` takes the character under it.
    std::optional<Caret> caretAt(QPoint at, bool onCharacter = false) const;
    // A row's selectable texts.
    QStringList texts(int row) const;
    void clearCharacters();
    void copySelection() const;
    // Moves the current row by the keyboard and keeps it in view.
    void moveCurrent(int row);
    void moveControl(int step);
    void ensureVisible(int row);
    void paintFocus(QPainter &painter);
    void refreshRow(const QUuid &id);
    // Repaints while some translation fades in; leaves the frame clock when none does.
    void fadeFrame();

    LineRowPainter m_painter;
    SegmentList m_segments;
    bool m_hint = false;
    LineActions m_actions;
    LineMenu m_menu;

    RowColumn m_column; // the rows' content heights, measured or guessed, and the anchor
    qreal m_width = -1;

    int m_selectFrom = -1;
    int m_selectTo = -1;
    Found m_pressed;
    QPoint m_pressPoint;
    LineTextSelection m_characters;
    bool m_selecting = false; // the left button is down where characters can be selected
    bool m_dragged = false;
    int m_current = -1;
    int m_control = -1;
    bool m_keyboardFocus = false; // the current row came from the keyboard, so it shows the focus
    // Line → the frame clock's time its translation was revealed, while it fades in.
    QHash<QUuid, double> m_fades;
};
