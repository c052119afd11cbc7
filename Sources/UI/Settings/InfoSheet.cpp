/*
 * Lays out the shared frame of the information sheets as one column: a header row (symbol, title,
 * stretch, closing button), a divider, and a scroll area whose inner widget holds the layout that
 * subclasses fill through contentLayout(). The symbol is drawn in the palette's text colour at
 * construction and again on every palette change, so it follows a theme switch.
 */
#include "UI/Settings/InfoSheet.h"

#include "UI/Theme/Icons.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/Divider.h"
#include "UI/Widgets/ScrollFocusFrame.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

InfoSheet::InfoSheet(const QString &title, const QString &symbol, QSize size, QWidget *parent, const QString &closeText,
                     int contentPadding)
    : SheetDialog(title, size, parent), m_symbol(symbol)
{
    auto *column = m_column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = m_header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("titleSymbol"));
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("title"));
    label->setFont(Typography::font(Typography::Style::headline, Typography::Design::plain));
    m_close = makeCloseButton(closeText, this);
    header->addWidget(m_icon);
    header->addSpacing(2);
    header->addWidget(label);
    header->addStretch(1);
    header->addWidget(m_close);
    column->addLayout(header);

    auto *divider = new Divider(this);
    divider->setObjectName(QStringLiteral("divider"));
    column->addWidget(divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    // A Tab stop, so the arrows and Page Down scroll a long text; read by the sheet's name.
    m_scroll->setAccessibleName(title + QStringLiteral("正文"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width and the horizontal bar stays off, so the content
    // never scrolls sideways, only down.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("content"));
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    m_scroll->setWidget(content);
    new ScrollFocusFrame(m_scroll);
    // Stretch factor 1 gives the scroll area all the height the header and divider leave.
    column->addWidget(m_scroll, 1);
    applySymbol();
}

void InfoSheet::addHeaderButton(QPushButton *button)
{
    // Not auto-default, so giving it focus does not make it the button that Return presses.
    button->setAutoDefault(false);
    // Inserted at the closing button's index, so each added button lands just left of it, and
    // buttons keep the order they were added in.
    m_header->insertWidget(m_header->indexOf(m_close), button);
}

void InfoSheet::addBelowHeader(QWidget *row)
{
    // Item 0 of the column is the header and item 1 the divider, so index 1 puts the row between
    // them; a row added later goes above an earlier one.
    m_column->insertWidget(1, row);
}

void InfoSheet::changeEvent(QEvent *event)
{
    SheetDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applySymbol();
}

void InfoSheet::applySymbol()
{
    // A 16-pixel pixmap at the widget's device pixel ratio, tinted with the current WindowText
    // colour.
    m_icon->setPixmap(Icons::pixmap(m_symbol, palette().color(QPalette::WindowText), 16, devicePixelRatioF()));
}
