#include "UI/Widgets/CapsuleButton.h"

#include "UI/Theme/Icons.h"
#include "UI/Theme/Typography.h"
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
    if (selected)
        look.background = Palette::Role::accentSoft;
    look.foreground = selected ? Palette::Role::accent : Palette::Role::muted;
    return look;
}

CapsuleButton::CapsuleButton(const QString &title, const QString &symbol, const Look &look, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(look)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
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
    const int iconWidth = m_symbol.isEmpty() ? 0 : m_look.iconSize + (text().isEmpty() ? 0 : m_look.spacing);
    const int height = std::max(metrics.height(), m_look.iconSize);
    return {textWidth + iconWidth + 2 * m_look.paddingH, height + 2 * m_look.paddingV};
}

void CapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity * (isDown() ? 0.7 : 1.0));
    const QRectF area = rect();
    if (m_look.background) {
        QColor fill = Palette::color(*m_look.background);
        fill.setAlphaF(fill.alphaF() * m_look.backgroundOpacity);
        Painters::capsule(painter, area, fill);
    }
    const QColor ink = Palette::color(m_look.foreground);
    const QFontMetrics metrics(m_look.font);
    const int textWidth = metrics.horizontalAdvance(text());
    const int iconWidth = m_symbol.isEmpty() ? 0 : m_look.iconSize + (text().isEmpty() ? 0 : m_look.spacing);
    qreal x = (area.width() - textWidth - iconWidth) / 2.0;
    if (!m_symbol.isEmpty()) {
        const QPixmap icon = Icons::pixmap(m_symbol, ink, m_look.iconSize, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (area.height() - m_look.iconSize) / 2.0), icon);
        x += iconWidth;
    }
    painter.setFont(m_look.font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, textWidth + 1, area.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
