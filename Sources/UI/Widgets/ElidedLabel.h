#pragma once

#include "UI/Theme/Palette.h"

#include <QWidget>

// One line of plain text in a palette colour, cut with "…" at its end when it does not fit.
// Its accessible name is the whole text.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QFont &font, Palette::Role role, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setRole(Palette::Role role);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Palette::Role m_role;
};
