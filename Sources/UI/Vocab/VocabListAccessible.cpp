/*
 * Shows the card column to a screen reader as a list whose children are only the cards built now,
 * in book order, read afresh from cards() on each call, so indices shift as scrolling builds and
 * drops cards.
 */
#include "UI/Vocab/VocabListAccessible.h"

#include "UI/Vocab/VocabCard.h"
#include "UI/Vocab/VocabCardAccessible.h"
#include "UI/Vocab/VocabCardList.h"
#include "UI/Widgets/AccessibleFactory.h"

VocabListAccessible::VocabListAccessible(VocabCardList *list) : QAccessibleWidget(list, QAccessible::List)
{
}

void VocabListAccessible::install()
{
    // The list and its cards each get their interface from one of these two factories.
    AccessibleFactory<VocabListAccessible, VocabCardList>::install();
    AccessibleFactory<VocabCardAccessible, VocabCard>::install();
}

VocabCardList *VocabListAccessible::list() const
{
    return static_cast<VocabCardList *>(widget());
}

int VocabListAccessible::childCount() const
{
    return int(list()->cards().size());
}

QAccessibleInterface *VocabListAccessible::child(int index) const
{
    const QList<VocabCard *> cards = list()->cards();
    // An index outside the built cards answers nothing.
    return index >= 0 && index < cards.size() ? QAccessible::queryAccessibleInterface(cards.at(index)) : nullptr;
}

int VocabListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    auto *card = child ? qobject_cast<VocabCard *>(child->object()) : nullptr;
    // Anything that is not one of the built cards gives -1.
    return card ? int(list()->cards().indexOf(card)) : -1;
}

QAccessibleInterface *VocabListAccessible::childAt(int x, int y) const
{
    for (VocabCard *card : list()->cards()) {
        // x and y are screen coordinates, so each card's rectangle is mapped to global before the
        // test; hidden cards are skipped.
        if (card->isVisible() && QRect(card->mapToGlobal(QPoint(0, 0)), card->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(card);
    }
    return nullptr;
}
