/*
 * Labels one channel's lines with diariser speakers in two passes. First, each line of this
 * channel gets an end time and the speaker span that overlaps it most. A line with no channel also
 * counts when `onlyChannel` is set. Second, the winning speaker names are numbered in the order
 * they first appear in the list, and those numbers become the labels. Lines of the other channel
 * are never read or written.
 */
#include "App/SpeakerTurnMapping.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <utility>

namespace {

// Seconds a line is taken to last when it has no end of its own and no later line closes it.
constexpr double kOpenLineLength = 4.0;

} // namespace

QString SpeakerTurnMapping::label(int number)
{
    return QStringLiteral("说话人 ") + QString::number(number);
}

bool SpeakerTurnMapping::apply(QList<Segment> &segments, const QList<SpeakerDiarizer::SpeakerSpan> &spans,
                               AudioChannel channel, bool onlyChannel, double duration)
{
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // Lines without a channel are kept even when they will not be labelled, so their start
        // times can still end the lines before them.
        if (!segments[i].origin || *segments[i].origin == channel)
            candidates.append(i);
    }
    if (candidates.isEmpty())
        return false;
    // Example: duration 100 and last candidate at 98 give a bound of 102; an open line at 50 with
    // no later-starting line then runs to 102.
    const double bound = std::max(duration, segments[candidates.last()].time + kOpenLineLength);

    // Line index -> the speaker whose turn overlaps the line the most.
    QMap<qsizetype, QString> winners;
    for (const qsizetype index : std::as_const(candidates)) {
        const Segment &line = segments[index];
        // Unlabelled candidates are skipped here but stay in the list for the end search below.
        const bool labelled = line.origin == channel || (onlyChannel && !line.origin);
        if (!labelled)
            continue;
        double lineEnd = std::max(bound, line.time + kOpenLineLength);
        if (line.end) {
            lineEnd = *line.end;
        } else {
            // The next line that starts later, in list order, ends this one.
            for (const qsizetype other : std::as_const(candidates)) {
                if (segments[other].time > line.time) {
                    lineEnd = segments[other].time;
                    break;
                }
            }
        }
        const SpeakerDiarizer::SpeakerSpan *best = nullptr;
        double bestOverlap = 0.0;
        for (const SpeakerDiarizer::SpeakerSpan &span : spans) {
            // A zero or negative overlap never wins, and a strict comparison keeps the first of
            // equal spans; a line no span touches gets no winner and keeps its old label.
            const double overlap = std::min(span.end, lineEnd) - std::max(span.start, line.time);
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = &span;
            }
        }
        if (best)
            winners.insert(index, best->speaker);
    }

    QHash<QString, int> numbers;
    bool changed = false;
    for (const qsizetype index : std::as_const(candidates)) {
        const auto winner = winners.constFind(index);
        if (winner == winners.constEnd())
            continue;
        // Numbers follow list order, not time: winners A, B, A give 说话人 1, 2, 1.
        if (!numbers.contains(*winner))
            numbers.insert(*winner, int(numbers.size()) + 1);
        segments[index].speaker = label(numbers.value(*winner));
        changed = true;
    }
    // True whenever any line was written, even if its label is the same as before.
    return changed;
}
