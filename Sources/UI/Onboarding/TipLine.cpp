/*
 * Lays out one tip as a row: a small dot widget held to the top, then a wrapped label with stretch
 * 1 that takes the remaining width, so a long tip wraps beside the dot instead of under it.
 */
#include "UI/Onboarding/TipLine.h"

#include "UI/Onboarding/OnboardingText.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class Dot : public QWidget {
public:
    // The dot is 5 wide but 12 high, which leaves room to draw the 5 px circle lower down, from 7
    // to 12.
    explicit Dot(QWidget *parent) : QWidget(parent) { setFixedSize(5, 12); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The accent colour is read on every paint rather than stored.
        painter.setBrush(Palette::color(Palette::Role::accent));
        // 7 below the top, as the first line's middle.
        painter.drawEllipse(QRectF(0, 7, 5, 5));
    }
};

} // namespace

TipLine::TipLine(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Top alignment keeps the dot beside the first line when the text wraps onto several.
    layout->addWidget(new Dot(this), 0, Qt::AlignTop);
    auto *label = RoleLabel::wrapped(text, Typography::font(Typography::Style::callout), Palette::Role::muted, this);
    label->setObjectName(QStringLiteral("tip"));
    layout->addWidget(label, 1);
}
