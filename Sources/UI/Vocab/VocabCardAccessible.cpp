#include "UI/Vocab/VocabCardAccessible.h"

#include "UI/Vocab/VocabCard.h"

VocabCardAccessible::VocabCardAccessible(VocabCard *card) : QAccessibleWidget(card, QAccessible::ListItem)
{
}

VocabCard *VocabCardAccessible::card() const
{
    return static_cast<VocabCard *>(widget());
}

QAccessibleInterface *VocabCardAccessible::parent() const
{
    // The list itself, past the viewport the card stands on.
    QWidget *viewport = card()->parentWidget();
    QWidget *list = viewport ? viewport->parentWidget() : nullptr;
    return list ? QAccessible::queryAccessibleInterface(list) : QAccessibleWidget::parent();
}

QString VocabCardAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return card()->item().word;
    if (t == QAccessible::Description)
        return VocabCard::sentencesText(card()->item());
    return QAccessibleWidget::text(t);
}
