#include "UI/Widgets/SheetDialog.h"

#include <QPushButton>

SheetDialog::SheetDialog(const QString &title, QSize size, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedSize(size);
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
