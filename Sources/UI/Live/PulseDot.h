#pragma once

#include <QWidget>

// The dot after a partial line: `accent`, breathing once every 1.4 s on the
// shared clock.
class PulseDot : public QWidget {
    Q_OBJECT

public:
    explicit PulseDot(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {6, 6}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
