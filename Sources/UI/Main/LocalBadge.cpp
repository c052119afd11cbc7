/*
 * A fixed-size capsule badge with a shield icon and a static label. sizeHint and paintEvent use
 * the same padding, icon size and gap, so the two agree.
 */
#include "UI/Main/LocalBadge.h"

#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/Painters.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int iconSize = 9;
QFont badgeFont()
{
    return Typography::font(11, Typography::Design::rounded);
}
} // namespace

LocalBadge::LocalBadge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("localBadge"));
    const QString help = QStringLiteral("识别和翻译全部在本机完成，不上传、免费");
    setToolTip(help);
    setAccessibleName(text());
    setAccessibleDescription(help);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString LocalBadge::text()
{
    return QStringLiteral("100% 本地 · 不联网");
}

QSize LocalBadge::sizeHint() const
{
    const QFontMetrics metrics(badgeFont());
    // The width is 8 padding, 9 icon, 4 gap, the text and 8 padding; the height is the font's
    // height plus 8.
    return {8 + iconSize + 4 + metrics.horizontalAdvance(text()) + 8, metrics.height() + 8};
}

void LocalBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Painters::capsule(painter, rect(), Palette::color(Palette::Role::accentSoft));
    const QColor accent = Palette::color(Palette::Role::accent);
    // The icon sits at x 8, centred vertically; the device pixel ratio is passed so it stays sharp
    // on high-density screens.
    painter.drawPixmap(QPointF(8, (height() - iconSize) / 2.0),
                       Icons::pixmap(QStringLiteral("checkmark.shield.fill"), accent, iconSize, devicePixelRatioF()));
    painter.setFont(badgeFont());
    painter.setPen(accent);
    // The text starts after the padding, icon and gap, matching sizeHint's layout.
    painter.drawText(QRectF(8 + iconSize + 4, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
