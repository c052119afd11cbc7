#pragma once

#include "UI/Widgets/SheetDialog.h"

// A sheet with a title, a short text and "关闭"; stands in for a view that is still to come.
class PlaceholderSheet : public SheetDialog {
    Q_OBJECT

public:
    PlaceholderSheet(const QString &title, const QString &text, QWidget *parent);
};
