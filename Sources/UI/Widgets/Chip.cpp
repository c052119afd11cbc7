/*
 * Paints a fixed-size tag: its text centred on a soft-accent capsule, sized from the text in a
 * small rounded font. The accessible name is kept equal to the text.
 */
#include "UI/Widgets/Chip.h"

#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/Painters.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont chipFont()
{
    return Typography::font(10, Typography::Design::rounded, QFont::Medium);
}

} // namespace

Chip::Chip(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void Chip::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const
{
    const QFontMetrics metrics(chipFont());
    // The 12 adds 6 on each side and the 4 adds 2 above and below, so a 30-pixel word gives a tag
    // 42 pixels wide.
    return {metrics.horizontalAdvance(m_text) + 12, metrics.height() + 4};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Painters::capsule(painter, rect(), Palette::color(Palette::Role::accentSoft));
    painter.setFont(chipFont());
    painter.setPen(Palette::color(Palette::Role::accent));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
