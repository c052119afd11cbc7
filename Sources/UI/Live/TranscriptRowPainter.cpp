/*
 * Measures and paints the transcript rows itself, without widgets per row. finalGeometry stacks
 * tag, line, translation, failure note and thinking dots. partialGeometry puts the tag and the
 * pulse dot on the text's last baseline, with the draft caption below. measure caches each row's
 * rounded height in m_heights, where -1 means unknown, and the model's insert, remove, change and
 * reset signals keep that cache aligned with the rows. A change of text scale, or of the column
 * width actually used, clears both the heights and the text layouts. movingArea and fadingArea
 * give the list the small rectangles to repaint for the dots and the translation fade.
 */
#include "UI/Live/TranscriptRowPainter.h"

#include "UI/Live/TranscriptModel.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/FrameTicker.h"
#include "UI/Widgets/Painters.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

using Typography::Design;
using Typography::Style;

namespace {

constexpr qreal rowSpacing = 5;     // tag, line, translation
constexpr qreal partialSpacing = 4; // partial line, draft
constexpr qreal tagGap = 6;
// The dot size, gap and padding are the same as ThinkingDots', so the painted dots fill the same
// 28 by 18 px box.
constexpr qreal dot = 6;
constexpr qreal dotSpacing = 5;
constexpr qreal dotsPadding = 6;

// Tags never wrap: they are laid out once at this width, whatever the row's.
constexpr qreal unwrapped = 10000;

} // namespace

TranscriptRowPainter::Fonts TranscriptRowPainter::fonts(double textScale)
{
    // English is the serif callout and large is title3's pixel size, both multiplied by textScale.
    // The tag (10) and draft (16) fonts do not follow the text scale.
    return {Typography::font(Style::callout, Design::serif, textScale),
            Typography::font(Typography::pixelSize(Style::title3) * textScale, Design::plain, QFont::Medium),
            Typography::font(10, Design::rounded, QFont::Medium), Typography::font(16, Design::plain, QFont::Medium)};
}

TranscriptRowPainter::TranscriptRowPainter(TranscriptModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_fonts(fonts(1.0))
{
    // New rows get -1 at their own place, so the cached heights of later rows move down with their
    // rows.
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { m_heights.insert(first, last - first + 1, -1); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        // The count is clamped to what the cache holds: measure only grows m_heights on demand, so
        // it can be shorter than the model.
        m_heights.remove(first, std::min<qsizetype>(last - first + 1, m_heights.size() - first));
    });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // Changed rows forget their height so the next measure lays them out again. Rows
                // beyond the cache's end are skipped.
                for (int row = topLeft.row(); row <= bottomRight.row() && row < m_heights.size(); ++row)
                    m_heights[row] = -1;
            });
    connect(&model, &QAbstractItemModel::modelReset, this, &TranscriptRowPainter::forgetHeights);
}

void TranscriptRowPainter::setTextScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_fonts = fonts(scale);
    forgetHeights();
}

void TranscriptRowPainter::setViewWidth(int width)
{
    // Past the column's largest width the rows keep their measure.
    const bool columnChanged = std::min(width, columnWidth) != std::min(m_width, columnWidth);
    m_width = width;
    if (columnChanged)
        forgetHeights();
}

void TranscriptRowPainter::forgetHeights()
{
    // Filling with -1 keeps the cache's size, so it stays aligned with the model's rows.
    m_heights.fill(-1);
    m_layouts.clear();
}

const QTextLayout &TranscriptRowPainter::laidOut(Piece piece, const QString &text, qreal width) const
{
    // Any piece other than english, large or tag falls to the draft font.
    const QFont &font = piece == Piece::english ? m_fonts.english
                        : piece == Piece::large ? m_fonts.large
                        : piece == Piece::tag   ? m_fonts.tag
                                                : m_fonts.draft;
    // m_layouts returns the layout for the piece's index, font, text and width; forgetHeights
    // clears it along with the heights.
    return m_layouts.laidOut(int(piece), font, text, width);
}

QTextLine TranscriptRowPainter::tagLine(const QString &tag) const
{
    // The huge width keeps a tag on one line, so only its first line is ever read.
    return laidOut(Piece::tag, tag, unwrapped).lineAt(0);
}

void TranscriptRowPainter::drawLayout(QPainter &painter, const QTextLayout &layout, const QPointF &at,
                                      Palette::Role role, qreal opacity)
{
    QColor colour = Palette::color(role);
    // The palette colour's own alpha is multiplied by the opacity, so a translucent role stays
    // proportionally translucent when faded.
    colour.setAlphaF(colour.alphaF() * opacity);
    painter.setPen(colour);
    layout.draw(&painter, at);
}

void TranscriptRowPainter::drawText(QPainter &painter, Piece piece, const QString &text, const QRectF &rect,
                                    Palette::Role role, qreal opacity) const
{
    drawLayout(painter, laidOut(piece, text, rect.width()), rect.topLeft(), role, opacity);
}

qreal TranscriptRowPainter::contentWidth() const
{
    // Uses the view width up to columnWidth, minus padding on both sides. It is at least 1 px so a
    // very narrow view never gives a zero or negative layout width.
    return std::max(1, std::min(m_width, columnWidth) - 2 * sidePadding);
}

QRectF TranscriptRowPainter::contentRect(const QRect &rowRect, int row) const
{
    // The column is centred in the row. For a 1000 px row and, say, a 700 px column, the text
    // starts 150 px plus sidePadding from the row's left.
    const int column = std::min(rowRect.width(), columnWidth);
    // Whole pixels, so the text is not smeared across two.
    const int left = rowRect.x() + (rowRect.width() - column) / 2 + sidePadding;
    // Only row 0 starts rowGap lower, matching the extra gap sizeHint gives that row alone; the
    // box's height is the cached measure.
    return {qreal(left), qreal(rowRect.y() + (row == 0 ? rowGap : 0)), contentWidth(), qreal(measure(row))};
}

TranscriptRowPainter::FinalGeometry TranscriptRowPainter::finalGeometry(const LiveRows::SegmentContent &row,
                                                                        qreal width) const
{
    FinalGeometry geometry;
    qreal y = 0;
    if (row.tag) {
        const QTextLine tag = tagLine(*row.tag);
        // The capsule is 12 px wider and 4 px taller than the tag's text; paintFinal centres the
        // text inside it.
        geometry.tag = QRectF(0, 0, tag.naturalTextWidth() + 12, tag.height() + 4);
        y = geometry.tag->bottom() + rowSpacing;
    }
    const Piece englishPiece = row.spokenChinese ? Piece::large : Piece::english;
    // A line spoken in Chinese is measured in the large font, matching how paintFinal draws it.
    geometry.english = QRectF(0, y, width, TextLayouts::measured(laidOut(englishPiece, row.english, width)).height);
    y = geometry.english.bottom();
    if (row.chinese) {
        geometry.chinese =
            QRectF(0, y + rowSpacing, width, TextLayouts::measured(laidOut(Piece::large, *row.chinese, width)).height);
        y = geometry.chinese->bottom();
    }
    if (row.translationFailed) {
        const QString note = LiveRows::translationFailedNote();
        geometry.failure =
            QRectF(0, y + rowSpacing, width, TextLayouts::measured(laidOut(Piece::draft, note, width)).height);
        y = geometry.failure->bottom();
    }
    if (row.thinking) {
        // The thinking dots sit one rowSpacing below whatever came last, in a 28 by 18 px box.
        geometry.dots = QRectF(0, y + rowSpacing, 3 * dot + 2 * dotSpacing, dot + 2 * dotsPadding);
        y = geometry.dots->bottom();
    }
    // The height ends at the last piece, with no trailing space; the gap between rows comes from
    // sizeHint.
    geometry.height = y;
    return geometry;
}

TranscriptRowPainter::PartialGeometry TranscriptRowPainter::partialGeometry(const LiveRows::VolatileEntry &row,
                                                                            qreal width) const
{
    PartialGeometry geometry;
    const std::optional<QTextLine> tag = row.tag ? std::optional(tagLine(*row.tag)) : std::nullopt;
    const qreal tagWidth = tag ? tag->naturalTextWidth() : 0;
    const qreal x = tag ? tagWidth + tagGap : 0;
    // The text's width leaves room for the tag and a gap on its left, and for a gap and the dot
    // after its last line. It is never below 1 px.
    const qreal textWidth = std::max<qreal>(1, width - x - tagGap - dot);
    const TextLayouts::Measured text = TextLayouts::measured(laidOut(Piece::english, row.text, textWidth));
    geometry.text = QRectF(x, 0, textWidth, text.height);
    // The tag and the dot stand on the last line's baseline.
    geometry.dot = QRectF(x + text.lastLineWidth + tagGap, text.lastBaseline - dot, dot, dot);
    qreal y = text.height;
    if (tag) {
        // Lifting the tag by its ascent puts its baseline on the text's last baseline. A tag
        // taller than the text extends the row's height.
        geometry.tag = QRectF(0, text.lastBaseline - tag->ascent(), tagWidth, tag->height());
        y = std::max(y, geometry.tag->bottom());
    }
    if (const std::optional<QString> caption = LiveRows::draftCaption(row.draft)) {
        geometry.draft =
            QRectF(0, y + partialSpacing, width, TextLayouts::measured(laidOut(Piece::draft, *caption, width)).height);
        y = geometry.draft->bottom();
    }
    geometry.height = y;
    return geometry;
}

QRect TranscriptRowPainter::movingArea(const QRect &rowRect, int row) const
{
    const QRectF box = contentRect(rowRect, row);
    std::optional<QRectF> dots;
    if (m_model.isFinal(row))
        dots = finalGeometry(m_model.finalRow(row), box.width()).dots;
    else
        dots = partialGeometry(m_model.partialRow(row), box.width()).dot;
    // Whole pixels around the antialiased edges.
    return dots ? dots->translated(box.topLeft()).toAlignedRect().adjusted(-1, -1, 1, 1) : QRect();
}

QRect TranscriptRowPainter::fadingArea(const QRect &rowRect, int row) const
{
    // Only final rows carry a translation that fades in.
    if (!m_model.isFinal(row))
        return {};
    const QRectF box = contentRect(rowRect, row);
    const std::optional<QRectF> chinese = finalGeometry(m_model.finalRow(row), box.width()).chinese;
    return chinese ? chinese->translated(box.topLeft()).toAlignedRect().adjusted(-1, -1, 1, 1) : QRect();
}

int TranscriptRowPainter::measure(int row) const
{
    // The cache grows on demand to the model's row count, with -1 for the rows it lacked.
    if (m_heights.size() < m_model.rowCount())
        m_heights.resize(m_model.rowCount(), -1);
    int &height = m_heights[row];
    if (height < 0) {
        const qreal exact = m_model.isFinal(row) ? finalGeometry(m_model.finalRow(row), contentWidth()).height
                                                 : partialGeometry(m_model.partialRow(row), contentWidth()).height;
        // Rounding up gives whole-pixel rows that never clip their text: an exact 41.2 px becomes
        // 42.
        height = int(std::ceil(exact));
    }
    return height;
}

QSize TranscriptRowPainter::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int row = index.row();
    // Every row spans the view's width and gets rowGap below it; row 0 also gets rowGap above.
    return {m_width, measure(row) + rowGap + (row == 0 ? rowGap : 0)};
}

void TranscriptRowPainter::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    const QRectF box = contentRect(option.rect, row);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The selection card reaches 10 px past the text at the sides and 6 px above and below, with
    // 10 px corners.
    if (option.state & QStyle::State_Selected)
        Painters::card(*painter, box.adjusted(-10, -6, 10, 6), 10);
    if (m_model.isFinal(row))
        paintFinal(*painter, m_model.finalRow(row), box, m_model.chineseOpacity(row));
    else
        paintPartial(*painter, m_model.partialRow(row), box);
    painter->restore();
}

void TranscriptRowPainter::paintFinal(QPainter &painter, const LiveRows::SegmentContent &row, const QRectF &box,
                                      qreal chineseOpacity) const
{
    const FinalGeometry geometry = finalGeometry(row, box.width());
    const QPointF origin = box.topLeft();
    // Both the geometry and the content are checked before the optional tag is dereferenced.
    if (geometry.tag && row.tag) {
        const QRectF tag = geometry.tag->translated(origin);
        Painters::capsule(painter, tag, Palette::color(Palette::Role::accentSoft));
        const QTextLine line = tagLine(*row.tag);
        // The text is centred by moving from the capsule's centre back by half the line's natural
        // width and half its height.
        drawLayout(painter, laidOut(Piece::tag, *row.tag, unwrapped),
                   tag.center() - QPointF(line.naturalTextWidth() / 2, line.height() / 2), Palette::Role::accent);
    }
    drawText(painter, row.spokenChinese ? Piece::large : Piece::english, row.english,
             geometry.english.translated(origin), row.spokenChinese ? Palette::Role::ink : Palette::Role::muted);
    if (geometry.chinese && row.chinese)
        drawText(painter, Piece::large, *row.chinese, geometry.chinese->translated(origin), Palette::Role::ink,
                 chineseOpacity);
    if (geometry.failure)
        drawText(painter, Piece::draft, LiveRows::translationFailedNote(), geometry.failure->translated(origin),
                 Palette::Role::muted);
    if (geometry.dots) {
        const double t = FrameTicker::shared().now();
        const QRectF dots = geometry.dots->translated(origin);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            QColor colour = Palette::color(Palette::Role::accent);
            // Each dot takes its opacity from its index and the shared clock, as ThinkingDots
            // does.
            colour.setAlphaF(LiveRows::thinkingDotOpacity(t, i));
            painter.setBrush(colour);
            painter.drawEllipse(QRectF(dots.x() + i * (dot + dotSpacing), dots.y() + dotsPadding, dot, dot));
        }
    }
}

void TranscriptRowPainter::paintPartial(QPainter &painter, const LiveRows::VolatileEntry &row, const QRectF &box) const
{
    const PartialGeometry geometry = partialGeometry(row, box.width());
    const QPointF origin = box.topLeft();
    if (geometry.tag && row.tag)
        drawLayout(painter, laidOut(Piece::tag, *row.tag, unwrapped), geometry.tag->translated(origin).topLeft(),
                   Palette::Role::muted);
    // The unfinished text is drawn in ink at 0.65 opacity, and its draft below at 0.55.
    drawText(painter, Piece::english, row.text, geometry.text.translated(origin), Palette::Role::ink, 0.65);
    const std::optional<QString> draft = LiveRows::draftCaption(row.draft);
    if (geometry.draft && draft)
        drawText(painter, Piece::draft, *draft, geometry.draft->translated(origin), Palette::Role::ink, 0.55);
    QColor colour = Palette::color(Palette::Role::accent);
    // The pulse's alpha is read from the shared clock at each paint. repaintMovingRows in the list
    // asks for that paint 12 times a second.
    colour.setAlphaF(LiveRows::pulseOpacity(FrameTicker::shared().now()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(geometry.dot.translated(origin));
}
