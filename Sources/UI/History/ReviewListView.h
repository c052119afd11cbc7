#pragma once

#include "Model/SessionRecord.h"

#include <QScrollArea>

#include <functional>

class CollectedWords;
class RevealedLines;
class ReviewSegmentRow;
class QVBoxLayout;
class VocabStore;

// The review tab of a conversation: the hint line, then one block per line in stored order, each
// with its tags (replay button when the conversation has recordings, channel, speaker, "中文")
// over a review row, or over the text itself for a line spoken in Chinese. The column is at most
// 640 wide, centred. The revealed translations live as long as this view. The first blocks are
// built at once and the rest in batches from the event loop, so a long conversation opens at once.
class ReviewListView : public QScrollArea {
    Q_OBJECT

public:
    using Pronounce = std::function<void(const QString &)>;

    ReviewListView(const SessionRecord &record, VocabStore &vocab, QWidget *parent = nullptr, Pronounce pronounce = {});

    const SessionRecord &record() const { return m_record; }
    RevealedLines &revealed() const { return *m_revealed; }
    // The rows built so far, in order.
    QList<ReviewSegmentRow *> rows() const;
    // Whether every line has its block.
    bool isComplete() const { return m_built == m_record.segments.size(); }

    static constexpr int firstBatch = 24;
    static constexpr int laterBatch = 60;

    static constexpr auto kHint = "点英文单词收进生词本 · 想好意思再点开中文对答案 · 🔊 听发音";

signals:
    // A line's replay button: play from `time` on `channel` ("我" or "电脑"; empty when the line
    // has no channel, which keeps the loaded recording).
    void replayRequested(double time, const QString &channel);

private:
    void buildMore(qsizetype count);
    QWidget *lineBlock(const Segment &segment);

    SessionRecord m_record;
    CollectedWords *m_words;
    RevealedLines *m_revealed;
    Pronounce m_pronounce;
    bool m_replay;
    QVBoxLayout *m_column;
    qsizetype m_built = 0;
};
