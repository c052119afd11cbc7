#pragma once

#include "Model/Segment.h"
#include "Model/SegmentList.h"
#include "UI/Theme/Palette.h"
#include "UI/Widgets/TextLayouts.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <optional>

class CollectedWords;
class QPainter;
class QPalette;
class RevealedLines;

// Paints one line of a saved conversation as a row of a painted list, in one of three looks:
// - read-back: a tag row (replay symbol when the conversation has recordings, then channel,
//   speaker and "中文" chips), then the English in serif `muted` over the Chinese in title-3
//   medium `ink`; a line spoken in Chinese alone, large;
// - review: the same tag row over the English as word patches that wrap like running text (a
//   collected one in `accent` on `accentSoft`), the read-aloud symbol at their right, and the
//   translation behind "想一想意思，点击对答案" until revealed; a line spoken in Chinese as on the
//   read-back; and the hint as a row of its own;
// - record: the history sheet's plain groups, English in the secondary colour over the Chinese.
// It also says what lies under a point, so the list can act on clicks and show help.
class LineRowPainter {
public:
    enum class Look { readback, review, record };
    // What a point of a row can hit.
    enum class Target { none, replay, word, pronounce, reveal, translation };
    struct Hit {
        Target target = Target::none;
        int word = -1; // the token's position on the line
        bool operator==(const Hit &) const = default;
    };
    // The margins of a look: the column's largest width, its side padding, the padding above the
    // first row and under the last, and the gap between rows.
    struct Frame {
        int column;
        int side;
        int ends;
        int gap;
    };

    explicit LineRowPainter(Look look);

    Look look() const { return m_look; }
    Frame frame() const;
    // Replay symbols on every line (the conversation has recordings).
    void setReplay(bool replay) { m_replay = replay; }
    bool replay() const { return m_replay; }
    // The review look reads the collected words and the revealed lines; both belong to the host.
    void setReview(const CollectedWords *words, const RevealedLines *revealed);

    // A segment's row, or the review hint's when `segment` is null.
    int height(const Segment *segment, qreal width) const;
    // A cheap guess of `height` from the text lengths, for rows not measured yet.
    int estimate(const SegmentList::LineView &line, qreal width) const;
    // A text of a row that can be selected (not the hint, not the review's words), where it stands.
    struct Span {
        QRectF rect;
        QString text;
    };
    // Selected characters [from, to) of the row's text number `text`.
    struct Selected {
        int text = 0;
        int from = 0;
        int to = 0;
    };
    // `translationOpacity` is how far a revealed translation has faded in.
    void paint(QPainter &painter, const QPalette &palette, const Segment *segment, const QRectF &box, qreal dpr,
               qreal translationOpacity = 1.0, const QList<Selected> &selected = {}) const;
    // The selectable texts of a row, top to bottom.
    QList<Span> texts(const Segment &segment, qreal width) const;
    // Their characters alone, without laying them out: what a copy of many rows reads.
    QStringList textsOf(const Segment &segment) const;
    // The cursor position in text `index` nearest to `point` (row coordinates); with `onCharacter`,
    // the position before the character under it.
    int cursorAt(const Segment &segment, qreal width, int index, QPointF point, bool onCharacter = false) const;
    // Every target of a row, in reading order: replay, the words, read aloud, reveal or translation.
    QList<Hit> targets(const Segment &segment, qreal width) const;
    Hit hit(const Segment *segment, qreal width, QPointF point) const;
    // Where a target stands in a row's box of `width` (origin at the box's top left); empty when
    // the row has none.
    QRectF targetRect(const Segment &segment, qreal width, Hit target) const;
    // The help of a target: "从这句开始重听原声", "收进生词本" / "移出生词本", "朗读这句".
    QString help(const Segment &segment, Hit target) const;
    // The chips of a line's tag row, in order: channel, speaker, "中文".
    static QStringList tags(const Segment &segment);
    // Whether the token at `word` shows as collected.
    bool collected(const Segment &segment, int word) const;

    static constexpr auto hintText = "点英文单词收进生词本 · 想好意思再点开中文对答案 · 🔊 听发音";
    static constexpr auto revealText = "想一想意思，点击对答案";

private:
    enum Slot { english, large, translation, hint, recordEnglish, recordBody };
    struct Text {
        QRectF rect;
        QString text;
        Slot slot;
        Palette::Role role;
        bool secondary = false; // record look: the palette's faded window text
    };
    struct Geometry {
        std::optional<QRectF> replay;
        QList<QPair<QRectF, QString>> chips;
        QList<Text> texts;
        QStringList tokens;
        QList<QRectF> words;
        std::optional<QRectF> pronounce;
        std::optional<QRectF> reveal;
        std::optional<QRectF> translation;
        qreal height = 0;
    };
    Geometry geometry(const Segment *segment, qreal width) const;
    qreal tagRow(const Segment &segment, Geometry &geometry) const;
    qreal text(Geometry &geometry, qreal y, qreal width, const QString &text, Slot slot, Palette::Role role,
               bool secondary = false) const;
    const QFont &font(Slot slot) const;
    // A text by its length and its first character.
    qreal guessedText(qsizetype size, QChar first, Slot slot, qreal width) const;
    bool revealed(const Segment &segment) const;

    Look m_look;
    bool m_replay = false;
    const CollectedWords *m_words = nullptr;
    const RevealedLines *m_revealed = nullptr;
    QFont m_fonts[6];
    QFont m_chip;
    QFont m_word;
    QFont m_revealFont;
    // What `estimate` reads per slot: an average character's width and a line's height.
    qreal m_average[6] = {};
    qreal m_wide[6] = {};
    qreal m_lineHeight[6] = {};
    qreal m_wordLine = 0;
    qreal m_wordAverage = 0;
    TextLayouts m_layouts;
};
