#pragma once

#include "UI/Theme/Palette.h"

#include <QLabel>

// The one palette label: plain text in a palette colour (at an opacity), wrapped or not, that
// follows the appearance. Never rich text: what it shows may be anything a person said or typed.
class RoleLabel : public QLabel {
    Q_OBJECT

public:
    RoleLabel(const QString &text, const QFont &font, Palette::Role role, QWidget *parent = nullptr,
              qreal opacity = 1.0);

    // The same, word-wrapped.
    static RoleLabel *wrapped(const QString &text, const QFont &font, Palette::Role role, QWidget *parent = nullptr);

    Palette::Role role() const { return m_role; }
    qreal opacity() const { return m_opacity; }
    void setRole(Palette::Role role, qreal opacity = 1.0);
    // The text, always taken as plain characters (with extra line spacing, escaped into the
    // little markup that spacing needs).
    void setText(const QString &text);
    QString text() const { return m_text; }
    // `pixels` more between wrapped lines.
    void setLineSpacing(int pixels);
    // Selectable with the mouse, as the texts people may want to copy.
    void setSelectable(bool selectable);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColour();

    Palette::Role m_role;
    qreal m_opacity;
    QString m_text;
    int m_lineSpacing = 0;
};
