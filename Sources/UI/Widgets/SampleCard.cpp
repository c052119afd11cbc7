/*
 * A fixed sample card: two RoleLabels stacked in a vertical layout with 12-pixel margins and
 * 4-pixel spacing, with a rounded outline painted around them. 300 is both its maximum width and
 * its width hint; its height comes from the layout.
 */
#include "UI/Widgets/SampleCard.h"

#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int widest = 300;

} // namespace

SampleCard::SampleCard(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    setMaximumWidth(widest);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    // The English line is serif 13 at 0.8 opacity; the Chinese line below it is medium 15 at full
    // opacity, both muted.
    layout->addWidget(new RoleLabel(QStringLiteral("Hello! Nice to meet you."),
                                    Typography::font(13, Typography::Design::serif), Palette::Role::muted, this, 0.8));
    layout->addWidget(new RoleLabel(QStringLiteral("你好呀！很高兴认识你。"),
                                    Typography::font(15, Typography::Design::plain, QFont::Medium),
                                    Palette::Role::muted, this));
}

QSize SampleCard::sizeHint() const
{
    // As wide as it may be: a centred card is given its hint, not the room beside it.
    return {widest, QWidget::sizeHint().height()};
}

void SampleCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor stroke = Palette::color(Palette::Role::muted);
    // setAlphaF replaces the muted colour's alpha with 0.3 rather than scaling it.
    stroke.setAlphaF(0.3f);
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(Qt::NoBrush);
    // The 1-pixel pen is centred on its path, so the 0.5 inset keeps the whole stroke inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
