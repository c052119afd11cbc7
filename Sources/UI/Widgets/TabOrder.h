#pragma once

#include <QList>

class QWidget;

// Tab follows the screen. Qt's Tab order is the order the widgets were made in, and views that
// fill in later (a list's rows, a detail's playback bar) would come after the controls below them.
namespace TabOrder {

// Puts the Tab stops inside `sections` in the order of the sections (top to bottom, as they
// show), each section keeping its own order; a null section is skipped. Call it before Tab moves
// (from focusNextPrevChild), so the controls made since are placed too.
void arrange(const QList<QWidget *> &sections);

} // namespace TabOrder
