#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

// A text of the subtitle strip: plain text in a fixed colour, wrapped into at
// most `maxLines` lines. When it does not fit it first shrinks, down to
// `minimumScale` of its size, then ends its last line with "…".
class StripLabel : public QWidget {
    Q_OBJECT

public:
    explicit StripLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setLook(const QFont &font, const QColor &colour, int maxLines, qreal minimumScale = 1.0);
    const QFont &font() const { return m_font; }

    // The font and lines as drawn at the current width.
    QFont shownFont() const { return fit(width()).font; }
    QStringList shownLines() const { return fit(width()).lines; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Fit {
        QFont font;
        QStringList lines;
    };
    Fit fit(int width) const;

    QString m_text;
    QFont m_font;
    QColor m_colour = Qt::white;
    int m_maxLines = 1;
    qreal m_minimumScale = 1.0;
};
