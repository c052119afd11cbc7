#pragma once

#include <QAccessibleWidget>

class VocabCardList;

// What a screen reader sees of the vocabulary book's column: a list whose children are the cards
// built now (VocabCardAccessible), without the scroll area's viewport between them.
class VocabListAccessible : public QAccessibleWidget {
public:
    explicit VocabListAccessible(VocabCardList *list);

    // Makes every VocabCardList and VocabCard answer with these interfaces; once per process.
    static void install();

    VocabCardList *list() const;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
};
