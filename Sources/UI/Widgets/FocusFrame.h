#pragma once

#include <QRect>

class QPainter;
class QWidget;

// The style's keyboard focus frame around `box` of `widget`, for a control that paints itself.
namespace FocusFrame {

// While the widget has the focus and the keyboard moved it in its window (Tab), as the style's own
// controls show it: a dialog's first control, which takes the focus when the dialog opens, or
// a control reached by a click shows none.
void paint(QPainter &painter, const QWidget *widget, const QRect &box);
// Whenever called: for a view that follows where its keyboard is itself.
void paintNow(QPainter &painter, const QWidget *widget, const QRect &box);

} // namespace FocusFrame
