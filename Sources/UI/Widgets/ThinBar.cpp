/*
 * Draws a fixed 4-pixel-high bar. setValue clamps to 0…1 and repaints, and paintEvent draws the
 * track, then the filled part over it.
 */
#include "UI/Widgets/ThinBar.h"

#include "UI/Theme/Palette.h"
#include "UI/Widgets/Painters.h"

#include <QPainter>

#include <algorithm>

ThinBar::ThinBar(QWidget *parent, int width) : QWidget(parent), m_width(width)
{
    setFixedSize(width, 4);
}

void ThinBar::setValue(double value)
{
    m_value = std::clamp(value, 0.0, 1.0);
    update();
}

void ThinBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Painters::capsule(painter, rect(), Palette::color(Palette::Role::hairline));
    if (m_value > 0) {
        QRectF filled = rect();
        // At least as wide as it is tall, so a value of 0.01 on a width of 80 still shows a round
        // dot 4 wide.
        filled.setWidth(std::max(filled.height(), filled.width() * m_value));
        Painters::capsule(painter, filled, Palette::color(Palette::Role::accent));
    }
}
