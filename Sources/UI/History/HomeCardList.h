#pragma once

#include "Model/SessionRecord.h"
#include "UI/History/HomeListRow.h"
#include "UI/Widgets/RowColumn.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <optional>
#include <utility>

// The conversation cards in a scrolling column (20 at the sides, 8 between the cards, 16 under the
// last). Only the cards in view and a few around them are built, so thousands of conversations
// show, filter and scroll at once; the card the keyboard is on stays built wherever it is. The
// column is one Tab stop, its current card (the first until the keyboard chose another); the
// arrows, Page Up and Down, Home and End move the keyboard by cards and the column follows it.
class HomeCardList : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit HomeCardList(QWidget *parent = nullptr);
    ~HomeCardList() override;
    HomeCardList(const HomeCardList &) = delete;
    HomeCardList &operator=(const HomeCardList &) = delete;

    // The conversations shown, in order. Cards of those that stay are kept; the card that held
    // the keyboard and goes hands it to the card that takes its place.
    void setRecords(const QList<SessionRecord> &records);
    int rowCount() const { return int(m_records.size()); }
    const SessionRecord &recordAt(int row) const { return m_records.at(row); }
    int rowOf(const QUuid &id) const { return m_rows.value(id, -1); }
    // Outside select mode nothing; in it the ticked conversations.
    void setChecks(const std::optional<QSet<QUuid>> &checked);

    // The card Tab enters the column at; a null id makes it the first.
    QUuid current() const { return m_current; }
    void setCurrent(const QUuid &id);
    // The Tab stop comes right after this widget in the window's Tab order.
    void setTabAfter(QWidget *widget) { m_tabAfter = widget; }

    // The cards built now, in order: those in view, a few around them and the current one.
    QList<HomeListRow *> cards() const;
    // The card of a row, built and scrolled into view.
    HomeListRow *showRow(int row);
    // The first and the last row showing; first > last when none shows.
    std::pair<int, int> rowsInView() const;
    void scrollToTop();

signals:
    void tapped(const QUuid &id);
    void contextMenuRequested(const QUuid &id, const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    HomeListRow *build(int row);
    // Settles the range at the anchor and places the cards near the view, building and dropping.
    void layoutVisible();
    void ensureVisible(int row);
    void step(HomeListRow *from, HomeListRow::Step to);
    void makeTabStop(HomeListRow *card);
    std::optional<bool> checkOf(const QUuid &id) const;

    QList<SessionRecord> m_records;
    QHash<QUuid, int> m_rows;
    QHash<QUuid, HomeListRow *> m_cards;
    RowColumn m_column;
    std::optional<QSet<QUuid>> m_checked;
    QUuid m_current;
    QPointer<QWidget> m_tabAfter;
    bool m_laying = false;
};
