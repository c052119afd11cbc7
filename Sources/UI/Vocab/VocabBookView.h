#pragma once

#include "UI/Widgets/SheetDialog.h"

#include <QHash>
#include <QUuid>

#include <functional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class VocabCard;
class VocabStore;

// The vocabulary book sheet (520 × 500): a header with the title, the number of words and
// "关闭", then either the empty state or one card per entry, newest first. It only reads and
// deletes; collecting happens in the review tab. When the book changes, cards of entries that
// stay are kept and only the others come or go.
class VocabBookView : public SheetDialog {
    Q_OBJECT

public:
    using Pronounce = std::function<void(const QString &)>;

    // `pronounce` speaks a word (the shared pronouncer unless a test gives another).
    VocabBookView(VocabStore &vocab, QWidget *parent, Pronounce pronounce = {});

    // The cards in the order shown.
    QList<VocabCard *> cards() const;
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
    QScrollArea *m_scroll;
    QVBoxLayout *m_cards;
    QHash<QUuid, VocabCard *> m_cardByID;
};
