#pragma once

#include <QAccessibleWidget>
#include <QList>
#include <QRect>

// What a screen reader sees of a scrolling list that builds only the cards near its view (the
// conversation list, the vocabulary book): a list whose children are the cards built now, in
// order, without the scroll area's viewport between them (the cards' side: ListCardAccessible).
// `List` gives those cards as `QList<Card *> cards()`.
template <typename List, typename Card>
class CardListAccessible : public QAccessibleWidget {
public:
    explicit CardListAccessible(List *list) : QAccessibleWidget(list, QAccessible::List) {}

    List *list() const { return static_cast<List *>(widget()); }

    int childCount() const override { return int(list()->cards().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<Card *> cards = list()->cards();
        return index >= 0 && index < cards.size() ? QAccessible::queryAccessibleInterface(cards.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        auto *card = child ? qobject_cast<Card *>(child->object()) : nullptr;
        return card ? int(list()->cards().indexOf(card)) : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (Card *card : list()->cards()) {
            if (card->isVisible() && QRect(card->mapToGlobal(QPoint(0, 0)), card->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(card);
        }
        return nullptr;
    }
};
