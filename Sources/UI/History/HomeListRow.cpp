#include "UI/History/HomeListRow.h"

#include "UI/History/ConversationRow.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int checkSize = 18;
constexpr int spacing = 10;
} // namespace

HomeListRow::HomeListRow(const SessionRecord &record, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("listRow"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_card = new ConversationRow(record, this);
    layout->addWidget(m_card);
}

const SessionRecord &HomeListRow::record() const
{
    return m_card->record();
}

void HomeListRow::setRecord(const SessionRecord &record)
{
    if (!(record == m_card->record()))
        m_card->setRecord(record);
}

void HomeListRow::setCheckMark(std::optional<bool> checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    layout()->setContentsMargins(checked ? checkSize + spacing : 0, 0, 0, 0);
    update();
}

void HomeListRow::paintEvent(QPaintEvent *)
{
    if (!m_checked)
        return;
    QPainter painter(this);
    QColor colour = Palette::color(*m_checked ? Palette::Role::accent : Palette::Role::muted);
    if (!*m_checked)
        colour.setAlphaF(0.5f);
    const QString symbol = *m_checked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
    painter.drawPixmap(QPointF(0, (height() - checkSize) / 2.0),
                       Icons::pixmap(symbol, colour, checkSize, devicePixelRatioF()));
}

void HomeListRow::mousePressEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void HomeListRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void HomeListRow::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuRequested(event->globalPos());
}
