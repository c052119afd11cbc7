#pragma once

#include <QWidget>

// A line 1 high across its width in `hairline`: the thin divider of the palette, as quiet in the
// dark appearance as in the light one.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
