#include "UI/History/DetailAttachments.h"

#include "Model/VocabStore.h"
#include "UI/History/AudioPlayback.h"
#include "UI/History/CollectedWords.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/PlaybackBar.h"
#include "UI/History/RevealedLines.h"
#include "UI/History/ReviewSegmentRow.h"

#include <memory>

void DetailAttachments::attach(ConversationDetail &detail)
{
    auto *playback = new AudioPlayback(&detail);
    detail.setPlaybackBar(new PlaybackBar(*playback, &detail));
    ConversationDetail::Playback controls;
    controls.load = [playback](const QMap<QString, QString> &audioFiles) { playback->load(audioFiles); };
    controls.seek = [playback](double time, const std::optional<QString> &channel) { playback->seek(time, channel); };
    controls.stop = [playback] { playback->stop(); };
    detail.setPlayback(std::move(controls));

    auto *revealed = new RevealedLines(&detail);
    // One gathering of the book's words for all rows of this conversation, made with the first row.
    auto words = std::make_shared<CollectedWords *>(nullptr);
    detail.setReviewRowFactory([&detail, revealed, words](const Segment &segment, const QString &recordTitle,
                                                          VocabStore *vocab, QSet<QUuid> *) -> QWidget * {
        if (!vocab)
            return nullptr;
        if (!*words)
            *words = new CollectedWords(*vocab, &detail);
        return new ReviewSegmentRow(segment, recordTitle, **words, *revealed);
    });
}
