#pragma once

#include "UI/Theme/Palette.h"

#include <QLabel>

// A plain-text label in a palette colour at an opacity, recoloured when the
// appearance changes. Recognised text is never read as rich text.
class PaletteLabel : public QLabel {
    Q_OBJECT

public:
    PaletteLabel(const QFont &font, Palette::Role role, qreal opacity = 1.0, QWidget *parent = nullptr);

    Palette::Role role() const { return m_role; }
    qreal opacity() const { return m_opacity; }
    void setRole(Palette::Role role, qreal opacity = 1.0);
    // Word-wrapped and selectable with the mouse: a line of the transcript.
    void makeTranscriptText();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColour();

    Palette::Role m_role;
    qreal m_opacity;
};
