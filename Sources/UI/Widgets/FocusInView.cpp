#include "UI/Widgets/FocusInView.h"

#include <QApplication>
#include <QScrollArea>
#include <QTimer>

namespace {

bool inScrollArea(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QScrollArea *>(w))
            return true;
    }
    return false;
}

} // namespace

void FocusInView::install()
{
    static const bool installed = [] {
        new FocusInView(qApp);
        return true;
    }();
    Q_UNUSED(installed);
}

FocusInView::FocusInView(QObject *parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [](QWidget *, QWidget *now) { follow(now); });
}

void FocusInView::follow(QWidget *now)
{
    if (!now || QGuiApplication::mouseButtons() != Qt::NoButton || !inScrollArea(now))
        return;
    // Once the code that moved the focus is done: the row it focused may have been made just now
    // and not laid out yet.
    QTimer::singleShot(0, now, [now] {
        if (now->hasFocus())
            reveal(now);
    });
}

void FocusInView::reveal(QWidget *focused)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!focused->hasFocus())
        return;
    // Innermost area first, so an outer one scrolls to where the inner one put it.
    for (QWidget *w = focused->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w))
            area->ensureWidgetVisible(focused);
    }
}
