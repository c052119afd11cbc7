#pragma once

#include "Model/AudioChannel.h"
#include "Model/Segment.h"
#include "Speech/SpeakerDiarizer.h"

#include <QList>

// Puts the speaker turns that the diariser found in one channel's recording onto that channel's
// lines as "说话人 1", "说话人 2", … numbered in the order of the lines. Pure function.
class SpeakerTurnMapping {
public:
    // `onlyChannel`: the conversation left a raw recording of this channel alone, so lines without
    // a channel are labelled too. `duration` is the conversation's listened time. Lines of the
    // other channel are never touched. Returns whether any line was written.
    static bool apply(QList<Segment> &segments, const QList<SpeakerDiarizer::SpeakerSpan> &spans, AudioChannel channel,
                      bool onlyChannel, double duration);

    static QString label(int number);
};
