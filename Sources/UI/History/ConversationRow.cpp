/*
 * Draws one card of the conversation list by hand. `setRecord` keeps the record and derives its
 * meta line once, and the size hints and `paintEvent` reuse that line. Layout rests on the
 * constants below, so `cardHeight`, `sizeHint` and `paintEvent` agree only while they share them.
 * The title and meta lines are elided to the width left after the padding and the chevron.
 */
#include "UI/History/ConversationRow.h"

#include "UI/History/ConversationText.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/FocusFrame.h"
#include "UI/Widgets/Painters.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Horizontal padding counts on both sides, and the chevron and its gap are added, so 14·2 + 12 +
// 11 = 51 pixels of every row never hold text.
constexpr int paddingH = 14;
constexpr int paddingV = 11;
constexpr int lineSpacing = 4;
constexpr int chevronSize = 11;
constexpr int chevronGap = 12;

QFont titleFont()
{
    QFont font = Typography::font(Typography::Style::body);
    font.setWeight(QFont::Medium);
    return font;
}

QFont metaFont()
{
    return Typography::font(Typography::Style::caption);
}

} // namespace

ConversationRow::ConversationRow(const SessionRecord &record, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("conversationRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setRecord(record);
}

void ConversationRow::setRecord(const SessionRecord &record)
{
    m_record = record;
    // Computed here rather than on paint, so each repaint and size hint reuses the same string;
    // the accessible description is this line too.
    m_meta = ConversationText::rowMeta(record);
    setAccessibleName(record.title);
    setAccessibleDescription(m_meta);
    update();
}

int ConversationRow::cardHeight()
{
    return paddingV * 2 + QFontMetrics(titleFont()).height() + lineSpacing + QFontMetrics(metaFont()).height();
}

QSize ConversationRow::sizeHint() const
{
    // Wide enough to show the whole meta line unelided; the title's width is not measured.
    return {QFontMetrics(metaFont()).horizontalAdvance(m_meta) + paddingH * 2 + chevronGap + chevronSize, cardHeight()};
}

QSize ConversationRow::minimumSizeHint() const
{
    return {paddingH * 2 + chevronGap + chevronSize, sizeHint().height()};
}

void ConversationRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Painters::card(painter, QRectF(rect()));

    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics metaMetrics(metaFont());
    const int textWidth = width() - paddingH * 2 - chevronGap - chevronSize;
    const int contentHeight = titleMetrics.height() + lineSpacing + metaMetrics.height();
    // Centres the two lines when the row is taller than `cardHeight`.
    const int top = (height() - contentHeight) / 2;

    QString title = m_record.title;
    // Newlines become spaces so a multi-line title stays on its single line before eliding.
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.setFont(titleFont());
    painter.setPen(Palette::color(Palette::Role::ink));
    painter.drawText(QRect(paddingH, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
    painter.setFont(metaFont());
    painter.setPen(Palette::color(Palette::Role::muted));
    painter.drawText(QRect(paddingH, top + titleMetrics.height() + lineSpacing, textWidth, metaMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, metaMetrics.elidedText(m_meta, Qt::ElideRight, textWidth));

    QColor chevron = Palette::color(Palette::Role::muted);
    chevron.setAlphaF(0.5f);
    const QPixmap icon = Icons::pixmap(QStringLiteral("chevron.right"), chevron, chevronSize, devicePixelRatioF());
    painter.drawPixmap(QPointF(width() - paddingH - chevronSize, (height() - chevronSize) / 2.0), icon);
    // The row around the card takes the keyboard; its frame is drawn on the card.
    if (parentWidget())
        FocusFrame::paint(painter, parentWidget(), rect());
}
