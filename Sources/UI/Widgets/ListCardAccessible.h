#pragma once

#include "UI/Widgets/AccessibleFactory.h"
#include "UI/Widgets/CardListAccessible.h"

#include <QAccessibleWidget>

// A card of a list that builds only the cards near its view, for a screen reader: an item whose
// parent is the list itself, past the viewport the card stands on. `Self`, the card's own
// interface, says what the card reads as; install() makes it and the list's CardListAccessible
// the interfaces of every such card and list, once per process.
template <typename Self, typename List, typename Card>
class ListCardAccessible : public QAccessibleWidget {
public:
    explicit ListCardAccessible(Card *card) : QAccessibleWidget(card, QAccessible::ListItem) {}

    static void install()
    {
        AccessibleFactory<CardListAccessible<List, Card>, List>::install();
        AccessibleFactory<Self, Card>::install();
    }

    Card *card() const { return static_cast<Card *>(widget()); }

    QAccessibleInterface *parent() const override
    {
        QWidget *viewport = card()->parentWidget();
        QWidget *list = viewport ? viewport->parentWidget() : nullptr;
        return qobject_cast<List *>(list) ? QAccessible::queryAccessibleInterface(list) : QAccessibleWidget::parent();
    }
};
