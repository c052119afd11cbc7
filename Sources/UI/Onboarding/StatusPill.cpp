/*
 * Draws the status capsule from a PillLook. setLook stores the look, names the widget with its
 * text for screen readers, and asks for a new size and a repaint. sizeHint and paintEvent both use
 * pillFont, so the measured text matches the drawn text.
 */
#include "UI/Onboarding/StatusPill.h"

#include "UI/Theme/Appearance.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/Painters.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont pillFont()
{
    return Typography::font(Typography::pixelSize(Typography::Style::caption2), Typography::Design::rounded,
                            QFont::Medium);
}

} // namespace

StatusPill::StatusPill(QWidget *parent) : QWidget(parent)
{
    // With a fixed size policy, layouts keep the capsule at its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusPill::setLook(const OnboardingRules::PillLook &look)
{
    m_look = look;
    setAccessibleName(look.text);
    // The text's width changes the size hint, so the layout has to be told.
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const
{
    const QFontMetrics metrics(pillFont());
    // The 14 and 4 are 7 and 2 on each side: text 30 px wide in a font 13 px high gives 44 × 17.
    return {metrics.horizontalAdvance(m_look.text) + 14, metrics.height() + 4};
}

void StatusPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is resolved against the light or dark appearance on every paint, so a change of
    // appearance shows at the next repaint.
    const QColor ink = OnboardingRules::resolve(m_look.colour, Appearance::isDark());
    QColor fill = ink;
    fill.setAlphaF(0.12);
    Painters::capsule(painter, rect(), fill);
    painter.setFont(pillFont());
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, m_look.text);
}
