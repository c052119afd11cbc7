/*
 * Presents the conversation column to assistive tools as a list whose children are just the cards
 * the column has built now, in row order as cards() sorts them. Each call asks the column afresh,
 * so indexes shift as scrolling builds and drops cards.
 */
#include "UI/History/HomeCardListAccessible.h"

#include "UI/History/HomeCardList.h"
#include "UI/History/HomeListRow.h"

HomeCardListAccessible::HomeCardListAccessible(HomeCardList *list) : QAccessibleWidget(list, QAccessible::List)
{
}

HomeCardList *HomeCardListAccessible::list() const
{
    return static_cast<HomeCardList *>(widget());
}

int HomeCardListAccessible::childCount() const
{
    return int(list()->cards().size());
}

QAccessibleInterface *HomeCardListAccessible::child(int index) const
{
    const QList<HomeListRow *> cards = list()->cards();
    return index >= 0 && index < cards.size() ? QAccessible::queryAccessibleInterface(cards.at(index)) : nullptr;
}

int HomeCardListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    auto *card = child ? qobject_cast<HomeListRow *>(child->object()) : nullptr;
    // Matched by widget pointer; a card dropped since the interface was handed out gives -1.
    return card ? int(list()->cards().indexOf(card)) : -1;
}

QAccessibleInterface *HomeCardListAccessible::childAt(int x, int y) const
{
    for (HomeListRow *card : list()->cards()) {
        if (card->isVisible() && QRect(card->mapToGlobal(QPoint(0, 0)), card->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(card);
    }
    return nullptr;
}
