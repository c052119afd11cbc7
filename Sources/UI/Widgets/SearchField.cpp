#include "UI/Widgets/SearchField.h"

#include <QToolButton>

SearchField::SearchField(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("searchField"));
    setPlaceholderText(QStringLiteral("搜索中英文内容"));
    setAccessibleName(QStringLiteral("搜索"));
    setClearButtonEnabled(true);
    // The clear button is the only tool button the field makes, and it has neither text nor name.
    for (auto *button : findChildren<QToolButton *>()) {
        button->setAccessibleName(QStringLiteral("清除搜索"));
        button->setToolTip(QStringLiteral("清除搜索"));
    }
}
