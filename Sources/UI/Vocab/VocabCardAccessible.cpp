/*
 * Names a card by its word and describes it by its sentences; other texts stay the widget's.
 */
#include "UI/Vocab/VocabCardAccessible.h"

QString VocabCardAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return card()->item().word;
    if (t == QAccessible::Description)
        return VocabCard::sentencesText(card()->item());
    return QAccessibleWidget::text(t);
}
