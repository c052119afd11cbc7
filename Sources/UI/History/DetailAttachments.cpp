/*
 * Creates an audio player as a child of the detail, so it lives and dies with it. Gives the detail
 * a playback bar over that player, and wires the detail's load, seek and stop controls straight to
 * the player.
 */
#include "UI/History/DetailAttachments.h"

#include "UI/History/AudioPlayback.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/PlaybackBar.h"

void DetailAttachments::attach(ConversationDetail &detail)
{
    auto *playback = new AudioPlayback(&detail);
    detail.setPlaybackBar(new PlaybackBar(*playback, &detail));
    ConversationDetail::Playback controls;
    controls.load = [playback](const QMap<QString, QString> &audioFiles) { playback->load(audioFiles); };
    controls.seek = [playback](double time, const std::optional<QString> &channel) { playback->seek(time, channel); };
    controls.stop = [playback] { playback->stop(); };
    detail.setPlayback(std::move(controls));
}
