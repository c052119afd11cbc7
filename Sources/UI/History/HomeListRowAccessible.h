#pragma once

#include <QAccessibleWidget>

class HomeListRow;

// A card of the conversation list for a screen reader: an item of the list named by the
// conversation's title and described by its meta line, checkable in select mode with its tick as
// its checked state; pressed (opened, or ticked in select mode) and given its menu through the
// action interface. The card inside is folded into it, so the title is read once.
class HomeListRowAccessible : public QAccessibleWidget {
public:
    explicit HomeListRowAccessible(HomeListRow *row);

    // Makes the interface the one of every row, and the rows' column (HomeCardListAccessible) a list;
    // once per process.
    static void install();

    QAccessibleInterface *parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    HomeListRow *row() const;
};
