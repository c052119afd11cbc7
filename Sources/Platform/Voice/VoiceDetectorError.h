#pragma once

#include <QString>

#include <stdexcept>

// A failure of the voice-activity detector: its model could not be loaded, or a chunk could not
// be processed. The message is for the log, in Chinese.
class VoiceDetectorError : public std::runtime_error {
public:
    explicit VoiceDetectorError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};
