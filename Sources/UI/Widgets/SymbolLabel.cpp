#include "UI/Widgets/SymbolLabel.h"

#include "UI/Theme/Icons.h"

#include <QEvent>

SymbolLabel::SymbolLabel(const QString &symbol, Palette::Role role, int iconSize, const QString &name, QWidget *parent)
    : QLabel(parent), m_symbol(symbol), m_role(role), m_iconSize(iconSize)
{
    setAccessibleName(name);
    setAlignment(Qt::AlignCenter);
    // The room a symbol button of this size takes, so a banner keeps its look.
    setFixedSize(iconSize + 2, iconSize + 2);
    paintSymbol();
}

void SymbolLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        paintSymbol();
}

void SymbolLabel::paintSymbol()
{
    setPixmap(Icons::pixmap(m_symbol, Palette::color(m_role), m_iconSize, devicePixelRatioF()));
}
