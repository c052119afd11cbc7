/*
 * A strip with an ear icon and an elided hint, painted over a tinted background; callers set and
 * read the hint text through setHint and hint.
 */
#include "UI/Main/SilenceBanner.h"

#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/ElidedLabel.h"
#include "UI/Widgets/IconButton.h"

#include <QHBoxLayout>
#include <QPainter>

SilenceBanner::SilenceBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("silenceBanner"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(8);
    auto *icon = new IconButton(QStringLiteral("ear.trianglebadge.exclamationmark"), QString(), this, 14);
    // The icon lets mouse events pass through and takes no focus, so it acts as a picture and not
    // as a button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setFocusPolicy(Qt::NoFocus);
    // Only a picture, but a screen reader lists it: it says what the banner is.
    icon->setAccessibleName(QStringLiteral("没有听到声音"));
    m_hint = new ElidedLabel(Typography::font(Typography::Style::callout), Palette::Role::muted, this);
    m_hint->setObjectName(QStringLiteral("silenceHint"));
    layout->addWidget(icon);
    layout->addWidget(m_hint, 1);
}

void SilenceBanner::setHint(const QString &hint)
{
    m_hint->setText(hint);
}

QString SilenceBanner::hint() const
{
    return m_hint->text();
}

void SilenceBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Canvas is painted first and accentSoft at 35% opacity goes over it, so the tint looks the
    // same whatever lies beneath the widget.
    painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
    QColor background = Palette::color(Palette::Role::accentSoft);
    background.setAlphaF(0.35);
    painter.fillRect(rect(), background);
}
