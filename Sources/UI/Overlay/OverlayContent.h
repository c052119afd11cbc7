#pragma once

#include "App/SessionState.h"
#include "Model/Segment.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// What the floating subtitle strip shows, decided without widgets.
namespace OverlayContent {

enum class LiveKind { none, draft, partial };

struct Lines {
    std::optional<QString> previous;      // the second-last line: its Chinese, else its English
    std::optional<QString> latestChinese; // the newest line's Chinese, "…" while it is missing
    std::optional<QString> latestEnglish;
    LiveKind liveKind = LiveKind::none;
    QString live; // "≈ " and the drafts, or the partial text
    std::optional<QString> hint;

    bool operator==(const Lines &) const = default;
};

Lines lines(const QList<Segment> &segments, const QString &volatileLine, const QString &draftLine, SessionState state);

// The hint while nothing has been heard.
QString stateHint(SessionState state);
// The hover buttons' symbols, left to right.
QStringList hoverButtons(SessionState state);
// What a hover button is called for a screen reader: the symbols have no help text.
QString buttonName(const QString &symbol);

// The height of one line of strip text at this pixel size. Tighter than the
// CJK font's own line spacing, whose ascent leaves room above the glyphs: at
// the default scale the four lines fill the strip exactly.
int lineHeight(int pixelSize);

// The strip's fixed size.
inline constexpr QSize panelSize{760, 130};
// Where the strip opens: centred, its bottom 72 above the bottom of `available`
// (the screen's free area; a 1440 × 900 area without a screen).
QRect panelFrame(const std::optional<QRect> &available);

// A text of the strip's column as its layout sees it.
struct Slot {
    int wanted; // its height with all its lines
    int least;  // the least room it is given: shrunk as far as it may
    int keep;   // where the room is short, lower ones are left out first
};
// The heights the column's texts get within `room`, `spacing` apart (0: left
// out). Each first gets its least; while those do not fit, the text with the
// lowest `keep` goes; what room is left then goes to the kept texts, the highest
// `keep` first, up to what each wants.
QList<int> columnHeights(const QList<Slot> &texts, int room, int spacing);

} // namespace OverlayContent
