#pragma once

#include "UI/Theme/Palette.h"

#include <QWidget>

// A line of plain text in a palette colour, cut with "…" at its end when it does not fit; with
// more lines allowed it wraps first (at its " · " where the parts fit, else anywhere, as Chinese
// does) and cuts only the last line. Its accessible name is the whole text, and so is its tool tip
// while it is cut. With more lines it takes the height of the lines it shows in a layout.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QFont &font, Palette::Role role, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setRole(Palette::Role role);
    // At most `lines` lines (1 by default).
    void setMaximumLines(int lines);
    // The text as drawn at the current width, its lines joined by "\n".
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // With more lines allowed, as tall as its lines at that width.
    bool hasHeightForWidth() const override { return m_maximumLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList shownLines(int width) const;
    QStringList partedLines(const QString &line, int width) const;
    void updateToolTip();

    QString m_text;
    Palette::Role m_role;
    int m_maximumLines = 1;
};
