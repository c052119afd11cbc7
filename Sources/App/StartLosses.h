#pragma once

#include "Model/AudioChannel.h"

#include <QString>

#include <map>
#include <utility>

// Channels whose capture reported the sound server gone while their conversation was still
// starting, each with the first reason. Main thread.
class StartLosses {
public:
    // False when the channel was already noted.
    bool note(AudioChannel channel, const QString &reason) { return m_reasons.emplace(channel, reason).second; }
    // Everything noted; nothing is noted afterwards.
    std::map<AudioChannel, QString> take() { return std::exchange(m_reasons, {}); }
    void clear() { m_reasons.clear(); }

private:
    std::map<AudioChannel, QString> m_reasons;
};
