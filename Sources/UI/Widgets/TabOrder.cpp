#include "UI/Widgets/TabOrder.h"

#include <QWidget>

namespace TabOrder {

void arrange(const QList<QWidget *> &sections)
{
    QList<QWidget *> shown = sections;
    shown.removeAll(nullptr);
    if (shown.isEmpty())
        return;
    QWidget *window = shown.first()->window();
    // One round of the window's chain, each Tab stop to its section. A stop with a focus proxy is
    // passed over: Tab lands on the proxy, which is a stop of its own.
    QList<QList<QWidget *>> stops(shown.size());
    QWidget *widget = window;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy()) {
            for (qsizetype i = 0; i < shown.size(); ++i) {
                if (shown[i] == widget || shown[i]->isAncestorOf(widget)) {
                    stops[i] << widget;
                    break;
                }
            }
        }
        widget = widget->nextInFocusChain();
    } while (widget && widget != window);
    QWidget *previous = nullptr;
    for (const QList<QWidget *> &section : std::as_const(stops)) {
        for (QWidget *stop : section) {
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

} // namespace TabOrder
