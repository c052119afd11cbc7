/*
 * Paints a ring and a turning arc, redrawn by the shared FrameTicker it subscribes to at 24 frames
 * a second. Each paint reads the ticker's clock, so the arc's angle follows time, not the number
 * of frames drawn.
 */
#include "UI/Widgets/Spinner.h"

#include "UI/Theme/Palette.h"
#include "UI/Widgets/FrameTicker.h"

#include <QPainter>

#include <cmath>

Spinner::Spinner(QWidget *parent, int diameter) : QWidget(parent), m_diameter(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("准备中"));
    FrameTicker::shared().subscribe(this, 24);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One eighth of the diameter, at least 1.5: a diameter of 16 gives 2.
    const qreal pen = std::max(1.5, m_diameter / 8.0);
    const QRectF ring = QRectF(0, 0, m_diameter, m_diameter)
                            .adjusted(pen, pen, -pen, -pen)
                            .translated((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0);
    QColor track = Palette::color(Palette::Role::accent);
    track.setAlphaF(0.25);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    // One turn a second, on the shared clock.
    const double turn = std::fmod(FrameTicker::shared().now(), 1.0);
    painter.setPen(QPen(Palette::color(Palette::Role::accent), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are sixteenths of a degree, counter-clockwise, so negating makes the arc turn
    // clockwise. The arc spans 100 degrees.
    painter.drawArc(ring, int(-turn * 360 * 16), 100 * 16);
}
