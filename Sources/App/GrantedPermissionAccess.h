#pragma once

#include "App/PermissionAccess.h"

// Answers every permission as granted. Speech needs no permission on this system; until the
// microphone and computer-audio probes exist, a missing device shows up as a capture error.
class GrantedPermissionAccess final : public PermissionAccess {
public:
    QCoro::Task<bool> requestSpeechAuthorization() override { co_return true; }
    QCoro::Task<bool> requestMicrophoneAccess() override { co_return true; }
    bool screenCapturePreflight() override { return true; }
};
