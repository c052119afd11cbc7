#pragma once

#include <QString>

#include <exception>
#include <string>

// A translation engine's failure, with a message the user can read (Simplified Chinese).
class TranslationError : public std::exception {
public:
    explicit TranslationError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};
