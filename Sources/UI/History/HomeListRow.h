#pragma once

#include "Model/SessionRecord.h"

#include <QWidget>

class ConversationRow;

// A row of the conversation list: in select mode a check mark before the card.
// The whole row is the hit area.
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

signals:
    void tapped();
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ConversationRow *m_card = nullptr;
    std::optional<bool> m_checked;
};
