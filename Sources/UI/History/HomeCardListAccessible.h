#pragma once

#include <QAccessibleWidget>

class HomeCardList;

// What a screen reader sees of the conversation cards' column: a list whose children are the cards
// built now (HomeListRowAccessible), without the scroll area's viewport between them.
class HomeCardListAccessible : public QAccessibleWidget {
public:
    explicit HomeCardListAccessible(HomeCardList *list);

    HomeCardList *list() const;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
};
