/*
 * Decides which controls painted on a saved line are live, and carries out a press on one.
 * setReplay and setReview store the host's callbacks and objects. offered filters a painter's
 * control list against what was stored, and offers runs that same filter on a single control. act
 * checks offers before it dispatches, so a control whose callback or object is missing never runs.
 * name gives each control a label, falling back to the painter's help text.
 */
#include "UI/History/LineActions.h"

#include "UI/History/CollectedWords.h"
#include "UI/History/RevealedLines.h"
#include "UI/History/ReviewWords.h"

using Target = LineRowPainter::Target;

// The pointers are stored as given. A null words or revealed pointer, or an empty pronounce
// function, turns the matching controls off in offered.
void LineActions::setReview(CollectedWords *words, RevealedLines *revealed, const QString &recordTitle,
                            Pronounce pronounce)
{
    m_words = words;
    m_revealed = revealed;
    m_title = recordTitle;
    m_say = std::move(pronounce);
}

bool LineActions::isRevealed(const QUuid &id) const
{
    return m_revealed && m_revealed->contains(id);
}

QList<LineRowPainter::Hit> LineActions::offered(const Segment &segment, QList<LineRowPainter::Hit> controls) const
{
    // The line's words, split once for all of its word controls.
    const QStringList tokens = ReviewWords::tokens(segment.english);
    // removeIf keeps the survivors in their order. A hit whose target is none is removed along
    // with every control that lacks what it needs.
    controls.removeIf([&](const LineRowPainter::Hit &hit) {
        switch (hit.target) {
        case Target::replay: return !m_replay;
        // hit.word indexes the line's tokens. An index past the end gives an empty QString from
        // value, and isWord decides on that like any other token.
        case Target::word: return !m_words || !ReviewWords::isWord(tokens.value(hit.word));
        case Target::pronounce: return !m_say;
        case Target::reveal:
        case Target::translation: return !m_revealed;
        case Target::none: break;
        }
        return true;
    });
    return controls;
}

bool LineActions::offers(const Segment &segment, const LineRowPainter::Hit &control) const
{
    // Runs the same filter on a one-element list, so offers and offered can never disagree.
    return !offered(segment, {control}).isEmpty();
}

void LineActions::act(const Segment &segment, const LineRowPainter::Hit &control) const
{
    // Rechecked here because presses also come from keys and the accessibility action, not just
    // from clicks that find already filtered.
    if (!offers(segment, control))
        return;
    switch (control.target) {
    case Target::replay:
        // The channel is the raw value of the segment's origin when it has one; otherwise the
        // replay gets nullopt.
        m_replay(segment.time, segment.origin ? std::optional<QString>(rawValue(*segment.origin)) : std::nullopt);
        break;
    case Target::word:
        // The word is tokenised again here with the same splitter offered used, so the index picks
        // the same token; the record title goes along for a new entry.
        m_words->toggle(ReviewWords::tokens(segment.english).value(control.word), segment, m_title);
        break;
    case Target::pronounce: m_say(segment.english); break;
    case Target::reveal:
    case Target::translation: m_revealed->toggle(segment.id); break;
    case Target::none: break;
    }
}

QString LineActions::name(const Segment &segment, const LineRowPainter::Hit &control, const LineRowPainter &painter)
{
    switch (control.target) {
    case Target::word: return ReviewWords::tokens(segment.english).value(control.word);
    case Target::reveal: return QString::fromUtf8(LineRowPainter::revealText);
    // A line with no translation gets an empty name.
    case Target::translation: return segment.chinese.value_or(QString());
    default: return painter.help(segment, control);
    }
}
