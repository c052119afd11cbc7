#pragma once

#include "UI/Theme/Palette.h"

#include <QLabel>

// A plain-text label in a palette colour (at an opacity), taking the colour
// again when the appearance changes.
class TintedLabel : public QLabel {
    Q_OBJECT

public:
    TintedLabel(const QString &text, const QFont &font, Palette::Role role, QWidget *parent = nullptr,
                qreal opacity = 1.0);

    void setRole(Palette::Role role, qreal opacity = 1.0);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColour();

    Palette::Role m_role;
    qreal m_opacity;
};
