#pragma once

#include <QWidget>

// Three dots in `accent` that pulse one after the other while a line's
// translation is outstanding; drawn from the shared absolute clock at most 12
// times a second.
class ThinkingDots : public QWidget {
    Q_OBJECT

public:
    explicit ThinkingDots(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
