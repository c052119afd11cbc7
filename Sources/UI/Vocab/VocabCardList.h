#pragma once

#include "Model/VocabItem.h"
#include "UI/Widgets/RowColumn.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QUuid>

#include <utility>

class VocabCard;

// The vocabulary book's cards in a scrolling column (14 around and between them). Only the cards
// in view and a few around them are built, so a book of any length opens and changes at once;
// the others stand in with a height guessed from their texts until they come near. Tab reaches
// the built cards' buttons in book order and the column follows the focus; Up and Down move it to
// the same button of the card above or below, Page Up and Down by a screen of cards, Delete
// removes the current card's entry.
class VocabCardList : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit VocabCardList(QWidget *parent = nullptr);
    ~VocabCardList() override;
    VocabCardList(const VocabCardList &) = delete;
    VocabCardList &operator=(const VocabCardList &) = delete;

    // The book, newest first; the same identifier twice shows once. Cards of entries that stay
    // are kept.
    void setItems(const QList<VocabItem> &items);
    int rowCount() const { return int(m_items.size()); }
    const VocabItem &itemAt(int row) const { return m_items.at(row); }
    int rowOf(const QUuid &id) const { return m_rows.value(id, -1); }

    // The cards built now, in book order: those in view and a few around them.
    QList<VocabCard *> cards() const;
    // The card of a row, built and scrolled into view.
    VocabCard *showRow(int row);
    // The first and the last row showing; first > last when none shows.
    std::pair<int, int> rowsInView() const;

signals:
    void pronounceRequested(const QString &word);
    void deleteRequested(const QUuid &id);
    // Cards were built or dropped.
    void cardsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    qreal contentWidth() const;
    int estimate(const VocabItem &item) const;
    VocabCard *build(int row);
    void measure(int row);
    // Builds and measures the cards in view and around them, places them and settles the range.
    void layoutVisible();
    void place();
    void ensureVisible(int row);
    void chainTabs();
    // The card holding `widget`, if it is one of this list's.
    VocabCard *cardOf(QWidget *widget) const;
    void followFocus(QWidget *now);
    void step(VocabCard *from, int step);

    QMetaObject::Connection m_focusFollower;
    QList<VocabItem> m_items;
    QHash<QUuid, int> m_rows;
    QHash<QUuid, VocabCard *> m_cards;
    QHash<QUuid, int> m_measuredHeights; // at m_width
    RowColumn m_column;
    qreal m_width = -1;
    bool m_builtChanged = false;
    // What `estimate` reads: the heights of a line and the width of a character per text.
    qreal m_wordLine = 0;
    qreal m_sentenceLine = 0;
    qreal m_sentenceCharacter = 0;
    qreal m_chineseLine = 0;
    qreal m_chineseCharacter = 0;
    qreal m_originLine = 0;
    bool m_laying = false;
};
