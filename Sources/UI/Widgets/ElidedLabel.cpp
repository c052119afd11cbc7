/*
 * shownLines works out what to draw from m_text and a width each time it is asked. It gives one
 * elided line, or lines parted at " · " by partedLines, or lines wrapped by QTextLayout with only
 * the last one elided. paintEvent, heightForWidth, shownText and the tool tip all go through it,
 * so the setters only store state and ask for relayout, repaint and a fresh tool tip. Newlines in
 * the text are read as spaces.
 */
#include "UI/Widgets/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

ElidedLabel::ElidedLabel(const QFont &font, Palette::Role role, QWidget *parent) : QWidget(parent), m_role(role)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    updateToolTip();
    update();
}

void ElidedLabel::setRole(Palette::Role role)
{
    m_role = role;
    update();
}

void ElidedLabel::setMaximumLines(int lines)
{
    // Zero or a negative count means one line.
    m_maximumLines = std::max(1, lines);
    // More lines: as tall as the width makes it (a fixed height would hold it to one line).
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(m_maximumLines > 1);
    policy.setVerticalPolicy(m_maximumLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
    updateToolTip();
    update();
}

QStringList ElidedLabel::shownLines(int width) const
{
    QString line = m_text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetrics metrics = fontMetrics();
    // One line allowed, or the text fits: a single line, which elidedText returns whole when it
    // fits.
    if (m_maximumLines == 1 || metrics.horizontalAdvance(line) <= width)
        return {metrics.elidedText(line, Qt::ElideRight, width)};
    // Lines that part at a " · " read better than a phrase cut in a word ("听电" and "脑").
    if (QStringList parted = partedLines(line, width); !parted.isEmpty())
        return parted;
    QTextLayout layout(line, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // Fills all but the last allowed line; the last one takes the whole rest of the text so it can
    // be elided.
    while (lines.size() < m_maximumLines - 1) {
        QTextLine wrapped = layout.createLine();
        if (!wrapped.isValid())
            break;
        wrapped.setLineWidth(width);
        lines << line.mid(wrapped.textStart(), wrapped.textLength()).trimmed();
    }
    QTextLine last = layout.createLine();
    // When the text ends within the earlier lines, no last line is added.
    if (last.isValid())
        lines << metrics.elidedText(line.mid(last.textStart()).trimmed(), Qt::ElideRight, width);
    layout.endLayout();
    return lines;
}

QStringList ElidedLabel::partedLines(const QString &line, int width) const
{
    // As many parts on a line as fit, each line but the last ending in its " ·".
    const QString separator = QStringLiteral(" · ");
    const QStringList parts = line.split(separator);
    // No separator: the empty result sends shownLines on to wrap anywhere.
    if (parts.size() < 2)
        return {};
    const QFontMetrics metrics = fontMetrics();
    QStringList lines{parts.first().trimmed()};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        const QString joined = lines.last() + separator + part;
        // With parts A, B and C, where "A · B" fits and "A · B · C" does not, the lines are "A · B
        // ·" and "C".
        if (metrics.horizontalAdvance(joined) <= width) {
            lines.last() = joined;
            continue;
        }
        lines.last() += QStringLiteral(" ·");
        lines << part;
    }
    const bool fits =
        std::ranges::all_of(lines, [&](const QString &shown) { return metrics.horizontalAdvance(shown) <= width; });
    // Empty when one part alone is too wide or more lines are needed than allowed, so the caller
    // wraps anywhere instead.
    return fits && lines.size() <= m_maximumLines ? lines : QStringList{};
}

QString ElidedLabel::shownText() const
{
    return shownLines(width()).join(QLatin1Char('\n'));
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text) + 1, fontMetrics().height()};
}

int ElidedLabel::heightForWidth(int width) const
{
    // At least one line high, even for an empty text.
    return fontMetrics().height() * int(std::max<qsizetype>(1, shownLines(width).size()));
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Palette::color(m_role));
    const QStringList lines = shownLines(width());
    const int lineHeight = fontMetrics().height();
    // Centres the block of lines vertically.
    int y = (height() - lineHeight * int(lines.size())) / 2;
    for (const QString &line : lines) {
        painter.drawText(QRect(0, y, width(), lineHeight), Qt::AlignVCenter | Qt::AlignLeft, line);
        y += lineHeight;
    }
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width decides what is cut, so the tool tip is worked out again.
    updateToolTip();
}

void ElidedLabel::updateToolTip()
{
    QString whole = m_text;
    whole.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString shown = shownText();
    shown.remove(QLatin1Char('\n'));
    whole.remove(QLatin1Char(' '));
    shown.remove(QLatin1Char(' '));
    // Compares without spaces and newlines, because wrapping trims spaces and joins lines; only
    // characters lost to "…" bring the tool tip.
    setToolTip(shown == whole ? QString() : m_text);
}
