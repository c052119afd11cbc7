#pragma once

#include <QAccessibleWidget>

class VocabCard;

// One card of the vocabulary book for a screen reader: an item of the list named by its word,
// described by its sentence and that sentence's translation; its buttons are its children.
class VocabCardAccessible : public QAccessibleWidget {
public:
    explicit VocabCardAccessible(VocabCard *card);

    VocabCard *card() const;
    QAccessibleInterface *parent() const override;
    QString text(QAccessible::Text t) const override;
};
