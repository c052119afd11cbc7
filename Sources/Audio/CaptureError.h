#pragma once

#include <QString>

#include <stdexcept>

// A capture start that failed. The description is shown to the user (in Chinese) after
// "启动失败：".
class CaptureError : public std::runtime_error {
public:
    CaptureError(const QString &domain, int code, const QString &localizedDescription)
        : std::runtime_error(localizedDescription.toStdString()), m_domain(domain), m_code(code),
          m_description(localizedDescription)
    {
    }

    QString domain() const { return m_domain; }
    int code() const { return m_code; }
    QString localizedDescription() const { return m_description; }

private:
    QString m_domain;
    int m_code;
    QString m_description;
};
