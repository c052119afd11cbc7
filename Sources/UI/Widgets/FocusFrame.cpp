/*
 * Asks the widget's own style to draw its focus-rectangle primitive around a given box, with the
 * flags of a keyboard-focused control. paint does so only when the style's own controls would.
 */
#include "UI/Widgets/FocusFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace FocusFrame {

void paint(QPainter &painter, const QWidget *widget, const QRect &box)
{
    if (widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange))
        paintNow(painter, widget, box);
}

void paintNow(QPainter &painter, const QWidget *widget, const QRect &box)
{
    QStyleOptionFocusRect option;
    option.initFrom(widget);
    // Setting the flags here draws the frame even when the widget lacks focus, as paintNow needs.
    option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    option.rect = box;
    option.backgroundColor = widget->palette().color(QPalette::Window);
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, widget);
}

} // namespace FocusFrame
