#pragma once

#include "Model/AudioChannel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// Reads the members of one JSON object by the rules of the saved files: a missing or mistyped
// required member, or a mistyped optional one, makes the object unreadable (`ok()` false); a
// missing or null optional member is absent; other members are ignored.
class JsonFields {
public:
    explicit JsonFields(const QJsonObject &object) : m_object(object) {}

    bool ok() const { return m_ok; }

    QString requiredString(const QString &key);
    double requiredNumber(const QString &key);
    bool requiredBool(const QString &key);
    QUuid requiredUuid(const QString &key);
    QDateTime requiredDate(const QString &key);

    std::optional<QString> optionalString(const QString &key);
    std::optional<double> optionalNumber(const QString &key);
    std::optional<bool> optionalBool(const QString &key);
    std::optional<AudioChannel> optionalChannel(const QString &key);
    // A JSON object whose values are all strings.
    std::optional<QMap<QString, QString>> optionalStringMap(const QString &key);

private:
    QJsonValue required(const QString &key);
    // Null for a missing or null member.
    QJsonValue optional(const QString &key) const;
    void fail() { m_ok = false; }

    const QJsonObject &m_object;
    bool m_ok = true;
};
