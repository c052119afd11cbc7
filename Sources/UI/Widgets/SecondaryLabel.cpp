/*
 * A word-wrapped, plain-text label whose text colour is the application palette's WindowText at
 * 0.6 alpha. The colour is set again whenever the widget's or the application's palette changes.
 */
#include "UI/Widgets/SecondaryLabel.h"

#include <QApplication>
#include <QEvent>

SecondaryLabel::SecondaryLabel(const QString &text, const QFont &font, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setWordWrap(true);
    applyColour();
}

QColor SecondaryLabel::secondary(const QPalette &palette)
{
    QColor colour = palette.color(QPalette::WindowText);
    // The alpha is set to 0.6, whatever alpha the source colour had.
    colour.setAlphaF(0.6);
    return colour;
}

void SecondaryLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColour();
}

void SecondaryLabel::applyColour()
{
    // Setting the palette raises another palette change: take the colour from the application's.
    if (m_applying)
        return;
    // The flag stays set across setPalette, so the PaletteChange that setPalette sends back into
    // changeEvent returns at once.
    m_applying = true;
    QPalette palette = this->palette();
    // The colour is read from QApplication::palette(this), not from the label's own palette, which
    // setPalette has fixed; a change of appearance therefore still reaches it.
    palette.setColor(QPalette::WindowText, secondary(QApplication::palette(this)));
    setPalette(palette);
    m_applying = false;
}
