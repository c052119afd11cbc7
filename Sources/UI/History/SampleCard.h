#pragma once

#include <QWidget>

// The empty list's illustration: a sample English line and its Chinese in an
// outlined card. It has no action.
class SampleCard : public QWidget {
    Q_OBJECT

public:
    explicit SampleCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
