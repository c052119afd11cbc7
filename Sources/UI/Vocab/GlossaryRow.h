#pragma once

#include "Model/GlossaryRule.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// One glossary rule: "查找" → "替换为" and a remove button. Every keystroke is reported as the
// rule's new value; the view writes it into the glossary. Showing a rule again changes a field
// only when its text differs, so the field being typed in keeps its cursor.
class GlossaryRow : public QWidget {
    Q_OBJECT

public:
    explicit GlossaryRow(const GlossaryRule &rule, QWidget *parent = nullptr);

    QUuid id() const { return m_rule.id; }
    // Where the rule stands in the glossary now.
    int index() const { return m_index; }
    void setRule(const GlossaryRule &rule, int index);

    QLineEdit *findField() const { return m_find; }
    QLineEdit *replaceField() const { return m_replace; }
    QToolButton *removeButton() const { return m_remove; }
    // The remove button's accessible name: which rule it removes.
    static QString removeName(const GlossaryRule &rule);

signals:
    void edited(int index, const GlossaryRule &rule);
    void removeRequested(const QUuid &id);

protected:
    void changeEvent(QEvent *event) override;

private:
    void report();
    void paintSymbols();
    void nameRemoveButton();

    GlossaryRule m_rule;
    int m_index = 0;
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QLabel *m_arrow;
    QToolButton *m_remove;
};
