/*
 * Works out window rectangles inside a screen's available area and applies them. place and
 * centredOver are pure geometry, while fit and centre find the screen and move the widget. Each
 * reserves titleBarRoom above the content for the frame the window manager adds.
 */
#include "UI/Widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

QRect place(QSize size, const QRect &available)
{
    const int width = std::min(size.width(), available.width());
    // The height is capped at the available height less the title bar's room: 900 tall in 800
    // available becomes 760.
    const int height = std::min(size.height(), std::max(0, available.height() - titleBarRoom));
    const int x = available.left() + (available.width() - width) / 2;
    // Centred in the space below the title bar's room, so a window 760 high in 800 with its top at
    // 0 sits at y 0.
    const int y = available.top() + (available.height() - titleBarRoom - height) / 2;
    return {x, y, width, height};
}

void fit(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect placed = place(window.size(), screen->availableGeometry());
    // Only a window that did not fit is resized, and never below its minimum size, even when that
    // leaves part of it off the screen.
    if (placed.size() != window.size())
        window.resize(placed.size().expandedTo(window.minimumSize()));
    // A top-level window's position is its frame's: the title bar goes above the content.
    window.move(placed.topLeft());
}

QRect centredOver(QSize size, const QRect &over, const QRect &available)
{
    const QPoint middle = over.center();
    const int right = available.left() + available.width() - size.width();
    const int bottom = available.top() + available.height() - size.height();
    // The inner min and outer max clamp it into the area, with the left edge winning. (width - 1)
    // / 2 matches QRect::center, which rounds the middle of an even width down.
    const int x = std::max(available.left(), std::min(middle.x() - (size.width() - 1) / 2, right));
    // The top clamp comes last, so a dialog taller than the space below the title bar's room keeps
    // its top there and runs off the bottom.
    const int y = std::max(available.top() + titleBarRoom, std::min(middle.y() - (size.height() - 1) / 2, bottom));
    return {QPoint(x, y), size};
}

void centre(QWidget &dialog, QPoint offset)
{
    const QWidget *window = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The content, not the frame: a frame the window manager has not drawn yet has no size.
    dialog.setGeometry(centredOver(dialog.size(), window->geometry().translated(offset), screen->availableGeometry()));
}

} // namespace WindowPlacement
