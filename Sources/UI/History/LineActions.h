#pragma once

#include "Model/SegmentList.h"
#include "UI/History/LineRowPainter.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CollectedWords;
class RevealedLines;

// What the controls on a saved line do, and which of them a list offers: the replay from the line
// (given a player), a word collected for the vocabulary book or let go, the line read aloud and its
// translation revealed or hidden (on the review tab). Each is offered only where the list was given
// what it takes, a word only where it is one.
class LineActions {
public:
    using Replay = std::function<void(double time, std::optional<QString> channel)>;
    using Pronounce = std::function<void(const QString &)>;

    void setReplay(Replay replay) { m_replay = std::move(replay); }
    bool replays() const { return bool(m_replay); }
    // The review's words and revealed lines (the host's), the title new vocabulary entries carry and
    // what reads a line aloud.
    void setReview(CollectedWords *words, RevealedLines *revealed, const QString &recordTitle, Pronounce pronounce);
    bool isRevealed(const QUuid &id) const;

    // Of a line's controls, those offered, in their order.
    QList<LineRowPainter::Hit> offered(const Segment &segment, QList<LineRowPainter::Hit> controls) const;
    bool offers(const Segment &segment, const LineRowPainter::Hit &control) const;
    void act(const Segment &segment, const LineRowPainter::Hit &control) const;
    // What a control is called: its help, the word itself, the reveal's text or the translation.
    static QString name(const Segment &segment, const LineRowPainter::Hit &control, const LineRowPainter &painter);

private:
    Replay m_replay;
    CollectedWords *m_words = nullptr;
    RevealedLines *m_revealed = nullptr;
    QString m_title;
    Pronounce m_say;
};
