#pragma once

#include <QWidget>

// A card's symbol: 17 px in `accent`, centred on a 30 × 30 `accentSoft` tile with corners of 8.
class IconTile : public QWidget {
    Q_OBJECT

public:
    explicit IconTile(const QString &symbol, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};
