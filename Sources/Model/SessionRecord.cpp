/*
 * Searches, writes and reads one saved conversation as a JSON object. matches lowers the query
 * once and tests it against the title, then hands both forms to the line list. toJson refuses the
 * whole record when the duration or any line cannot be written. fromJson reads the fields through
 * one JsonFields reader and checks ok() once after all of them, then appends each line and
 * squeezes the list, so a record that is kept holds no spare capacity.
 */
#include "Model/SessionRecord.h"

#include "Model/IsoDate.h"
#include "Model/JsonFields.h"
#include "Model/UuidText.h"

#include <QJsonArray>

#include <cmath>

bool SessionRecord::matches(const QString &query) const
{
    // An empty query matches every record, so an empty search lists the whole history.
    if (query.isEmpty())
        return true;
    // Lowered once here and passed down, so the line search does not lower the query again for
    // each line; the Chinese is still matched against the query as typed.
    const QString lowered = query.toLower();
    if (title.toLower().contains(lowered))
        return true;
    return segments.mentions(query, lowered);
}

std::optional<QJsonObject> SessionRecord::toJson() const
{
    // JSON numbers cannot hold NaN or infinity, so a non-finite duration makes the record
    // unwritable rather than written wrong.
    if (!std::isfinite(duration))
        return std::nullopt;

    QJsonArray lines;
    for (const Segment &segment : segments) {
        const auto line = segment.toJson();
        // One line that cannot be written discards the whole record, not just that line.
        if (!line)
            return std::nullopt;
        lines.append(*line);
    }

    QJsonObject object;
    object.insert(QStringLiteral("id"), UuidText::format(id));
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("date"), IsoDate::format(date));
    object.insert(QStringLiteral("duration"), duration);
    object.insert(QStringLiteral("sourceLabel"), sourceLabel);
    object.insert(QStringLiteral("segments"), lines);
    // Absent optional fields are left out of the object, not written as an empty map or as false.
    if (audioFiles) {
        QJsonObject files;
        for (auto it = audioFiles->begin(); it != audioFiles->end(); ++it)
            files.insert(it.key(), it.value());
        object.insert(QStringLiteral("audioFiles"), files);
    }
    if (inProgress)
        object.insert(QStringLiteral("inProgress"), *inProgress);
    return object;
}

std::optional<SessionRecord> SessionRecord::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonFields fields(object);

    SessionRecord record;
    record.id = fields.requiredUuid(QStringLiteral("id"));
    record.title = fields.requiredString(QStringLiteral("title"));
    record.date = fields.requiredDate(QStringLiteral("date"));
    record.duration = fields.requiredNumber(QStringLiteral("duration"));
    record.sourceLabel = fields.requiredString(QStringLiteral("sourceLabel"));
    record.audioFiles = fields.optionalStringMap(QStringLiteral("audioFiles"));
    record.inProgress = fields.optionalBool(QStringLiteral("inProgress"));
    // The reads above do not stop early; this one check rejects the record when any required field
    // was missing or unreadable.
    if (!fields.ok())
        return std::nullopt;

    const QJsonValue lines = object.value(QStringLiteral("segments"));
    if (!lines.isArray())
        return std::nullopt;
    const QJsonArray array = lines.toArray();
    // Room for every line is reserved before the appends, since the array's size is known.
    record.segments.reserve(array.size());
    for (const QJsonValue line : array) {
        auto segment = Segment::fromJson(line);
        if (!segment)
            return std::nullopt;
        record.segments.append(*segment);
    }
    // The list is built once here and then kept, so the blocks give back their spare capacity.
    record.segments.squeeze();
    return record;
}
