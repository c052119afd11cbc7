#pragma once

#include "Model/AudioSource.h"
#include "Model/Segment.h"
#include "Model/TranscriptStore.h"

#include <QList>
#include <QString>

#include <optional>

// What the live transcript list shows, decided without widgets.
namespace LiveRows {

// The list's text size steps, chosen from the setting "mainFontScale".
enum class DynamicTypeSize { small, medium, large, xLarge, xxLarge, xxxLarge };

DynamicTypeSize fontSize(double scale);
// The factor a step applies to the text-style sizes (medium is 1): the body
// style's ratios between the steps.
double textScale(DynamicTypeSize size);

// One final row.
struct SegmentContent {
    std::optional<QString> tag; // the channel, when the line has one
    QString english;
    std::optional<QString> chinese; // shown under the English; none for a line spoken in Chinese
    bool spokenChinese = false;     // `english` holds Chinese: shown large, nothing under it
    bool thinking = false;          // the translation is outstanding: dots in its place
    bool translationFailed = false; // the last try failed: a note in its place, no dots

    bool operator==(const SegmentContent &) const = default;
};
// `translationFailed`: the line's translation failed the last time it was tried.
SegmentContent segmentContent(const Segment &segment, bool translationFailed = false);
// The note in place of a failed translation; the translator tries again by itself.
QString translationFailedNote();

// One partial row.
struct VolatileEntry {
    AudioChannel channel = AudioChannel::mic;
    QString text;
    std::optional<QString> tag; // the channel, only when both channels are heard
    std::optional<QString> draft;

    bool operator==(const VolatileEntry &) const = default;
};
// One entry per channel with non-empty partial text, "我" before "电脑" (their
// raw values in text order).
QList<VolatileEntry> volatileEntries(const ChannelTexts &volatiles, const ChannelTexts &drafts, AudioSource source);
// The draft's second line, "≈ " and the draft; none for an absent or empty
// draft.
std::optional<QString> draftCaption(const std::optional<QString> &draft);

// The placeholder stands in while there is no final line and no partial text.
bool showsPlaceholder(qsizetype segmentCount, const QString &volatileLine);

// Less than this many pixels between the end of the content and the bottom of
// the visible area counts as at the bottom.
inline constexpr double followDistance = 44;
bool atBottom(double contentHeight, double offsetY, double containerHeight);

// The pulsing dot of a partial row and the three thinking dots, at absolute
// time `t` (seconds).
double pulseOpacity(double t);
double thinkingDotOpacity(double t, int index);

} // namespace LiveRows
