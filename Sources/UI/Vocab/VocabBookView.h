#pragma once

#include "UI/Widgets/SheetDialog.h"

#include <functional>

class QLabel;
class QStackedWidget;
class VocabCard;
class VocabCardList;
class VocabStore;

// The vocabulary book sheet (520 × 500): a header with the title, the number of words and
// "关闭", then either the empty state or one card per entry, newest first. It only reads and
// deletes; collecting happens in the review tab. Only the cards near the view are built
// (VocabCardList), so a long book opens and deletes at once.
class VocabBookView : public SheetDialog {
    Q_OBJECT

public:
    using Pronounce = std::function<void(const QString &)>;

    // `pronounce` speaks a word (the shared pronouncer unless a test gives another).
    VocabBookView(VocabStore &vocab, QWidget *parent, Pronounce pronounce = {});

    // The cards built now (those in view and a few around them), in the order shown.
    QList<VocabCard *> cards() const;
    VocabCardList *cardList() const { return m_list; }
    // "<n> 个词".
    static QString countText(qsizetype count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    VocabStore &m_vocab;
    Pronounce m_pronounce;
    QWidget *m_header;
    QLabel *m_count;
    QStackedWidget *m_content;
    QWidget *m_empty;
    VocabCardList *m_list;
};
