#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One find-and-replace rule for translations.
struct GlossaryRule {
    QUuid id = QUuid::createUuid();
    QString find;
    QString replace;

    bool operator==(const GlossaryRule &) const = default;

    QJsonObject toJson() const;
    // Nothing when a member is missing or mistyped, or the identifier is not a UUID.
    static std::optional<GlossaryRule> fromJson(const QJsonValue &value);
};

Q_DECLARE_METATYPE(GlossaryRule)
