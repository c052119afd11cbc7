#pragma once

class ConversationDetail;

// Puts the playback bar and the review rows into a conversation detail: one player, one set of
// collected words and one set of revealed lines per open conversation, all owned by the detail.
class DetailAttachments {
public:
    static void attach(ConversationDetail &detail);
};
