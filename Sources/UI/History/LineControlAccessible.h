#pragma once

#include "UI/History/LineRowPainter.h"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>

class LineRowAccessible;

// A control painted in a row (replay, a word, read aloud, reveal, the revealed translation) for a
// screen reader: named as its help says, and pressed through the action interface.
class LineControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LineControlAccessible(const LineRowAccessible *row, LineRowPainter::Hit hit);

    LineRowPainter::Hit hit() const { return m_hit; }
    // Whether a word's collected state changed since it was last asked.
    bool checkedChanged();

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    bool collected() const;

    const LineRowAccessible *m_row;
    LineRowPainter::Hit m_hit;
    bool m_checked = false;
};
