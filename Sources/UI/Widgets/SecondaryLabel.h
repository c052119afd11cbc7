#pragma once

#include <QLabel>

// Plain text in the secondary foreground style (the window text, faded), in a given font; wraps.
// Follows palette changes, so it reads in light and dark.
class SecondaryLabel : public QLabel {
    Q_OBJECT

public:
    SecondaryLabel(const QString &text, const QFont &font, QWidget *parent = nullptr);

    // The secondary foreground colour of `palette`.
    static QColor secondary(const QPalette &palette);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColour();
    bool m_applying = false;
};
