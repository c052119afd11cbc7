#pragma once

#include "UI/Theme/Palette.h"

#include <QFont>
#include <QTextLayout>
#include <QWidget>

// A line of plain text in a palette colour whose digits are set in a monospaced font and
// everything else in the label's own font: a number that counts keeps its width, while the
// words and separators around it keep their usual spacing.
class DigitsLabel : public QWidget {
    Q_OBJECT

public:
    DigitsLabel(const QFont &font, const QFont &digits, Palette::Role role, QWidget *parent = nullptr);

    QString text() const { return m_layout.text(); }
    // Laid out once here; painting draws what was laid out.
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont m_digits;
    Palette::Role m_role;
    QTextLayout m_layout;
};
