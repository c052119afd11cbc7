/*
 * Answers the conversation's permission checks from the PermissionCenter it owns: each request
 * awaits the centre's own request and then reads its status, while the screen check only reads the
 * status.
 */
#include "App/PermissionCenterAccess.h"

PermissionCenterAccess::PermissionCenterAccess(std::unique_ptr<PermissionCenter> center) : m_center(std::move(center))
{
}

QCoro::Task<bool> PermissionCenterAccess::requestSpeechAuthorization()
{
    PermissionCenter *center = m_center.get();
    QCoro::Task<> request = center->requestSpeech();
    co_await request;
    // Read after the await, so the answer is the status the request left behind.
    co_return center->speech() == PermissionCenter::Status::granted;
}

QCoro::Task<bool> PermissionCenterAccess::requestMicrophoneAccess()
{
    PermissionCenter *center = m_center.get();
    QCoro::Task<> request = center->requestMicrophone();
    co_await request;
    co_return center->microphone() == PermissionCenter::Status::granted;
}

bool PermissionCenterAccess::screenCapturePreflight()
{
    return m_center->screen() == PermissionCenter::Status::granted;
}
