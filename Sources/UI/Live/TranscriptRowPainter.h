#pragma once

#include "UI/Live/LiveRows.h"
#include "UI/Theme/Palette.h"
#include "UI/Widgets/TextLayouts.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <optional>

class TranscriptModel;

// Paints the live list's rows in a centred column at most 640 wide, padded 28
// at the sides, 20 above the first row, 20 between rows and under the last.
// A final row: the channel tag on an `accentSoft` capsule, the English in the
// serif design in `muted`, under it the Chinese in `ink`, three thinking dots or,
// when its translation failed, a short note in `muted`;
// a line spoken in Chinese alone, large, in `ink`. A partial row: its tag in
// `muted`, the text in `ink` at 0.65 with a pulsing dot after it, under it the
// draft. Text is laid out as plain characters. Row heights are measured once
// per row and kept until the column width or the text scale changes.
class TranscriptRowPainter : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The text-style fonts follow the list's scale; the fixed sizes do not.
    struct Fonts {
        QFont english; // callout, serif
        QFont large;   // title3, medium: the Chinese line and a line spoken in Chinese
        QFont tag;     // 10, rounded, medium
        QFont draft;   // 16, medium
    };
    static Fonts fonts(double textScale);

    // Where a row's pieces go, from the top left of its content (the column
    // inside its padding).
    struct FinalGeometry {
        std::optional<QRectF> tag;
        QRectF english;
        std::optional<QRectF> chinese;
        std::optional<QRectF> dots;
        std::optional<QRectF> failure;
        qreal height = 0;
    };
    struct PartialGeometry {
        std::optional<QRectF> tag;
        QRectF text;
        QRectF dot;
        std::optional<QRectF> draft;
        qreal height = 0;
    };
    FinalGeometry finalGeometry(const LiveRows::SegmentContent &row, qreal width) const;
    PartialGeometry partialGeometry(const LiveRows::VolatileEntry &row, qreal width) const;

    static constexpr int columnWidth = 640;
    static constexpr int sidePadding = 28;
    static constexpr int rowGap = 20;

    explicit TranscriptRowPainter(TranscriptModel &model, QObject *parent = nullptr);

    double textScale() const { return m_scale; }
    const Fonts &currentFonts() const { return m_fonts; }
    // Both drop the measured heights when they change something.
    void setTextScale(double scale);
    void setViewWidth(int width);
    int viewWidth() const { return m_width; }
    // The column's content box inside a row's rectangle.
    QRectF contentRect(const QRect &rowRect, int row) const;
    // What a frame of the clock changes in a row, in the rectangle's coordinates: the thinking or
    // pulsing dots, and a translation fading in. Empty when the row has none.
    QRect movingArea(const QRect &rowRect, int row) const;
    QRect fadingArea(const QRect &rowRect, int row) const;
    // How many texts the rows have laid out so far: repainting what is shown adds none.
    qint64 layoutsMade() const { return m_layouts.layoutsMade(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    enum class Piece { english, large, tag, draft };
    // `text` wrapped to `width` in the piece's font, kept for the rows that are
    // painted again (the visible ones scroll by on every new line).
    const QTextLayout &laidOut(Piece piece, const QString &text, qreal width) const;
    qreal contentWidth() const;
    int measure(int row) const;
    void paintFinal(QPainter &painter, const LiveRows::SegmentContent &row, const QRectF &box,
                    qreal chineseOpacity) const;
    void paintPartial(QPainter &painter, const LiveRows::VolatileEntry &row, const QRectF &box) const;
    void forgetHeights();
    void drawText(QPainter &painter, Piece piece, const QString &text, const QRectF &rect, Palette::Role role,
                  qreal opacity = 1.0) const;
    static void drawLayout(QPainter &painter, const QTextLayout &layout, const QPointF &at, Palette::Role role,
                           qreal opacity = 1.0);
    // A channel tag on one line, laid out once.
    QTextLine tagLine(const QString &tag) const;

    TranscriptModel &m_model;
    double m_scale = 1.0;
    Fonts m_fonts;
    int m_width = 0;
    // Content heights by row (without the gaps); -1 while unmeasured.
    mutable QList<int> m_heights;
    TextLayouts m_layouts;
};
