#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QWidget>

// A text of the subtitle strip: plain text in a fixed colour, wrapped into at
// most `maxLines` lines and as many as its height holds. When it does not fit
// it first shrinks, down to `minimumScale` of its size, then ends its last line
// with "…". The strip places it; it has no size of its own.
class StripLabel : public QWidget {
    Q_OBJECT

public:
    explicit StripLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setLook(const QFont &font, const QColor &colour, int maxLines, qreal minimumScale = 1.0);
    const QFont &font() const { return m_font; }

    // The font and lines as drawn at the current size.
    QFont shownFont() const { return fit(size()).font; }
    QStringList shownLines() const { return fit(size()).lines; }

    // The height of all its lines at `width`, with no limit on the height.
    int wantedHeight(int width) const;
    // One line, as small as it may shrink.
    int leastHeight() const;
    // As small as it may shrink, on as many of its lines as it needs: the least room in which it
    // is cut no more than it must be.
    int leastWholeHeight(int width) const;
    // The height of the lines it shows in a box of this size.
    int heightIn(QSize box) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Fit {
        QFont font;
        QStringList lines;
    };
    // Line breaks are worked out once per text, look and box: the strip repaints far more often.
    Fit fit(QSize box) const;
    Fit fitAnew(QSize box) const;
    // Its font shrunk as far as it may.
    QFont smallestFont() const;
    void forgetFits();

    QString m_text;
    QFont m_font;
    QColor m_colour = Qt::white;
    int m_maxLines = 1;
    qreal m_minimumScale = 1.0;
    mutable QHash<quint64, Fit> m_fits;
};
