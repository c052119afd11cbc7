/*
 * Fills a SessionServices value with the real implementations; most fields are factories or
 * functions the controller calls later, so building it opens no capture, recorder or transcriber.
 * Before filling it, two process-wide hooks are set: the shared reconciler's offline transcription
 * and the route of FFmpeg's log lines into the diagnostics log. The transcriber and system-audio
 * factories capture the clock by reference, so the clock must outlive the returned services.
 */
#include "App/ProductionSessionServices.h"

#include "App/LiveChannelTranscriber.h"
#include "App/MicrophoneCaptureSource.h"
#include "App/PermissionCenterAccess.h"
#include "App/RawSessionRecorder.h"
#include "App/RegisteredHotKey.h"
#include "App/SystemAudioCaptureSource.h"
#include "App/VoiceActivityGate.h"
#include "Audio/DefaultInputDevice.h"
#include "Platform/Audio/BufferLevel.h"
#include "Platform/Audio/FfmpegLog.h"
#include "Platform/Audio/PulseSocketWatch.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Speech/LanguageReconciler.h"
#include "Speech/ReconcilerTranscription.h"
#include "Speech/SessionAudioRecorder.h"

std::unique_ptr<QObject> watchPulseSocket(std::function<void()> changed)
{
    auto watch = std::make_unique<PulseSocketWatch>();
    // The watch is also the connection's context object, so destroying the returned object
    // disconnects the callback together with the watch.
    QObject::connect(watch.get(), &PulseSocketWatch::changed, watch.get(), std::move(changed));
    return watch;
}

SessionServices productionSessionServices(Clock &clock, Settings &settings)
{
    // The after-session analysis transcribes whole recordings offline with the local recogniser.
    LanguageReconciler::shared().setTranscription([](const std::vector<float> &samples, const QString &localeId) {
        return ReconcilerTranscription().tokens(samples, localeId);
    });
    // FFmpeg's warnings and errors join the log; its chatter stays off standard error.
    FfmpegLog::route([](const QString &line) { DiagnosticsLog::shared().log(QStringLiteral("FFmpeg: ") + line); });
    SessionServices s;
    s.clock = &clock;
    s.settings = &settings;
    s.makePermissions = [] { return std::make_unique<PermissionCenterAccess>(); };
    // The application replaces it with the strip's window (the views' layer).
    s.makeOverlay = [] { return std::make_unique<OverlayWindowController>(); };
    s.makeVoiceGate = [] { return std::make_unique<VoiceActivityGate>(); };
    s.registerHotKey = [](int keyCode, int modifiers, std::function<void()> action) -> std::unique_ptr<GlobalHotKey> {
        auto key = HotKey::create(quint32(keyCode), quint32(modifiers), std::move(action));
        // A key that cannot be registered gives null, so the controller holds no hot key instead
        // of an empty wrapper.
        if (!key)
            return nullptr;
        return std::make_unique<RegisteredHotKey>(std::move(key));
    };
    // Shared rather than unique, as the controller keeps one recorder and hands it to the
    // transcriber of every channel; the record identifier ties its files to the conversation.
    s.makeRecorder = [](const QUuid &recordID) { return std::make_shared<RawSessionRecorder>(recordID); };
    s.cleanupRecordings = [](const RecordingFiles &files) { SessionAudioRecorder::cleanup(files); };
    s.makeTranscriber = [&clock] { return std::make_unique<LiveChannelTranscriber>(clock); };
    s.makeMicrophone = [] { return std::make_unique<MicrophoneCaptureSource>(); };
    s.makeSystemAudio = [&clock] { return std::make_unique<SystemAudioCaptureSource>(clock); };
    s.defaultInputDeviceName = [] { return defaultInputDeviceName(); };
    s.querySoundServer = &PulseServerInfo::queryAsync;
    s.watchSoundServer = &watchPulseSocket;
    s.bufferLevel = [](const PcmBuffer &buffer) { return bufferLevelDB(buffer); };
    return s;
}
