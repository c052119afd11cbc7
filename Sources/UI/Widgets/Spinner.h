#pragma once

#include <QWidget>

// A small indeterminate progress indicator tinted `accent`: a ring with a turning arc, on the
// shared frame ticker (at most 24 frames a second, only while shown).
class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(QWidget *parent = nullptr, int diameter = 16);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
};
