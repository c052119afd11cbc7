#pragma once

#include "App/CaptureSource.h"
#include "App/ChannelTranscriber.h"
#include "App/GlobalHotKey.h"
#include "App/OverlayWindowController.h"
#include "App/PermissionAccess.h"
#include "App/SessionRecorder.h"
#include "App/VoiceGate.h"
#include "Platform/Audio/PcmBuffer.h"
#include "Platform/Audio/PulseServerInfo.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class Clock;
class Settings;

// The engines the session controller builds or calls, handed in whole so tests can give fakes.
// The process-wide ones are made once, in the controller's construction order; the others once
// per conversation. The stores are the controller's own: they live in the data root.
struct SessionServices {
    Clock *clock = nullptr;
    Settings *settings = nullptr;

    // Process-wide, made by the constructor.
    std::function<std::unique_ptr<PermissionAccess>()> makePermissions;
    std::function<std::unique_ptr<OverlayWindowController>()> makeOverlay;
    std::function<std::unique_ptr<VoiceGate>()> makeVoiceGate;
    // Nothing when the key cannot be registered.
    std::function<std::unique_ptr<GlobalHotKey>(int keyCode, int modifiers, std::function<void()> action)>
        registerHotKey;

    // One conversation's objects. The recorder's files carry the conversation's identifier.
    std::function<std::shared_ptr<SessionRecorder>(const QUuid &recordID)> makeRecorder;
    // Deletes raw recordings, ignoring errors.
    std::function<void(const RecordingFiles &)> cleanupRecordings;
    std::function<std::unique_ptr<ChannelTranscriber>()> makeTranscriber;
    std::function<std::unique_ptr<CaptureSource>()> makeMicrophone;
    std::function<std::unique_ptr<CaptureSource>()> makeSystemAudio;
    std::function<QString()> defaultInputDeviceName;
    // Asks the sound server for its devices off the main thread; an answer with an error means no
    // server is reachable. Asked before a start and while a lost capture waits to reconnect.
    std::function<QFuture<PulseServerInfo>()> querySoundServer;
    // While the answer lives, `changed` runs on the main thread whenever the sound server may
    // have come back. Unset, or an answer of nothing: only the back-off asks again.
    std::function<std::unique_ptr<QObject>(std::function<void()> changed)> watchSoundServer;
    // Level of channel 0 in dBFS, never below -90. Called on capture threads.
    std::function<float(const PcmBuffer &)> bufferLevel;
};
