/*
 * Paints a round hover button itself: a translucent white disc over the whole widget, with the
 * symbol's pixmap centred on it. The symbol also becomes the object name.
 */
#include "UI/Overlay/OverlayButton.h"

#include "UI/Theme/Icons.h"

#include <QPainter>

OverlayButton::OverlayButton(const QString &symbol, QWidget *parent) : QAbstractButton(parent), m_symbol(symbol)
{
    setObjectName(symbol);
    setFixedSize(24, 24);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void OverlayButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.14));
    painter.drawEllipse(QRectF(rect()));
    // The pixmap is requested at the device pixel ratio. If the pixmap comes back null, only the
    // disc is drawn; otherwise it is centred at (24 − 11) / 2 = 6.5.
    const QPixmap icon = Icons::pixmap(m_symbol, QColor::fromRgbF(1, 1, 1, 0.85), 11, devicePixelRatioF());
    if (!icon.isNull())
        painter.drawPixmap(QPointF((width() - 11) / 2.0, (height() - 11) / 2.0), icon);
}
