/*
 * Converts one transcript line to and from its saved JSON object. Optional fields are written only
 * when present, and on reading a single member that breaks the rules rejects the whole line
 * through JsonFields.
 */
#include "Model/Segment.h"

#include "Model/JsonFields.h"
#include "Model/UuidText.h"

#include <cmath>

std::optional<QJsonObject> Segment::toJson() const
{
    // A JSON number cannot be NaN or infinite, so a non-finite start or end makes the whole line
    // unencodable.
    if (!std::isfinite(time) || (end && !std::isfinite(*end)))
        return std::nullopt;

    QJsonObject object;
    object.insert(QStringLiteral("id"), UuidText::format(id));
    object.insert(QStringLiteral("english"), english);
    if (chinese)
        object.insert(QStringLiteral("chinese"), *chinese);
    object.insert(QStringLiteral("time"), time);
    if (end)
        object.insert(QStringLiteral("end"), *end);
    if (origin)
        object.insert(QStringLiteral("origin"), rawValue(*origin));
    if (speaker)
        object.insert(QStringLiteral("speaker"), *speaker);
    if (language)
        object.insert(QStringLiteral("language"), *language);
    return object;
}

std::optional<Segment> Segment::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonFields fields(object);

    // The id is read below: no random one drawn for it first.
    Segment segment{.id = QUuid()};
    segment.id = fields.requiredUuid(QStringLiteral("id"));
    segment.english = fields.requiredString(QStringLiteral("english"));
    segment.chinese = fields.optionalString(QStringLiteral("chinese"));
    segment.time = fields.requiredNumber(QStringLiteral("time"));
    segment.end = fields.optionalNumber(QStringLiteral("end"));
    segment.origin = fields.optionalChannel(QStringLiteral("origin"));
    segment.speaker = fields.optionalString(QStringLiteral("speaker"));
    segment.language = fields.optionalString(QStringLiteral("language"));
    // Every member is read before this single check, so a bad id, a bad time or a mistyped
    // optional all end the read here.
    if (!fields.ok())
        return std::nullopt;
    return segment;
}
