/*
 * Builds the usage guide inside an InfoSheet, one titled block per entry of HelpText::sections(),
 * with the title and body labels kept in the same order for sectionTitles() and sectionBodies().
 * When a later section was asked for, showEvent scrolls it into view.
 */
#include "UI/Settings/HelpView.h"

#include "UI/Settings/HelpText.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/SecondaryLabel.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

HelpView::HelpView(QWidget *parent, int scrollToSection)
    : InfoSheet(QStringLiteral("使用指南"), QStringLiteral("questionmark.circle"), QSize(560, 520), parent)
    , m_scrollToSection(scrollToSection)
{
    setObjectName(QStringLiteral("help"));
    QVBoxLayout *content = contentLayout();
    content->setSpacing(18);
    QFont titleFont = Typography::font(Typography::Style::callout, Typography::Design::plain);
    titleFont.setWeight(QFont::DemiBold);
    const QFont bodyFont = Typography::font(Typography::Style::callout, Typography::Design::plain);
    int index = 0;
    for (const HelpText::Section &section : HelpText::sections()) {
        auto *block = new QWidget(content->parentWidget());
        block->setObjectName(QStringLiteral("section%1").arg(index++));
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto *title = new QLabel(section.title, block);
        title->setTextFormat(Qt::PlainText);
        title->setFont(titleFont);
        auto *body = new SecondaryLabel(section.body, bodyFont, block);
        column->addWidget(title);
        column->addWidget(body);
        content->addWidget(block);
        m_titles << title;
        m_bodies << body;
    }
    content->addStretch(1);
}

void HelpView::showEvent(QShowEvent *event)
{
    InfoSheet::showEvent(event);
    // Section 0 already sits at the top, so it is skipped, and an index that is negative or past
    // the last section is ignored.
    if (m_scrollToSection <= 0 || m_scrollToSection >= m_titles.size())
        return;
    // Once laid out: the section's top at the top of the view, as far as the scroll goes.
    QTimer::singleShot(0, this, [this] {
        const QWidget *block = m_titles[m_scrollToSection]->parentWidget();
        // The block's y includes the content padding, so subtracting it puts the section where the
        // first one sits: with the padding of 16 and a block at y 140, the bar goes to 124, and
        // QScrollBar clamps anything past its maximum.
        scrollArea()->verticalScrollBar()->setValue(block->y() - contentLayout()->contentsMargins().top());
    });
}
