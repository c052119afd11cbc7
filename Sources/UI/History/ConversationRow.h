#pragma once

#include "Model/SessionRecord.h"

#include <QWidget>

// One card of the conversation list: the title on one line, the meta line under
// it and a chevron, on a `surface` card. Painted in one piece, so long lists
// stay cheap.
class ConversationRow : public QWidget {
    Q_OBJECT

public:
    explicit ConversationRow(const SessionRecord &record, QWidget *parent = nullptr);

    const SessionRecord &record() const { return m_record; }
    void setRecord(const SessionRecord &record);
    QString meta() const { return m_meta; }

    // Every card's height: two lines of text and the padding.
    static int cardHeight();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SessionRecord m_record;
    QString m_meta;
};
