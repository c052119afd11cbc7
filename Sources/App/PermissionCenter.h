#pragma once

#include "Platform/Audio/PulseServerInfo.h"
#include "Platform/Desktop/SettingsPane.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class DesktopLinks;
class PermissionProbe;
class SpeechEngine;
class SpeechInstallationRequest;
class TranslationEngine;

// The local notification that reopens the onboarding.
inline constexpr auto vornalisShowOnboarding = "vornalis.showOnboarding";

// What the onboarding shows about the microphone, speech recognition and the computer's audio,
// and whether the speech model and the translation language pack are installed. On Linux nothing
// prompts: speech is always granted, the microphone counts as granted when the sound server has an
// input source and the computer's audio when its default output has a monitor. Main thread only.
class PermissionCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status microphone READ microphone NOTIFY microphoneChanged)
    Q_PROPERTY(Status speech READ speech NOTIFY speechChanged)
    Q_PROPERTY(Status screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(std::optional<bool> speechModelInstalled READ speechModelInstalled NOTIFY speechModelInstalledChanged)
    Q_PROPERTY(std::optional<bool> translationPackInstalled READ translationPackInstalled NOTIFY
                   translationPackInstalledChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(std::optional<double> modelProgress READ modelProgress NOTIFY modelProgressChanged)
    Q_PROPERTY(bool coreReady READ coreReady NOTIFY coreReadyChanged)

public:
    enum class Status { unknown, granted, notDetermined, denied };
    Q_ENUM(Status)

    static constexpr int kScreenWatchAttempts = 60;
    static constexpr double kScreenWatchInterval = 1.0;
    static constexpr double kProgressInterval = 0.25;

    // What the centre reads and opens; null members take the real ones of this computer.
    struct Services {
        PermissionProbe *probe = nullptr;
        SpeechEngine *speechEngine = nullptr;
        std::function<std::shared_ptr<TranslationEngine>()> translationEngine; // the active engine
        Clock *clock = nullptr;
        DesktopLinks *desktop = nullptr;
    };

    explicit PermissionCenter(QObject *parent = nullptr);
    explicit PermissionCenter(Services services, QObject *parent = nullptr);

    Status microphone() const { return m_microphone; }
    Status speech() const { return m_speech; }
    Status screen() const { return m_screen; }
    std::optional<bool> speechModelInstalled() const { return m_speechModelInstalled; }
    std::optional<bool> translationPackInstalled() const { return m_translationPackInstalled; }
    bool checking() const { return m_checking; }
    std::optional<double> modelProgress() const { return m_modelProgress; }
    bool coreReady() const { return m_microphone == Status::granted && m_speech == Status::granted; }
    // What the sound server answered when the microphone was last read (none before that), so
    // the onboarding can say why a row is not ready.
    const std::optional<PulseServerInfo> &lastSoundServer() const { return m_lastSoundServer; }
    // The locales whose speech model the last refresh found, so a missing one can be told from a
    // language that has none here.
    const QStringList &installedSpeechLocales() const { return m_installedSpeechLocales; }

    // Reads all five statuses again for the recognition locale ("en-US", "en_US", ...).
    QCoro::Task<> refresh(QString locale);
    QCoro::Task<> requestMicrophone();
    QCoro::Task<> requestSpeech();
    // Opens the sound settings when the computer's audio cannot be recorded, then watches for it
    // once a second, at most 60 times. Returns at once.
    void requestScreen();
    // Whether a watch started by requestScreen() still runs.
    bool screenWatchRunning() const { return m_screenWatches > 0; }
    // Installs the speech model of `locale`, publishing `modelProgress` while it downloads.
    QCoro::Task<> downloadSpeechModel(QString locale);

signals:
    void microphoneChanged();
    void speechChanged();
    void screenChanged();
    void speechModelInstalledChanged();
    void translationPackInstalledChanged();
    void checkingChanged();
    void modelProgressChanged();
    void coreReadyChanged();
    // The sound settings were to open and no settings program is installed.
    void settingsMissing(SettingsPane pane);

private:
    QCoro::Task<> watchScreen();
    static QCoro::Task<> followProgress(QPointer<PermissionCenter> centre,
                                        std::shared_ptr<SpeechInstallationRequest> request,
                                        std::shared_ptr<bool> cancelled, Clock *clock);
    void openSettings(SettingsPane pane);

    void readMicrophone(const PulseServerInfo &server);
    void setMicrophone(Status status);
    void setSpeech(Status status);
    void setScreen(Status status);
    void setSpeechModelInstalled(std::optional<bool> installed);
    void setTranslationPackInstalled(std::optional<bool> installed);
    void setChecking(bool checking);
    void setModelProgress(std::optional<double> progress);

    PermissionProbe *m_probe;
    SpeechEngine *m_speechEngine;
    std::function<std::shared_ptr<TranslationEngine>()> m_translationEngine;
    Clock *m_clock;
    DesktopLinks *m_desktop;

    std::optional<PulseServerInfo> m_lastSoundServer;
    QStringList m_installedSpeechLocales;
    Status m_microphone = Status::unknown;
    Status m_speech = Status::unknown;
    Status m_screen = Status::unknown;
    std::optional<bool> m_speechModelInstalled;
    std::optional<bool> m_translationPackInstalled;
    bool m_checking = false;
    std::optional<double> m_modelProgress;
    int m_screenWatches = 0;
};
