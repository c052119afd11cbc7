#pragma once

#include <QString>

#include <stdexcept>

// A failure of the speech layer, thrown by offline transcription and reported by live start.
class SpeechError : public std::runtime_error {
public:
    enum class Kind {
        modelUnavailable, // no recognition model for the locale on this computer, none installable
        failed,           // the recogniser could not start or failed while decoding
    };

    SpeechError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
    {
    }

    Kind kind() const { return m_kind; }
    // The text for the user, in Chinese.
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};
