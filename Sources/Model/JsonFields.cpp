/*
 * Carries out the saved-file rules from the header. A mismatch never returns early: it only clears
 * the shared ok flag through fail(), so a caller reads all its members in a row and checks ok()
 * once at the end. A required accessor that failed still returns an empty or default value, which
 * the caller drops once ok() is false. Every optional accessor goes through optional(), so a
 * missing member and an explicit null both come back as absent.
 */
#include "Model/JsonFields.h"

#include "Model/IsoDate.h"
#include "Model/UuidText.h"

QJsonValue JsonFields::required(const QString &key)
{
    // Null counts as missing, so a required member written as null makes the object unreadable.
    QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        fail();
    return value;
}

QJsonValue JsonFields::optional(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    // An undefined value becomes a null one, so each optional reader tests a single case, isNull.
    return value.isUndefined() ? QJsonValue() : value;
}

QString JsonFields::requiredString(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isString())
        fail();
    return value.toString();
}

double JsonFields::requiredNumber(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isDouble())
        fail();
    return value.toDouble();
}

bool JsonFields::requiredBool(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isBool())
        fail();
    return value.toBool();
}

QUuid JsonFields::requiredUuid(const QString &key)
{
    // requiredString has already failed for a missing or non-string member, and fail() only clears
    // the flag, so a second failure here changes nothing.
    const auto id = UuidText::parse(requiredString(key));
    if (!id)
        fail();
    // value_or yields a null QUuid after a failure instead of dereferencing an empty optional.
    return id.value_or(QUuid());
}

QDateTime JsonFields::requiredDate(const QString &key)
{
    const auto date = IsoDate::parse(requiredString(key));
    if (!date)
        fail();
    return date.value_or(QDateTime());
}

std::optional<QString> JsonFields::optionalString(const QString &key)
{
    const QJsonValue value = optional(key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        fail();
        return std::nullopt;
    }
    return value.toString();
}

std::optional<double> JsonFields::optionalNumber(const QString &key)
{
    const QJsonValue value = optional(key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isDouble()) {
        fail();
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<bool> JsonFields::optionalBool(const QString &key)
{
    const QJsonValue value = optional(key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isBool()) {
        fail();
        return std::nullopt;
    }
    return value.toBool();
}

std::optional<AudioChannel> JsonFields::optionalChannel(const QString &key)
{
    const auto raw = optionalString(key);
    if (!raw)
        return std::nullopt;
    // A string that names no channel clears ok and still returns the empty optional.
    const auto channel = audioChannelFromRaw(*raw);
    if (!channel)
        fail();
    return channel;
}

std::optional<QMap<QString, QString>> JsonFields::optionalStringMap(const QString &key)
{
    const QJsonValue value = optional(key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isObject()) {
        fail();
        return std::nullopt;
    }
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    // A single non-string value fails the whole map, not just its key: {"a":"x","b":1} yields
    // nothing.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            fail();
            return std::nullopt;
        }
        map.insert(it.key(), it.value().toString());
    }
    return map;
}
