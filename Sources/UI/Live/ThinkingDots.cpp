/*
 * Draws three accent dots whose alpha comes from LiveRows::thinkingDotOpacity at the shared
 * FrameTicker's time. The constructor subscribes the widget to that ticker at 12 per second, so
 * the dots keep animating without a timer of their own.
 */
#include "UI/Live/ThinkingDots.h"

#include "UI/Live/LiveRows.h"
#include "UI/Theme/Palette.h"
#include "UI/Widgets/FrameTicker.h"

#include <QPainter>

namespace {

constexpr int dot = 6;
constexpr int spacing = 5;
constexpr int paddingV = 6;

} // namespace

ThinkingDots::ThinkingDots(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("thinkingDots"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FrameTicker::shared().subscribe(this, 12);
}

QSize ThinkingDots::sizeHint() const
{
    // With 6 px dots and 5 px gaps this is 3*6+2*5 = 28 px wide and 6+2*6 = 18 px tall.
    return {3 * dot + 2 * spacing, dot + 2 * paddingV};
}

void ThinkingDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double t = FrameTicker::shared().now();
    const QColor accent = Palette::color(Palette::Role::accent);
    for (int i = 0; i < 3; ++i) {
        QColor colour = accent;
        // The dot's index goes in with the time, so each dot gets its own opacity at the same
        // moment.
        colour.setAlphaF(LiveRows::thinkingDotOpacity(t, i));
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(i * (dot + spacing), paddingV, dot, dot));
    }
}
