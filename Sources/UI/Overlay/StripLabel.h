#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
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
    Fit fitAnew(int width) const;
    void forgetFits();

    QString m_text;
    QFont m_font;
    QColor m_colour = Qt::white;
    int m_maxLines = 1;
    qreal m_minimumScale = 1.0;
    // Fits by width until the text or the look changes: the layout asks for the height several
    // times per change, and each fit may wrap the text at every step of shrinking.
    mutable QHash<int, Fit> m_fits;
    mutable int m_naturalWidth = -1;
};
