#pragma once

class ConversationDetail;

// Puts the playback bar into a conversation detail: one player per open conversation, owned by
// the detail.
class DetailAttachments {
public:
    static void attach(ConversationDetail &detail);
};
