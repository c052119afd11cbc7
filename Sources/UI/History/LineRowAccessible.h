#pragma once

#include "UI/History/LineRowPainter.h"

#include <QAccessibleInterface>
#include <QHash>
#include <QPointer>
#include <QUuid>

class LineControlAccessible;
class LineListView;

// One row of a painted line list for a screen reader: it reads as the line's English, then its
// Chinese, and holds the row's controls (replay, the words, read aloud, reveal).
class LineRowAccessible : public QAccessibleInterface {
public:
    LineRowAccessible(LineListView *view, int row);
    ~LineRowAccessible() override;
    LineRowAccessible(const LineRowAccessible &) = delete;
    LineRowAccessible &operator=(const LineRowAccessible &) = delete;

    int row() const { return m_row; }
    // The line the row showed when it was made; another line at the same row is another node.
    QUuid line() const { return m_line; }
    LineListView *view() const { return m_view; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    // The interface of a control the row has now.
    LineControlAccessible *control(LineRowPainter::Hit hit) const;
    // Drops the controls the row no longer has and tells of changed names and states.
    void sync();

private:
    static quint64 key(LineRowPainter::Hit hit);

    QPointer<LineListView> m_view;
    int m_row;
    QUuid m_line;
    QString m_name;
    mutable QHash<quint64, QAccessible::Id> m_controls;
};
