/*
 * Lays out one conversation line as rectangles and texts in `geometry`, and the other members read
 * that one layout. `height` takes its height, `paint` draws it at a box's origin, and `hit`,
 * `targets`, `targetRect`, `cursorAt` and `texts` look up its pieces, so drawing, clicks and
 * selection agree as long as each is given the same width. The geometry is rebuilt on every call,
 * and its text layouts come from `m_layouts`. `estimate` stands apart: it guesses a height from
 * text lengths and the metrics the constructor gathers, without laying anything out. The review
 * look reads collected words and revealed lines through pointers the host sets with `setReview`,
 * and treats either as empty while it is null.
 */
#include "UI/History/LineRowPainter.h"

#include "UI/History/CollectedWords.h"
#include "UI/History/RevealedLines.h"
#include "UI/History/ReviewWords.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/FlowPlacement.h"
#include "UI/Widgets/Painters.h"
#include "UI/Widgets/SecondaryLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include <cmath>

using Palette::Role;
using Typography::Design;
using Typography::Style;

namespace {

// The replay button's side in row units; its symbol is drawn at `replayIcon` size, centred inside
// it.
constexpr qreal replaySize = 15; // the 13 symbol in its button
constexpr qreal replayIcon = 13;
constexpr qreal tagSpacing = 4;
constexpr qreal blockSpacing = 4; // tag row, text
constexpr qreal pronounceSize = 14;
constexpr qreal pronounceIcon = 12;
constexpr qreal reviewSpacing = 8;
constexpr qreal wordSpacing = 5;
constexpr qreal wordLineSpacing = 6;
constexpr qreal hintIcon = 11;
constexpr qreal hintSpacing = 6;
constexpr qreal revealIcon = 10;
constexpr qreal revealSpacing = 5;
constexpr qreal revealPaddingH = 10;
constexpr qreal revealPaddingV = 5;

// Takes the font by value, so the caller's font keeps its weight and only the returned copy is
// medium.
QFont medium(QFont font)
{
    font.setWeight(QFont::Medium);
    return font;
}

// Only the exact code "zh" counts; any other language string, even a regional form, gets the
// English layouts.
bool spokenChinese(const Segment &segment)
{
    return segment.language == QStringLiteral("zh");
}

// Centres a square pixmap of `size` in `box`. `size` is truncated to int for the request, but the
// centring uses the unrounded value.
void drawIcon(QPainter &painter, const QString &symbol, const QColor &colour, qreal size, const QRectF &box, qreal dpr)
{
    const QPixmap icon = Icons::pixmap(symbol, colour, int(size), dpr);
    painter.drawPixmap(QPointF(box.x() + (box.width() - size) / 2, box.y() + (box.height() - size) / 2), icon);
}

} // namespace

// Fonts are built once per painter. The loop then records, for each of the six text slots, the
// average character width, the width of one wide character and the line spacing, so `guessedText`
// needs no font metrics per line.
LineRowPainter::LineRowPainter(Look look) : m_look(look)
{
    m_fonts[english] = Typography::font(Style::callout, Design::serif);
    m_fonts[large] = medium(Typography::font(Style::title3, Design::plain));
    m_fonts[translation] = medium(Typography::font(Style::body, Design::plain));
    m_fonts[hint] = Typography::font(12);
    m_fonts[recordEnglish] = Typography::font(Style::callout, Design::plain);
    m_fonts[recordBody] = Typography::font(Style::body, Design::plain);
    m_chip = Typography::font(10, Design::rounded, QFont::Medium);
    m_word = Typography::font(15, Design::serif);
    m_revealFont = Typography::font(12, Design::rounded);
    for (int slot = 0; slot < 6; ++slot) {
        const QFontMetricsF metrics(m_fonts[slot]);
        m_average[slot] = metrics.averageCharWidth();
        m_wide[slot] = metrics.horizontalAdvance(QStringLiteral("中"));
        m_lineHeight[slot] = metrics.lineSpacing();
    }
    const QFontMetricsF words(m_word);
    m_wordLine = words.height() + wordLineSpacing;
    m_wordAverage = words.averageCharWidth() * 1.15; // the patches' padding and spacing
}

// Each chip is optional and they keep a fixed order: origin, speaker, then the Chinese marker. A
// line with none yields an empty list, and `tagRow` may then drop the row entirely.
QStringList LineRowPainter::tags(const Segment &segment)
{
    QStringList chips;
    if (segment.origin)
        chips << rawValue(*segment.origin);
    if (segment.speaker)
        chips << *segment.speaker;
    if (spokenChinese(segment))
        chips << QStringLiteral("中文");
    return chips;
}

// Record rows have no column limit (the int maximum); read-back and review rows cap it at 640.
LineRowPainter::Frame LineRowPainter::frame() const
{
    if (m_look == Look::record)
        return {std::numeric_limits<int>::max(), 14, 14, 12};
    return {640, 28, 18, 18};
}

void LineRowPainter::setReview(const CollectedWords *words, const RevealedLines *revealed)
{
    m_words = words;
    m_revealed = revealed;
}

const QFont &LineRowPainter::font(Slot slot) const
{
    return m_fonts[slot];
}

bool LineRowPainter::revealed(const Segment &segment) const
{
    return m_revealed && m_revealed->contains(segment.id);
}

// Tokenises the English again on every call. It answers false when no word list is set or when
// `word` falls outside the tokens, so a stale index cannot read past them.
bool LineRowPainter::collected(const Segment &segment, int word) const
{
    const QStringList tokens = ReviewWords::tokens(segment.english);
    return m_words && word >= 0 && word < tokens.size() && m_words->contains(tokens.at(word));
}

// Lays out `text` at `width` to learn its height, records the piece, and returns the y just below
// it so calls chain downward; `paint` and `cursorAt` ask `m_layouts` for the same layout again.
qreal LineRowPainter::text(Geometry &geometry, qreal y, qreal width, const QString &text, Slot slot, Role role,
                           bool secondary) const
{
    const qreal height = TextLayouts::measured(m_layouts.laidOut(slot, font(slot), text, width)).height;
    geometry.texts << Text{QRectF(0, y, width, height), text, slot, role, secondary};
    return y + height;
}

// Returns the tag row's height plus the gap under it, or 0 when there is neither a replay symbol
// nor a chip. Everything centres on the taller of a chip and the button. With a chip font 13 high,
// chips are 17 high, the 15-pixel button sits at y = 1, and the row returns 17 + 4 = 21.
qreal LineRowPainter::tagRow(const Segment &segment, Geometry &geometry) const
{
    const QStringList chips = tags(segment);
    if (!m_replay && chips.isEmpty())
        return 0;
    const QFontMetrics metrics(m_chip);
    const qreal chipHeight = metrics.height() + 4;
    const qreal rowHeight = std::max(chipHeight, m_replay ? replaySize : 0.0);
    qreal x = 0;
    if (m_replay) {
        geometry.replay = QRectF(0, (rowHeight - replaySize) / 2, replaySize, replaySize);
        x = replaySize + tagSpacing;
    }
    for (const QString &chip : chips) {
        // Each chip is its text with 6 pixels of padding on each side.
        const qreal width = metrics.horizontalAdvance(chip) + 12;
        geometry.chips << qMakePair(QRectF(x, (rowHeight - chipHeight) / 2, width, chipHeight), chip);
        x += width + tagSpacing;
    }
    return rowHeight + blockSpacing;
}

LineRowPainter::Geometry LineRowPainter::geometry(const Segment *segment, qreal width) const
{
    Geometry geometry;
    // A null segment is the review hint: an icon at the left, the wrapped hint beside it, and no
    // read-aloud target. Its height is at least the icon's, plus 2, which `paint` takes back off
    // when it sizes the icon's box.
    if (!segment) {
        // Clamped to 1 so a very narrow row still lays out rather than asking for a zero or
        // negative width.
        const qreal textWidth = std::max<qreal>(1, width - hintIcon - hintSpacing);
        const qreal height =
            TextLayouts::measured(m_layouts.laidOut(hint, font(hint), QString::fromUtf8(hintText), textWidth)).height;
        geometry.texts << Text{QRectF(hintIcon + hintSpacing, 0, textWidth, height), QString::fromUtf8(hintText), hint,
                               Role::muted};
        geometry.pronounce = std::nullopt;
        geometry.height = std::max(height, hintIcon) + 2;
        return geometry;
    }
    // Record rows have no tag row and no targets. A line spoken in Chinese shows its one text, and
    // any other line shows the English with the Chinese 3 pixels below.
    if (m_look == Look::record) {
        qreal y = 0;
        if (spokenChinese(*segment)) {
            y = text(geometry, 0, width, segment->english, recordBody, Role::ink);
        } else {
            y = text(geometry, 0, width, segment->english, recordEnglish, Role::muted, true);
            if (segment->chinese)
                y = text(geometry, y + 3, width, *segment->chinese, recordBody, Role::ink);
        }
        geometry.height = y;
        return geometry;
    }
    // From here on, every piece is placed below the tag row's height.
    qreal y = tagRow(*segment, geometry);
    if (spokenChinese(*segment)) {
        geometry.height = text(geometry, y, width, segment->english, large, Role::ink);
        return geometry;
    }
    // Read-back shows no words or reveal: just the English, then the Chinese a block gap below
    // when there is one.
    if (m_look == Look::readback) {
        y = text(geometry, y, width, segment->english, english, Role::muted);
        if (segment->chinese)
            y = text(geometry, y + blockSpacing, width, *segment->chinese, large, Role::ink);
        geometry.height = y;
        return geometry;
    }
    // The review row: words, the read-aloud symbol at their right, the translation area.
    geometry.tokens = ReviewWords::tokens(segment->english);
    // Each token gets 2 pixels over its advance, which covers the 1-pixel inset on each side that
    // `paint` draws within.
    const QFontMetrics metrics(m_word);
    QList<QSizeF> sizes;
    sizes.reserve(geometry.tokens.size());
    // Words flow in what the read-aloud symbol and its gap leave: with a width of 300, that is 300
    // - 8 - 14 = 278.
    const qreal flowWidth = std::max<qreal>(1, width - reviewSpacing - pronounceSize);
    for (const QString &token : std::as_const(geometry.tokens)) {
        const qreal advance = metrics.horizontalAdvance(token) + 2;
        if (advance <= flowWidth) {
            sizes << QSizeF(advance, metrics.height());
            continue;
        }
        // A word wider than the row (a link, a long compound) breaks over lines of its own
        // instead of running on under the read-aloud symbol.
        const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, std::max(1, int(flowWidth) - 2), 1 << 20), Qt::TextWrapAnywhere, token);
        // An overlong word takes the whole flow width and its wrapped height, but never less than
        // one line. The 1 << 20 height in the measuring box only gives room for any number of
        // lines, and 2 is taken off for the same inset.
        sizes << QSizeF(flowWidth, std::max(wrapped.height(), metrics.height()));
    }
    // One origin is read per size, shifted down below the tag row and stored in step with
    // `tokens`, so word i is token i for `hit`, `paint` and `help`.
    const FlowPlacement::Result flow = FlowPlacement::place(sizes, flowWidth, wordSpacing, wordLineSpacing);
    for (qsizetype i = 0; i < sizes.size(); ++i)
        geometry.words << QRectF(flow.origins[i] + QPointF(0, y), sizes[i]);
    // The symbol sits at the top right of the word block. The block is at least the symbol's
    // height, so a short line still holds it.
    geometry.pronounce = QRectF(flowWidth + reviewSpacing, y, pronounceSize, pronounceSize);
    y += std::max(flow.size.height(), pronounceSize);
    // Without Chinese, the row ends under the words and has neither a reveal nor a translation
    // target.
    if (segment->chinese) {
        y += reviewSpacing;
        // A revealed translation is both a selectable text and the full-width translation target.
        // Otherwise the reveal capsule takes its place, with its width summed from padding, eye
        // icon, gap and label, just as `paint` fills it.
        if (revealed(*segment)) {
            const qreal top = y;
            y = text(geometry, y, width, *segment->chinese, translation, Role::ink);
            geometry.translation = QRectF(0, top, width, y - top);
        } else {
            const QFontMetrics revealMetrics(m_revealFont);
            const qreal revealWidth = revealIcon + revealSpacing
                                      + revealMetrics.horizontalAdvance(QString::fromUtf8(revealText))
                                      + 2 * revealPaddingH;
            const qreal revealHeight = std::max<qreal>(revealMetrics.height(), revealIcon) + 2 * revealPaddingV;
            geometry.reveal = QRectF(0, y, revealWidth, revealHeight);
            y += revealHeight;
        }
    }
    geometry.height = y;
    return geometry;
}

int LineRowPainter::height(const Segment *segment, qreal width) const
{
    // Rounded up, so a fractional height is never cut short.
    return int(std::ceil(geometry(segment, width).height));
}

qreal LineRowPainter::guessedText(qsizetype size, QChar first, Slot slot, qreal width) const
{
    // Lines of text from the characters' count at an average width: close enough for a scroll bar
    // until the row is measured, and cheap enough for every line of a long conversation.
    const bool wide = size > 0 && first.unicode() >= 0x2e80;
    const qreal average = wide ? m_wide[slot] : m_average[slot];
    return std::max<qreal>(1, std::ceil(qreal(size) * average / std::max<qreal>(1, width))) * m_lineHeight[slot];
}

int LineRowPainter::estimate(const SegmentList::LineView &line, qreal width) const
{
    // Read in place: every line of a long conversation is estimated, and none is made for it.
    const bool zh = line.spokenInChinese();
    // A fixed 23 stands in for the tag row in exactly the cases where `tagRow` would draw one; the
    // record look never has one.
    const qreal tags = (m_look != Look::record && (m_replay || line.origin || line.speaker || zh)) ? 23 : 0;
    const qsizetype englishSize = line.englishSize();
    const QChar englishFront = englishSize > 0 ? line.englishFront() : QChar();
    const auto englishText = [&](Slot slot) { return guessedText(englishSize, englishFront, slot, width); };
    const auto chineseText = [&](Slot slot) {
        // Called only when `line.chinese` is set; every use below checks that first.
        return guessedText(line.chinese->size(), line.chinese->isEmpty() ? QChar() : line.chinese->front(), slot,
                           width);
    };
    if (m_look == Look::record)
        return int(zh ? englishText(recordBody)
                      : englishText(recordEnglish) + (line.chinese ? 3 + chineseText(recordBody) : 0));
    if (zh)
        return int(tags + englishText(large));
    if (m_look == Look::review) {
        // Review words use the padded average from the constructor, over width - 22, which is the
        // same 8 + 14 that `geometry` subtracts for the read-aloud symbol; the last line then
        // drops its trailing line gap.
        const qreal lines =
            std::max<qreal>(1, std::ceil(qreal(englishSize) * m_wordAverage / std::max<qreal>(1, width - 22)));
        return int(tags + lines * m_wordLine - wordLineSpacing + (line.chinese ? 34 : 0));
    }
    return int(tags + englishText(english) + (line.chinese ? blockSpacing + chineseText(large) : 0));
}

void LineRowPainter::paint(QPainter &painter, const QPalette &palette, const Segment *segment, const QRectF &box,
                           qreal dpr, qreal translationOpacity, const QList<Selected> &selected) const
{
    // Paints from the same geometry that `height` and `hit` use at box.width(), with every
    // row-relative rect shifted by the box's origin. The painter's state is saved here and
    // restored at the end.
    const Geometry g = geometry(segment, box.width());
    const QPointF origin = box.topLeft();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!segment)
        drawIcon(painter, QStringLiteral("lightbulb"), Palette::color(Role::muted), hintIcon,
                 QRectF(origin, QSizeF(hintIcon, g.height - 2)), dpr);
    if (g.replay)
        drawIcon(painter, QStringLiteral("play.circle"), Palette::color(Role::accent), replayIcon,
                 g.replay->translated(origin), dpr);
    painter.setFont(m_chip);
    for (const auto &[rect, chip] : g.chips) {
        const QRectF placed = rect.translated(origin);
        Painters::capsule(painter, placed, Palette::color(Role::accentSoft));
        painter.setPen(Palette::color(Role::accent));
        painter.drawText(placed, Qt::AlignCenter, chip);
    }
    // The caller's opacity is kept so that a translation's fade multiplies it rather than
    // replacing it, and it is put back after the texts.
    const qreal opacity = painter.opacity();
    QTextCharFormat marked;
    marked.setBackground(palette.color(QPalette::Highlight));
    marked.setForeground(palette.color(QPalette::HighlightedText));
    for (qsizetype i = 0; i < g.texts.size(); ++i) {
        const Text &piece = g.texts[i];
        painter.setOpacity(piece.slot == translation ? opacity * translationOpacity : opacity);
        // Record rows use the system palette's window text; the other looks use their theme role.
        painter.setPen(piece.secondary          ? SecondaryLabel::secondary(palette)
                       : m_look == Look::record ? palette.color(QPalette::WindowText)
                                                : Palette::color(piece.role));
        QList<QTextLayout::FormatRange> ranges;
        // Selections address texts by their index in `g.texts`, the same order `texts` and
        // `textsOf` report; empty or reversed ranges are skipped.
        for (const Selected &range : selected) {
            if (range.text == i && range.to > range.from)
                ranges << QTextLayout::FormatRange{range.from, range.to - range.from, marked};
        }
        m_layouts.laidOut(piece.slot, font(piece.slot), piece.text, piece.rect.width())
            .draw(&painter, piece.rect.topLeft() + origin, ranges);
    }
    painter.setOpacity(opacity);
    if (segment && g.pronounce && !g.words.isEmpty()) {
        // Nothing of the words runs under the read-aloud symbol.
        painter.save();
        // The clip ends half the 8-pixel gap, 4 pixels, before the symbol, and spans the row's
        // full height.
        painter.setClipRect(QRectF(origin, QSizeF(g.pronounce->left() - reviewSpacing / 2, g.height)));
        painter.setFont(m_word);
        const int lineHeight = QFontMetrics(m_word).height();
        QColor soft = Palette::color(Role::accentSoft);
        // Collected words get a rounded patch at 70% of the soft accent's alpha, with accent ink;
        // the rest are drawn in plain ink.
        soft.setAlphaF(soft.alphaF() * 0.7);
        for (qsizetype i = 0; i < g.words.size(); ++i) {
            const QRectF rect = g.words[i].translated(origin);
            const bool saved = m_words && m_words->contains(g.tokens.at(i));
            if (saved) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(soft);
                painter.drawRoundedRect(rect, 3, 3);
            }
            painter.setPen(Palette::color(saved ? Role::accent : Role::ink));
            // A word taller than one line is one `geometry` broke, so it is drawn top-aligned and
            // wrapped anywhere to match its measured box; other words are centred vertically.
            const bool broken = rect.height() > lineHeight;
            painter.drawText(rect.adjusted(1, 0, -1, 0),
                             Qt::AlignLeft | (broken ? Qt::AlignTop | Qt::TextWrapAnywhere : Qt::AlignVCenter),
                             g.tokens[i]);
        }
        painter.restore();
    }
    // Drawn after the clip is restored, so the symbol itself is not clipped away.
    if (g.pronounce)
        drawIcon(painter, QStringLiteral("speaker.wave.2"), Palette::color(Role::muted), pronounceIcon,
                 g.pronounce->translated(origin), dpr);
    if (g.reveal) {
        const QRectF capsule = g.reveal->translated(origin);
        QColor fill = Palette::color(Role::hairline);
        fill.setAlphaF(fill.alphaF() * 0.5);
        Painters::capsule(painter, capsule, fill);
        const QColor ink = Palette::color(Role::muted);
        const QRectF icon(capsule.x() + revealPaddingH, capsule.y(), revealIcon, capsule.height());
        drawIcon(painter, QStringLiteral("eye"), ink, revealIcon, icon, dpr);
        painter.setFont(m_revealFont);
        painter.setPen(ink);
        // The label starts after the left padding, the icon and the gap; the right padding is
        // already part of the capsule's width.
        painter.drawText(capsule.adjusted(revealPaddingH + revealIcon + revealSpacing, 0, 0, 0),
                         Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(revealText));
    }
    painter.restore();
}

LineRowPainter::Hit LineRowPainter::hit(const Segment *segment, qreal width, QPointF point) const
{
    // The hint row has no targets. Otherwise the first match wins, checked in reading order, and a
    // point on nothing returns Target::none.
    if (!segment)
        return {};
    const Geometry g = geometry(segment, width);
    if (g.replay && g.replay->contains(point))
        return {Target::replay};
    for (qsizetype i = 0; i < g.words.size(); ++i) {
        if (g.words[i].contains(point))
            return {Target::word, int(i)};
    }
    if (g.pronounce && g.pronounce->contains(point))
        return {Target::pronounce};
    if (g.reveal && g.reveal->contains(point))
        return {Target::reveal};
    if (g.translation && g.translation->contains(point))
        return {Target::translation};
    return {};
}

QList<LineRowPainter::Span> LineRowPainter::texts(const Segment &segment, qreal width) const
{
    QList<Span> spans;
    for (const Text &piece : geometry(&segment, width).texts)
        spans << Span{piece.rect, piece.text};
    return spans;
}

QStringList LineRowPainter::textsOf(const Segment &segment) const
{
    // The texts `geometry` lays out, in its order.
    if (spokenChinese(segment))
        return {segment.english};
    // The review English is drawn as word patches rather than a text, so only a revealed
    // translation can be selected there.
    if (m_look == Look::review)
        return segment.chinese && revealed(segment) ? QStringList{*segment.chinese} : QStringList();
    QStringList texts{segment.english};
    if (segment.chinese)
        texts << *segment.chinese;
    return texts;
}

int LineRowPainter::cursorAt(const Segment &segment, qreal width, int index, QPointF point, bool onCharacter) const
{
    const Geometry g = geometry(&segment, width);
    // Returns 0 for an unknown text index or a point above the text, and the text's length for a
    // point below its last line. Otherwise the first line whose bottom lies below the point
    // decides.
    if (index < 0 || index >= g.texts.size())
        return 0;
    const Text &piece = g.texts[index];
    const QTextLayout &layout = m_layouts.laidOut(piece.slot, font(piece.slot), piece.text, piece.rect.width());
    const QPointF inside = point - piece.rect.topLeft();
    if (inside.y() < 0)
        return 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (inside.y() < line.y() + line.height())
            return line.xToCursor(inside.x(),
                                  onCharacter ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
    }
    return int(piece.text.size());
}

QList<LineRowPainter::Hit> LineRowPainter::targets(const Segment &segment, qreal width) const
{
    // Follows the same order as `hit`'s checks. Reveal and translation never appear together,
    // since `geometry` sets only one of them.
    const Geometry g = geometry(&segment, width);
    QList<Hit> found;
    if (g.replay)
        found << Hit{Target::replay};
    for (qsizetype i = 0; i < g.words.size(); ++i)
        found << Hit{Target::word, int(i)};
    if (g.pronounce)
        found << Hit{Target::pronounce};
    if (g.reveal)
        found << Hit{Target::reveal};
    if (g.translation)
        found << Hit{Target::translation};
    return found;
}

QRectF LineRowPainter::targetRect(const Segment &segment, qreal width, Hit target) const
{
    // A word index out of range, or a target the row lacks, gives an empty rect.
    const Geometry g = geometry(&segment, width);
    switch (target.target) {
    case Target::replay: return g.replay.value_or(QRectF());
    case Target::word: return target.word >= 0 && target.word < g.words.size() ? g.words[target.word] : QRectF();
    case Target::pronounce: return g.pronounce.value_or(QRectF());
    case Target::reveal: return g.reveal.value_or(QRectF());
    case Target::translation: return g.translation.value_or(QRectF());
    case Target::none: break;
    }
    return {};
}

QString LineRowPainter::help(const Segment &segment, Hit target) const
{
    switch (target.target) {
    case Target::replay: return QStringLiteral("从这句开始重听原声");
    case Target::pronounce: return QStringLiteral("朗读这句");
    case Target::word: {
        const QStringList tokens = ReviewWords::tokens(segment.english);
        // A token gets help only when ReviewWords::isWord accepts it, so other tokens stay silent.
        // The label flips with `collected`, and reveal and translation have no help.
        if (target.word < 0 || target.word >= tokens.size() || !ReviewWords::isWord(tokens[target.word]))
            return {};
        return collected(segment, target.word) ? QStringLiteral("移出生词本") : QStringLiteral("收进生词本");
    }
    default: return {};
    }
}
