#pragma once

#include <QSlider>

// A font-scale slider of the settings: it moves in whole tenths (position 12 is 1.2), and a
// screen reader reads and sets the scale itself ("1.2 倍"), not the position.
class ScaleSlider : public QSlider {
    Q_OBJECT

public:
    ScaleSlider(const QString &name, double minimum, double maximum, QWidget *parent = nullptr);

    double scale() const;
    void setScale(double scale);
    // What a screen reader says of a scale: "1.2 倍".
    static QString scaleText(double scale);
};
