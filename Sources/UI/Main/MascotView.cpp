#include "UI/Main/MascotView.h"

#include "UI/Main/MascotPose.h"
#include "UI/Theme/Palette.h"
#include "UI/Widgets/FrameTicker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

MascotView::MascotView(SessionState state, float levelDB, bool standby, int size, QWidget *parent)
    : QWidget(parent), m_state(state), m_levelDB(levelDB), m_standby(standby), m_size(size)
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("帖帖"));
    updateTicker();
}

void MascotView::setInputs(SessionState state, float levelDB, bool standby)
{
    if (state == m_state && levelDB == m_levelDB && standby == m_standby)
        return;
    m_state = state;
    m_levelDB = levelDB;
    m_standby = standby;
    updateTicker();
    // While it moves, its next frame shows the change: a level that changes about 15 times a
    // second adds no paints of its own to the clock's.
    if (!FrameTicker::shared().isSubscribed(this))
        update();
}

void MascotView::setBackdrop(Palette::Role role)
{
    m_backdrop = role;
    setAttribute(Qt::WA_OpaquePaintEvent);
    update();
}

int MascotView::framesPerSecond() const
{
    return m_size <= smallSize ? 12 : 24;
}

void MascotView::updateTicker()
{
    const bool animating = m_state == SessionState::listening && !m_standby;
    if (animating)
        FrameTicker::shared().subscribe(this, framesPerSecond());
    else if (FrameTicker::shared().isSubscribed(this))
        FrameTicker::shared().unsubscribe(this);
}

void MascotView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void MascotView::paintEvent(QPaintEvent *)
{
    const MascotPose pose = MascotPose::at(m_state, m_levelDB, m_standby, FrameTicker::shared().now());
    const QColor body = Palette::color(Palette::Role::mascotBody);
    QColor detail = Palette::color(Palette::Role::mascotDetail);
    const QColor features = Palette::color(Palette::Role::mascotFeatures);

    QPainter p(this);
    if (m_backdrop)
        p.fillRect(rect(), Palette::color(*m_backdrop));
    p.setRenderHint(QPainter::Antialiasing);
    const double u = m_size / 64.0;
    // Centre the square in the widget, then the figure's transform: breathing and a 5° lean
    // about the point (32, 34), two units below the centre.
    p.translate((width() - m_size) / 2.0, (height() - m_size) / 2.0);
    p.translate(m_size / 2.0, m_size / 2.0 + 2 * u);
    p.scale(pose.scale, pose.scale);
    p.rotate(-5);
    p.translate(-32 * u, -34 * u);
    p.scale(u, u);
    p.setPen(Qt::NoPen);

    // Ears, partly hidden behind the body.
    for (double x : {20.0, 44.0}) {
        p.setBrush(body);
        p.drawEllipse(QPointF(x, pose.earY), 6, 6);
        QColor inner = detail;
        inner.setAlphaF(0.9);
        p.setBrush(inner);
        p.drawEllipse(QPointF(x, pose.earY), 2.5, 2.5);
    }
    // Body with continuous-looking corners.
    p.setBrush(body);
    p.drawRoundedRect(QRectF(10, 12, 44, 44), 12, 12);
    // The folded lower-right corner.
    p.setBrush(detail);
    p.drawPolygon(QPolygonF({QPointF(54, 44), QPointF(54, 56), QPointF(42, 56)}));

    // Eyes.
    if (pose.eyesClosed) {
        QPen stroke(features, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        stroke.setMiterLimit(10);
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(21, 32), QPointF(27, 32));
        p.drawLine(QPointF(37, 32), QPointF(43, 32));
    } else {
        p.setBrush(features);
        p.drawEllipse(QPointF(24, 32), 2.5, 2.5);
        p.drawEllipse(QPointF(40, 32), 2.5, 2.5);
    }

    // Mouth: a smile through the point below its centre (Qt's angles turn the other way).
    QColor mouth = features;
    mouth.setAlphaF(0.85);
    p.setPen(QPen(mouth, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const double r = 2.6;
    QPainterPath smile;
    smile.arcMoveTo(QRectF(32 - r, 37.5 - r, 2 * r, 2 * r), -30);
    smile.arcTo(QRectF(32 - r, 37.5 - r, 2 * r, 2 * r), -30, -120);
    p.drawPath(smile);

    // Sound arcs, opening away from the figure.
    const QColor accent = Palette::color(Palette::Role::accent);
    for (int i = 0; i < pose.arcCount; ++i) {
        QColor arc = accent;
        arc.setAlphaF(pose.arcOpacity[i]);
        p.setPen(QPen(arc, 2.2, Qt::SolidLine, Qt::RoundCap));
        const double radius = pose.arcRadius[i];
        const QRectF box(56 - radius, 12 - radius, 2 * radius, 2 * radius);
        QPainterPath path;
        path.arcMoveTo(box, 60);
        path.arcTo(box, 60, -90);
        p.drawPath(path);
    }
}
