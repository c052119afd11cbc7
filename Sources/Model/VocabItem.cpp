/*
 * Writes and reads one vocabulary entry as a JSON object, with identifiers and dates in the same
 * text forms the session records use. toJson leaves sentenceZH out when it is absent. fromJson
 * reads every field through one JsonFields reader and rejects the entry with a single check after
 * all the reads when any required field was missing or unreadable.
 */
#include "Model/VocabItem.h"

#include "Model/IsoDate.h"
#include "Model/JsonFields.h"
#include "Model/UuidText.h"

QJsonObject VocabItem::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), UuidText::format(id));
    object.insert(QStringLiteral("word"), word);
    object.insert(QStringLiteral("sentenceEN"), sentenceEN);
    if (sentenceZH)
        object.insert(QStringLiteral("sentenceZH"), *sentenceZH);
    object.insert(QStringLiteral("recordTitle"), recordTitle);
    object.insert(QStringLiteral("date"), IsoDate::format(date));
    return object;
}

std::optional<VocabItem> VocabItem::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonFields fields(object);
    VocabItem item;
    item.id = fields.requiredUuid(QStringLiteral("id"));
    item.word = fields.requiredString(QStringLiteral("word"));
    item.sentenceEN = fields.requiredString(QStringLiteral("sentenceEN"));
    item.sentenceZH = fields.optionalString(QStringLiteral("sentenceZH"));
    item.recordTitle = fields.requiredString(QStringLiteral("recordTitle"));
    item.date = fields.requiredDate(QStringLiteral("date"));
    if (!fields.ok())
        return std::nullopt;
    return item;
}
