#pragma once

#include <QCoro/QCoroTask>

// Whether a local language model could write summaries: here, the local model
// server of the translation settings.
enum class LocalModelAvailability {
    available,  // an OpenAI-compatible server is configured and answers
    notEnabled, // no server is configured
    notReady,   // configured, but it does not answer
    other,      // anything else (not a chat server, an address that may not be used)
};

// Asks without blocking the main thread and answers within a short limit. Never
// sends a prompt.
class LocalModelProbe {
public:
    virtual ~LocalModelProbe() = default;
    virtual QCoro::Task<LocalModelAvailability> check() = 0;
};
