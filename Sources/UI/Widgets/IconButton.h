#pragma once

#include "UI/Theme/Palette.h"

#include <QAbstractButton>

class QMenu;

// A borderless button that is one symbol, tinted at paint time (`muted` by default): the
// toolbar's tool icons, the scene menu, the banners' close button, the stethoscope. Its help text
// is both tool tip and accessible name. With a menu, a click pops the menu up under it.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(const QString &symbol, const QString &help, QWidget *parent = nullptr, int iconSize = 15);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setHelp(const QString &help);
    void setRole(Palette::Role role);
    void setMenu(QMenu *menu);
    QMenu *menu() const { return m_menu; }
    // No margin around the symbol: a row of them stands at its layout's spacing alone.
    void fitToSymbol();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    Palette::Role m_role = Palette::Role::muted;
    int m_iconSize;
    int m_margin = 2;
    QMenu *m_menu = nullptr;
};
