#include "UI/Widgets/IconButton.h"

#include "UI/Theme/Icons.h"
#include "UI/Widgets/ButtonAccessible.h"
#include "UI/Widgets/FocusFrame.h"

#include <QAccessible>
#include <QMenu>
#include <QPainter>

IconButton::IconButton(const QString &symbol, const QString &help, QWidget *parent, int iconSize)
    : QAbstractButton(parent), m_symbol(symbol), m_iconSize(iconSize)
{
    // Before the name is set: a screen reader told of it would be handed Qt's plain button.
    ButtonAccessible::install();
    setHelp(help);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it, a click does not take the focus: Return and Space stay the window's after a click.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_menu)
            m_menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

void IconButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void IconButton::setHelp(const QString &help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void IconButton::setRole(Palette::Role role)
{
    m_role = role;
    update();
}

void IconButton::setMenu(QMenu *menu)
{
    m_menu = menu;
    // A screen reader hears the menu open and close.
    auto expanded = [this] {
        QAccessible::State changed;
        changed.expanded = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    };
    connect(menu, &QMenu::aboutToShow, this, expanded);
    connect(menu, &QMenu::aboutToHide, this, expanded, Qt::QueuedConnection); // once it is gone
}

void IconButton::fitToSymbol()
{
    m_margin = 0;
    updateGeometry();
}

QSize IconButton::sizeHint() const
{
    return {m_iconSize + m_margin, m_iconSize + m_margin};
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity((isEnabled() ? 1.0 : 0.4) * (isDown() ? 0.6 : 1.0));
    const QPixmap icon = Icons::pixmap(m_symbol, Palette::color(m_role), m_iconSize, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0), icon);
    painter.setOpacity(1.0);
    FocusFrame::paint(painter, this, rect());
}
