/*
 * Paints a strip one pixel high that stretches across its width, filled with the palette's
 * hairline colour.
 */
#include "UI/Widgets/Divider.h"

#include "UI/Theme/Palette.h"

#include <QPainter>

Divider::Divider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Palette::Role::hairline));
}
