#include "UI/Widgets/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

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
    if (m_maximumLines == 1 || metrics.horizontalAdvance(line) <= width)
        return {metrics.elidedText(line, Qt::ElideRight, width)};
    // Two lines that part at a " · " read better than a phrase cut in a word.
    if (m_maximumLines == 2) {
        const QString separator = QStringLiteral(" · ");
        for (qsizetype at = line.lastIndexOf(separator); at > 0; at = line.lastIndexOf(separator, at - 1)) {
            const QString first = line.left(at + 2).trimmed();
            const QString second = line.mid(at + separator.size()).trimmed();
            if (metrics.horizontalAdvance(first) <= width && metrics.horizontalAdvance(second) <= width)
                return {first, second};
        }
    }
    QTextLayout layout(line, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < m_maximumLines - 1) {
        QTextLine wrapped = layout.createLine();
        if (!wrapped.isValid())
            break;
        wrapped.setLineWidth(width);
        lines << line.mid(wrapped.textStart(), wrapped.textLength()).trimmed();
    }
    QTextLine last = layout.createLine();
    if (last.isValid())
        lines << metrics.elidedText(line.mid(last.textStart()).trimmed(), Qt::ElideRight, width);
    layout.endLayout();
    return lines;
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
    int y = (height() - lineHeight * int(lines.size())) / 2;
    for (const QString &line : lines) {
        painter.drawText(QRect(0, y, width(), lineHeight), Qt::AlignVCenter | Qt::AlignLeft, line);
        y += lineHeight;
    }
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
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
    setToolTip(shown == whole ? QString() : m_text);
}
