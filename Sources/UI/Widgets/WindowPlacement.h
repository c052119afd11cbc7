#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where a window first shows: whole inside the screen's available area (without panels and
// docks), centred in it. A window manager that places new windows under the pointer, or in the
// middle of a screen smaller than the window, would otherwise leave its bottom off the screen.
namespace WindowPlacement {

// Room kept above a window for the title bar that the window manager adds.
constexpr int titleBarRoom = 40;

// The frame's place for a window of `size` (the title bar's room included above it) inside
// `available`; the size shrinks to what fits.
QRect place(QSize size, const QRect &available);
// Moves and, where it must, shrinks `window` (not shown yet) to its place on its screen.
void fit(QWidget &window);
// The content rectangle of a dialog of `size` centred over the content of the window `over`,
// kept inside `available` with the title bar's room above it (its top edge wins where it is
// too tall).
QRect centredOver(QSize size, const QRect &over, const QRect &available);
// Places `dialog` so over the window it belongs to, on that window's screen; `offset` moves it
// from the window's centre.
void centre(QWidget &dialog, QPoint offset = {});

} // namespace WindowPlacement
