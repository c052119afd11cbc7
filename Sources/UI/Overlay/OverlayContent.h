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

// The height of one line of strip text at this pixel size. Tighter than the
// CJK font's own line spacing, whose ascent leaves room above the glyphs.
int lineHeight(int pixelSize);

// The strip's width and its least height.
inline constexpr QSize panelSize{760, 130};
// The strip's height before any line needs more: one line each of the line
// before, the newest line, its English and the live line at `fontScale`.
int restingHeight(double fontScale);
// Where the strip opens: centred, its bottom 72 above the bottom of `available`
// (the screen's free area; a 1440 × 900 area without a screen).
QRect panelFrame(const std::optional<QRect> &available, int height = panelSize.height());

} // namespace OverlayContent
