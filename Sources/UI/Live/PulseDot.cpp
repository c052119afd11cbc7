/*
 * A 6-pixel accent dot whose opacity follows LiveRows::pulseOpacity at the shared ticker's current
 * time.
 */
#include "UI/Live/PulseDot.h"

#include "UI/Live/LiveRows.h"
#include "UI/Theme/Palette.h"
#include "UI/Widgets/FrameTicker.h"

#include <QPainter>

PulseDot::PulseDot(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pulseDot"));
    setFixedSize(6, 6);
    FrameTicker::shared().subscribe(this, 12);
}

void PulseDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor colour = Palette::color(Palette::Role::accent);
    // Opacity comes from the ticker's absolute time, not from when this dot was made, so every
    // pulse dot fades in step.
    colour.setAlphaF(LiveRows::pulseOpacity(FrameTicker::shared().now()));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(rect()));
}
