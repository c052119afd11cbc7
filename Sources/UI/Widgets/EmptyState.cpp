/*
 * Puts the title and message between two equal stretches, so they sit centred in a vertical
 * layout. The labels take their colours from Palette::color rather than from the widget's palette.
 * For that reason, the ink and muted colours are written into each label's WindowText again on
 * every palette change. setFigure places a widget above the title and deletes any figure set
 * before.
 */
#include "UI/Widgets/EmptyState.h"

#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString &title, const QString &message, QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(8);
    m_layout->addStretch(1);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Typography::font(Typography::Style::title3));
    m_title->setAlignment(Qt::AlignCenter);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("emptyMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(Typography::font(Typography::Style::callout));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_layout->addWidget(m_title);
    m_layout->addWidget(m_message);
    m_layout->addStretch(1);
    applyColours();
}

void EmptyState::setFigure(QWidget *figure)
{
    delete m_figure;
    m_figure = figure;
    if (figure)
        m_layout->insertWidget(1, figure, 0, Qt::AlignHCenter);
}

QString EmptyState::title() const
{
    return m_title->text();
}

QString EmptyState::message() const
{
    return m_message->text();
}

void EmptyState::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Both an own and an application palette change can bring other palette colours, so both
    // labels are recoloured.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColours();
}

void EmptyState::applyColours()
{
    for (auto [label, role] : {std::pair{m_title, Palette::Role::ink}, std::pair{m_message, Palette::Role::muted}}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Palette::color(role));
        label->setPalette(palette);
    }
}
