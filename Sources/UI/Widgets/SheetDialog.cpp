#include "UI/Widgets/SheetDialog.h"

#include "UI/Widgets/WindowPlacement.h"

#include <QPushButton>

SheetDialog::SheetDialog(const QString &title, QSize size, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedSize(size);
}

void SheetDialog::setVisible(bool visible)
{
    // Left to Qt, a dialog stands 40 above the centre (room for a title bar it guesses) wherever
    // it cannot measure the window manager's frames.
    if (visible && !isVisible())
        WindowPlacement::centre(*this);
    QDialog::setVisible(visible);
}

QPushButton *SheetDialog::makeCloseButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setDefault(true);
    button->setAutoDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    return button;
}
