/*
 * A QLabel that shows caller text in a palette role's colour at an opacity and recolours itself
 * when palettes change. m_text keeps the text as given. setText shows it as plain text or, once
 * setLineSpacing has set a positive spacing, as escaped rich text inside a div with that line
 * height. setLineSpacing runs setText again on the kept text, so the two may be called in either
 * order.
 */
#include "UI/Widgets/RoleLabel.h"

#include <QEvent>

RoleLabel::RoleLabel(const QString &text, const QFont &font, Palette::Role role, QWidget *parent, qreal opacity)
    : QLabel(parent), m_role(role), m_opacity(opacity)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    applyColour();
}

RoleLabel *RoleLabel::wrapped(const QString &text, const QFont &font, Palette::Role role, QWidget *parent)
{
    auto *label = new RoleLabel(text, font, role, parent);
    label->setWordWrap(true);
    return label;
}

void RoleLabel::setText(const QString &text)
{
    m_text = text;
    // Zero or negative spacing keeps the plain path: nothing is escaped.
    if (m_lineSpacing <= 0) {
        setTextFormat(Qt::PlainText);
        QLabel::setText(text);
        return;
    }
    setTextFormat(Qt::RichText);
    // Escaping comes before the markup is added, so characters such as < and & stay text. Newlines
    // become <br> because rich text would fold them into spaces.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QLabel::setText(QStringLiteral("<div style=\"line-height:%1px; -qt-line-height-type:line-distance\">%2</div>")
                        .arg(m_lineSpacing)
                        .arg(escaped));
}

void RoleLabel::setLineSpacing(int pixels)
{
    m_lineSpacing = pixels;
    // Shows the kept text again under the new spacing; text() keeps returning the unescaped
    // original.
    setText(m_text);
}

void RoleLabel::setRole(Palette::Role role, qreal opacity)
{
    m_role = role;
    m_opacity = opacity;
    applyColour();
}

void RoleLabel::setSelectable(bool selectable)
{
    // The cursor goes with the setting: an I-beam when the text can be selected, an arrow when it
    // cannot.
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void RoleLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColour();
}

void RoleLabel::applyColour()
{
    QColor colour = Palette::color(m_role);
    colour.setAlphaF(colour.alphaF() * m_opacity);
    // Setting an equal colour again would only send another palette change; one inherited from
    // the application's palette is not the label's own, so it is set all the same.
    if (palette().color(QPalette::WindowText) == colour && testAttribute(Qt::WA_SetPalette))
        return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    setPalette(palette);
}
