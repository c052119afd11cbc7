#pragma once

#include "UI/Widgets/SheetDialog.h"

#include "Model/GlossaryRule.h"

#include <QList>

class Glossary;
class GlossaryRow;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The glossary sheet (520 × 380): "词库" with "添加规则" and "完成", a caption, then one row per
// rule in the glossary's order. Every keystroke, addition and removal is written to the glossary
// at once, which saves it; nothing waits for closing. When the rules change, rows of rules that
// stay are kept (the field being typed in keeps its focus and cursor) and only the others come
// or go.
class GlossaryView : public SheetDialog {
    Q_OBJECT

public:
    GlossaryView(Glossary &glossary, QWidget *parent);

    QList<GlossaryRow *> rows() const { return m_rows; }
    QPushButton *addButton() const { return m_add; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColours();
    void sync();
    void addRule();
    void edit(int index, const GlossaryRule &rule);
    void remove(const QUuid &id);

    Glossary &m_glossary;
    QLabel *m_symbol;
    QLabel *m_caption;
    QPushButton *m_add;
    QVBoxLayout *m_list;
    QList<GlossaryRow *> m_rows;
};
