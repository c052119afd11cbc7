#pragma once

#include <QWidget>

// The illustration of an empty list: a sample English line and its Chinese in an outlined card,
// 300 wide where there is room, its text at the leading edge. It has no action.
class SampleCard : public QWidget {
    Q_OBJECT

public:
    SampleCard(const QString &objectName, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
