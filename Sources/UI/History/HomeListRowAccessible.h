#pragma once

#include "UI/History/HomeCardList.h"
#include "UI/History/HomeListRow.h"
#include "UI/Widgets/ListCardAccessible.h"

// A card of the conversation list for a screen reader: an item of the list named by the
// conversation's title and described by its meta line, checkable in select mode with its tick as
// its checked state; pressed (opened, or ticked in select mode) and given its menu through the
// action interface. The card inside is folded into it, so the title is read once. install() makes
// it and the rows' column (CardListAccessible) the interfaces of every row and column.
class HomeListRowAccessible : public ListCardAccessible<HomeListRowAccessible, HomeCardList, HomeListRow> {
public:
    explicit HomeListRowAccessible(HomeListRow *row) : ListCardAccessible(row) {}

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    HomeListRow *row() const { return card(); }
};
