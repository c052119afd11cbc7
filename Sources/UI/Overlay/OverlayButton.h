#pragma once

#include <QAbstractButton>

// A round button of the strip's hover controls: the symbol at 11, white at
// 0.85, in a 24 × 24 circle of white at 0.14. Clicking it does not take the
// focus.
class OverlayButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit OverlayButton(const QString &symbol, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};
