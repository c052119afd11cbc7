/*
 * An overlay child that covers a QAbstractScrollArea and paints FocusFrame for it. An event filter
 * on the area keeps the overlay the area's size, repaints it when focus changes, and raises it
 * again above the viewport and the scroll bars.
 */
#include "UI/Widgets/ScrollFocusFrame.h"

#include "UI/Widgets/FocusFrame.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

ScrollFocusFrame::ScrollFocusFrame(QAbstractScrollArea *area) : QWidget(area), m_area(area)
{
    setObjectName(QStringLiteral("focusFrame"));
    // Mouse-transparent, so clicks reach the viewport beneath. With no system background, only the
    // frame is drawn.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // This sets the starting size; later resizes of the area come through the filter.
    setGeometry(area->rect());
    raise();
    area->installEventFilter(this);
}

bool ScrollFocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize: setGeometry(m_area->rect()); break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: update(); break;
    // The viewport and the scroll bars are raised as the area lays them out.
    case QEvent::LayoutRequest:
    case QEvent::ChildAdded: raise(); break;
    default: break;
    }
    // The filter never consumes an event: the area still gets every one.
    return QWidget::eventFilter(watched, event);
}

void ScrollFocusFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The area is passed, not this overlay, so the frame follows the area's focus.
    FocusFrame::paint(painter, m_area, rect());
}
