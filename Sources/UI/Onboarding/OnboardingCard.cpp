/*
 * Lays out a card's content in a vertical body inset 14 with items 8 apart, builds the shared
 * heading row for subclasses and paints the card's frame. addHeading appends to the body, so a
 * subclass calls it before adding anything meant to sit below the heading. setDone only swaps the
 * outline colour and schedules a repaint; the layout is untouched.
 */
#include "UI/Onboarding/OnboardingCard.h"

#include "UI/Onboarding/IconTile.h"
#include "UI/Onboarding/OnboardingRules.h"
#include "UI/Onboarding/OnboardingText.h"
#include "UI/Onboarding/StatusPill.h"
#include "UI/Theme/Appearance.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

OnboardingCard::OnboardingCard(QWidget *parent) : QWidget(parent)
{
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(14, 14, 14, 14);
    m_body->setSpacing(8);
}

QHBoxLayout *OnboardingCard::addHeading(const QString &symbol, const QString &title, StatusPill *pill,
                                        RoleLabel *detail)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // The tile is aligned to the top so a detail that wraps onto several lines grows downward
    // without moving the symbol.
    row->addWidget(new IconTile(symbol, this), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QFont titleFont = Typography::font(Typography::Style::body);
    titleFont.setWeight(QFont::DemiBold);
    auto *titleLabel = new RoleLabel(title, titleFont, Palette::Role::ink, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(pill);
    titleRow->addStretch(1);
    text->addLayout(titleRow);
    text->addWidget(detail);
    // Stretch 1 gives the text column all spare width; the 8 of spacing after it keeps a gap
    // before whatever the caller appends to the returned row.
    row->addLayout(text, 1);
    row->addSpacing(8);
    m_body->addLayout(row);
    return row;
}

void OnboardingCard::setDone(bool done)
{
    m_done = done;
    update();
}

void OnboardingCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px pen is drawn on whole pixels inside the widget instead of
    // straddling its edge, where half the line would be clipped.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Palette::color(Palette::Role::surface));
    QColor outline = Palette::color(Palette::Role::hairline);
    if (m_done) {
        outline = OnboardingRules::green().resolve(Appearance::isDark());
        outline.setAlphaF(0.35);
    }
    painter.setPen(QPen(outline, 1));
    painter.drawRoundedRect(area, 12, 12);
}
