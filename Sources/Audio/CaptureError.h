#pragma once

#include <QString>

#include <stdexcept>

// A capture start that failed. The description is shown to the user (in Chinese) after
// "启动失败：".
class CaptureError : public std::runtime_error {
public:
    // What went wrong; the number is the code the log shows.
    enum class Kind {
        noOutputMonitor = 1, // the default output has no monitor to record
        soundServer = 2,     // the sound server cannot be reached
        noDevice = 3,        // no microphone
        startFailed = 4,     // the stream would not start
        accessRefused = 5,   // the system refused access to the device
    };

    CaptureError(Kind kind, const QString &localizedDescription)
        : std::runtime_error(localizedDescription.toStdString()), m_kind(kind), m_description(localizedDescription)
    {
    }

    Kind kind() const { return m_kind; }
    int code() const { return static_cast<int>(m_kind); }
    QString localizedDescription() const { return m_description; }

private:
    Kind m_kind;
    QString m_description;
};
