#pragma once

#include <QRect>

class QPainter;
class QWidget;

// The style's keyboard focus frame around `box` of `widget`, for a control that paints itself:
// drawn only while the widget has the focus, so that it looks as every other control of the
// window does when Tab reaches it.
namespace FocusFrame {

void paint(QPainter &painter, const QWidget *widget, const QRect &box);

} // namespace FocusFrame
