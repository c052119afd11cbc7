#pragma once

#include <QWidget>

// A thin linear progress bar, value 0…1, tinted `accent` over a `hairline` track.
class ThinBar : public QWidget {
    Q_OBJECT

public:
    explicit ThinBar(QWidget *parent = nullptr, int width = 80);

    double value() const { return m_value; }
    void setValue(double value);
    QSize sizeHint() const override { return {m_width, 4}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_width;
    double m_value = 0;
};
