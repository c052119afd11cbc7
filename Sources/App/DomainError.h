#pragma once

#include <QString>

#include <stdexcept>

// An engine failure that names the error domain it came from, beside its text for the user.
class DomainError : public std::runtime_error {
public:
    DomainError(const QString &domain, const QString &description)
        : std::runtime_error(description.toStdString()), m_domain(domain), m_description(description)
    {
    }

    QString domain() const { return m_domain; }
    QString description() const { return m_description; }

private:
    QString m_domain;
    QString m_description;
};
