/*
 * Draws a button as an optional capsule with an icon and a title centred together, and sizes it to
 * that content. setLook with a duration keeps the look being left in m_previous and runs a
 * Transition from 0 to 1. Each paint draws the old look at the remaining weight and the new look
 * at the transition's value, both scaled by the content opacity and dimmed while pressed.
 */
#include "UI/Widgets/CapsuleButton.h"

#include "UI/Theme/Icons.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/ButtonAccessible.h"
#include "UI/Widgets/FocusFrame.h"
#include "UI/Widgets/Painters.h"

#include <QFontMetrics>
#include <QPainter>

CapsuleButton::Look CapsuleButton::capsuleLook(bool filled)
{
    Look look;
    look.iconSize = 11;
    look.font = Typography::font(13, Typography::Design::rounded, QFont::DemiBold);
    look.spacing = 5;
    look.paddingH = 14;
    look.paddingV = 7;
    // Filled means white on accent; unfilled means accent on the soft accent.
    look.background = filled ? Palette::Role::accent : Palette::Role::accentSoft;
    look.foreground = filled ? Palette::Role::white : Palette::Role::accent;
    return look;
}

CapsuleButton::Look CapsuleButton::pillLook(bool selected)
{
    Look look;
    look.iconSize = 10;
    look.font = Typography::font(12, Typography::Design::rounded);
    look.spacing = 4;
    look.paddingH = 10;
    look.paddingV = 5;
    // An unselected pill has no background, so no capsule is drawn, and its text is muted.
    if (selected)
        look.background = Palette::Role::accentSoft;
    look.foreground = selected ? Palette::Role::accent : Palette::Role::muted;
    return look;
}

CapsuleButton::CapsuleButton(const QString &title, const QString &symbol, const Look &look, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(look)
{
    // Before the text is set: a screen reader told of it would be handed Qt's plain button.
    ButtonAccessible::install();
    // No accessible name of its own: the button's text is its name, and follows it when the
    // title changes ("全选" / "全不选").
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it, a click does not take the focus: Return and Space stay the window's after a click.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void CapsuleButton::setLook(const Look &look)
{
    m_look = look;
    // An instant change jumps any running fade to its end, so the next paint shows only the new
    // look.
    if (m_fade)
        m_fade->setValue(1.0);
    updateGeometry();
    update();
}

void CapsuleButton::setLook(const Look &look, double seconds)
{
    const bool moving = m_fade && m_fade->isMoving();
    // If nothing is fading and both colours are unchanged, a fade would show nothing, so the look
    // is applied at once.
    if (!moving && look.background == m_look.background && look.foreground == m_look.foreground) {
        setLook(look);
        return;
    }
    // If a fade is interrupted, m_previous keeps the look that fade started from, and the new fade
    // starts again from that look.
    if (!m_fade || m_fade->value() >= 1.0)
        m_previous = m_look;
    // The transition is rebuilt only when the duration differs; otherwise it is reused and reset
    // to 0.
    if (!m_fade || m_fade->seconds() != seconds)
        m_fade = std::make_unique<Transition>(this, seconds, Transition::Curve::easeOut, 1.0);
    m_look = look;
    m_fade->setValue(0.0);
    m_fade->setTarget(1.0);
    updateGeometry();
    update();
}

void CapsuleButton::setContentOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QSize CapsuleButton::sizeHint() const
{
    const QFontMetrics metrics(m_look.font);
    const int textWidth = metrics.horizontalAdvance(text());
    // The gap counts only when there is both an icon and a title. For example, the capsule look
    // with an icon and a 30-pixel title gives 11 + 5 + 30 + 2 × 14 = 74 wide, and max(font height,
    // 11) + 14 high.
    const int iconWidth = m_symbol.isEmpty() ? 0 : m_look.iconSize + (text().isEmpty() ? 0 : m_look.spacing);
    const int height = std::max(metrics.height(), m_look.iconSize);
    return {textWidth + iconWidth + 2 * m_look.paddingH, height + 2 * m_look.paddingV};
}

void CapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressing multiplies the content opacity by 0.7, so a pressed button in a group drawn at 0.5
    // shows at 0.35.
    const qreal opacity = m_opacity * (isDown() ? 0.7 : 1.0);
    const qreal shown = m_fade ? m_fade->value() : 1.0;
    // At a fade value of 0.3, the old look draws at 0.7 of the opacity and the new look at 0.3.
    if (shown < 1.0)
        paintLook(painter, m_previous, opacity * (1.0 - shown));
    paintLook(painter, m_look, opacity * shown);
    // The focus frame is drawn at full opacity, whatever the fade or content opacity.
    painter.setOpacity(1.0);
    FocusFrame::paint(painter, this, rect());
}

void CapsuleButton::paintLook(QPainter &painter, const Look &look, qreal opacity) const
{
    painter.setOpacity(opacity);
    const QRectF area = rect();
    if (look.background) {
        QColor fill = Palette::color(*look.background);
        // backgroundOpacity scales the palette colour's own alpha rather than replacing it.
        fill.setAlphaF(fill.alphaF() * look.backgroundOpacity);
        Painters::capsule(painter, area, fill);
    }
    const QColor ink = Palette::color(look.foreground);
    const QFontMetrics metrics(look.font);
    const int textWidth = metrics.horizontalAdvance(text());
    const int iconWidth = m_symbol.isEmpty() ? 0 : look.iconSize + (text().isEmpty() ? 0 : look.spacing);
    // Icon and title are centred as one block, and the text rectangle is one pixel wider than the
    // measured text.
    qreal x = (area.width() - textWidth - iconWidth) / 2.0;
    if (!m_symbol.isEmpty()) {
        const QPixmap icon = Icons::pixmap(m_symbol, ink, look.iconSize, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (area.height() - look.iconSize) / 2.0), icon);
        x += iconWidth;
    }
    painter.setFont(look.font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, textWidth + 1, area.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
