#pragma once

#include <QCoro/QCoroTask>

class PermissionCenter;

// The permission checks a conversation start makes.
class PermissionAccess {
public:
    virtual ~PermissionAccess() = default;

    // Asks every time; true when speech recognition is authorised.
    virtual QCoro::Task<bool> requestSpeechAuthorization() = 0;
    // Authorised: true; not yet decided: asks; refused: false without asking.
    virtual QCoro::Task<bool> requestMicrophoneAccess() = 0;
    // Whether the system reports the computer's audio as allowed.
    virtual bool screenCapturePreflight() = 0;
    // The published statuses behind these checks, where there are any.
    virtual PermissionCenter *center() { return nullptr; }
};
