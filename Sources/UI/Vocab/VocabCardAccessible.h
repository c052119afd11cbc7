#pragma once

#include "UI/Vocab/VocabCard.h"
#include "UI/Vocab/VocabCardList.h"
#include "UI/Widgets/ListCardAccessible.h"

// One card of the vocabulary book for a screen reader: an item of the list named by its word,
// described by its sentence and that sentence's translation; its buttons are its children.
// install() makes it and the book's list (CardListAccessible) the interfaces of every card and list.
class VocabCardAccessible : public ListCardAccessible<VocabCardAccessible, VocabCardList, VocabCard> {
public:
    explicit VocabCardAccessible(VocabCard *card) : ListCardAccessible(card) {}

    QString text(QAccessible::Text t) const override;
};
