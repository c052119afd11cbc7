#pragma once

#include <QWidget>

// A fact of the welcome page: a symbol in `accent` and a callout text in `ink`, padded 12 by 7 on
// a `surface` capsule outlined 1 px in `hairline`.
class FactChip : public QWidget {
    Q_OBJECT

public:
    FactChip(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_text;
};
