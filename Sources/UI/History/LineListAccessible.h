#pragma once

#include <QAccessibleWidget>
#include <QHash>

class LineListView;
class LineRowAccessible;

// What a screen reader sees of a painted line list: a list whose children are the rows in view
// (LineRowAccessible), each holding its controls. Rows exist only while they show: the
// interfaces of rows that scroll away are dropped, so a long conversation costs nothing more.
class LineListAccessible : public QAccessibleWidget {
public:
    explicit LineListAccessible(LineListView *view);
    ~LineListAccessible() override;
    LineListAccessible(const LineListAccessible &) = delete;
    LineListAccessible &operator=(const LineListAccessible &) = delete;

    // Makes every LineListView answer with this interface; once per process.
    static void install();

    LineListView *view() const;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // The interface of a row in view; null for one out of view.
    LineRowAccessible *row(int row) const;

private:
    // Drops the rows gone from view and tells the screen reader what came and went.
    void sync();
    void drop(int row);

    mutable QHash<int, QAccessible::Id> m_rows;
};
