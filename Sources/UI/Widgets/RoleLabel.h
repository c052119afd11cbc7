#pragma once

#include "UI/Theme/Palette.h"

#include <QLabel>

// A plain-text label in a palette colour (at an opacity), wrapped or not, that follows the
// appearance. Never rich text: what it shows may be anything a person said or typed.
class RoleLabel : public QLabel {
    Q_OBJECT

public:
    RoleLabel(const QString &text, const QFont &font, Palette::Role role, QWidget *parent = nullptr,
              qreal opacity = 1.0);

    void setRole(Palette::Role role, qreal opacity = 1.0);
    // Selectable with the mouse, as the texts people may want to copy.
    void setSelectable(bool selectable);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColour();

    Palette::Role m_role;
    qreal m_opacity;
};
