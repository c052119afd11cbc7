#include "UI/Widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

QRect place(QSize size, const QRect &available)
{
    const int width = std::min(size.width(), available.width());
    const int height = std::min(size.height(), std::max(0, available.height() - titleBarRoom));
    const int x = available.left() + (available.width() - width) / 2;
    const int y = available.top() + (available.height() - titleBarRoom - height) / 2;
    return {x, y, width, height};
}

void fit(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect placed = place(window.size(), screen->availableGeometry());
    if (placed.size() != window.size())
        window.resize(placed.size().expandedTo(window.minimumSize()));
    // A top-level window's position is its frame's: the title bar goes above the content.
    window.move(placed.topLeft());
}

} // namespace WindowPlacement
