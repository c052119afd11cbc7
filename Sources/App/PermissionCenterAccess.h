#pragma once

#include "App/PermissionAccess.h"
#include "App/PermissionCenter.h"

#include <memory>

// The start-up checks of a conversation answered by the permission centre: speech is always
// granted, the microphone when the sound server has an input source, the computer's audio when
// its default output has a monitor. The centre itself is published for the onboarding.
class PermissionCenterAccess final : public PermissionAccess {
public:
    explicit PermissionCenterAccess(std::unique_ptr<PermissionCenter> center = std::make_unique<PermissionCenter>());

    QCoro::Task<bool> requestSpeechAuthorization() override;
    QCoro::Task<bool> requestMicrophoneAccess() override;
    // The last reading: asking the sound server here would block the caller.
    bool screenCapturePreflight() override;
    PermissionCenter *center() override { return m_center.get(); }

private:
    std::unique_ptr<PermissionCenter> m_center;
};
