#pragma once

#include "Model/SessionRecord.h"

#include <QWidget>

class ConversationRow;

// A row of the conversation list: in select mode a check mark before the card.
// The whole row is the hit area. The keyboard reaches it too: Return and Space
// open or tick it, the menu key and Shift+F10 give its menu, the arrows ask for
// the next row.
class HomeListRow : public QWidget {
    Q_OBJECT

public:
    explicit HomeListRow(const SessionRecord &record, QWidget *parent = nullptr);

    ConversationRow *card() const { return m_card; }
    const SessionRecord &record() const;
    void setRecord(const SessionRecord &record);
    // Nothing outside select mode; checked or not in it.
    void setCheckMark(std::optional<bool> checked);
    std::optional<bool> checkMark() const { return m_checked; }
    // Where the keyboard's menu opens: under the card's title.
    QPoint menuPosition() const;

    // What the keys ask of the list.
    enum class Step { previous, next, pageUp, pageDown, first, last };

signals:
    void tapped();
    void contextMenuRequested(const QPoint &globalPos);
    void stepRequested(HomeListRow::Step step);
    void focused();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    ConversationRow *m_card = nullptr;
    std::optional<bool> m_checked;
};
