#pragma once

#include "UI/Widgets/Transition.h"

#include <QWidget>

// A row of level segments (3 × 12, 2 apart) lit from the left by a dBFS value: green, then
// yellow, then red for the last two; unlit ones grey at 0.25. A change of level moves the lit
// edge linearly over 0.08 s. The diagnostics panel hosts it.
class LevelMeter : public QWidget {
    Q_OBJECT

public:
    LevelMeter(float levelDB, int segments, QWidget *parent = nullptr);

    float levelDB() const { return m_levelDB; }
    void setLevelDB(float levelDB);
    int segments() const { return m_segments; }
    // The colour of segment `index` now (at the level shown, which trails a change briefly).
    QColor color(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_levelDB;
    int m_segments;
    Transition m_shown;
};
