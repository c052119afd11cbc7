#pragma once

#include "UI/Theme/Palette.h"

#include <QLabel>

// A symbol that only shows something, tinted in a palette colour: a screen reader reads it as a
// picture with its name, and neither Tab nor a click stops at it.
class SymbolLabel : public QLabel {
    Q_OBJECT

public:
    SymbolLabel(const QString &symbol, Palette::Role role, int iconSize, const QString &name,
                QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbol();

    QString m_symbol;
    Palette::Role m_role;
    int m_iconSize;
};
