/*
 * Lays out the text once per setText in a single-line QTextLayout, where each run of digits gets
 * the digits font through a format range and the rest keeps the widget font. sizeHint and
 * paintEvent only read that layout's first line. The fixed size policy makes the widget take
 * exactly its hint.
 */
#include "UI/Widgets/DigitsLabel.h"

#include <QPainter>

#include <cmath>

DigitsLabel::DigitsLabel(const QFont &font, const QFont &digits, Palette::Role role, QWidget *parent)
    : QWidget(parent), m_digits(digits), m_role(role)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_layout.setTextOption(option);
    // Lays out the empty text at once, so sizeHint has a line to measure before any real text
    // arrives.
    setText(QString());
}

void DigitsLabel::setText(const QString &text)
{
    // Nothing to redo for the same text once a line exists. The line-count test lets the
    // constructor's empty text still be laid out, even though it equals the layout's initial text.
    if (text == m_layout.text() && m_layout.lineCount() > 0)
        return;
    // Each run of digits in the monospaced font.
    QTextCharFormat digits;
    digits.setFont(m_digits);
    QList<QTextLayout::FormatRange> runs;
    for (int at = 0; at < text.size();) {
        int end = at;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        if (end > at)
            runs << QTextLayout::FormatRange{at, end - at, digits};
        // Moves past the run, or one character ahead when that character is not a digit; "12:05"
        // gives ranges {0, 2} and {3, 2}.
        at = std::max(end, at + 1);
    }
    m_layout.clearLayout();
    m_layout.setText(text);
    m_layout.setFont(font());
    m_layout.setFormats(runs);
    m_layout.beginLayout();
    QTextLine line = m_layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    m_layout.endLayout();
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize DigitsLabel::sizeHint() const
{
    const QTextLine line = m_layout.lineAt(0);
    // At least the label font's height, so an empty text keeps the label's height.
    const qreal height = std::max(line.isValid() ? line.height() : 0.0, qreal(QFontMetricsF(font()).height()));
    return {int(std::ceil(line.isValid() ? line.naturalTextWidth() : 0.0)) + 1, int(std::ceil(height))};
}

void DigitsLabel::paintEvent(QPaintEvent *)
{
    const QTextLine line = m_layout.lineAt(0);
    if (!line.isValid())
        return;
    QPainter painter(this);
    painter.setPen(Palette::color(m_role));
    // Centres the line vertically in the widget.
    m_layout.draw(&painter, QPointF(0, (height() - line.height()) / 2));
}
