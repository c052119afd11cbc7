/*
 * A QLabel whose text colour follows a palette role at an opacity. The constructor and setRole
 * compute the colour; changeEvent computes it again whenever the widget's or the application's
 * palette changes, after QLabel has handled the event.
 */
#include "UI/Widgets/PaletteLabel.h"

#include <QEvent>

PaletteLabel::PaletteLabel(const QFont &font, Palette::Role role, qreal opacity, QWidget *parent)
    : QLabel(parent), m_role(role), m_opacity(opacity)
{
    // Plain text format, so text set later is never read as markup.
    setTextFormat(Qt::PlainText);
    setFont(font);
    applyColour();
}

void PaletteLabel::setRole(Palette::Role role, qreal opacity)
{
    m_role = role;
    m_opacity = opacity;
    applyColour();
}

void PaletteLabel::makeTranscriptText()
{
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void PaletteLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColour();
}

void PaletteLabel::applyColour()
{
    QColor colour = Palette::color(m_role);
    // The opacity scales the role's own alpha: a role at alpha 0.8 with opacity 0.5 ends at 0.4.
    colour.setAlphaF(colour.alphaF() * m_opacity);
    // An equal colour returns early, so setPalette does not raise yet another PaletteChange that
    // would lead back here.
    if (palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    setPalette(palette);
}
