#include "Model/GlossaryRule.h"

#include "Model/JsonFields.h"
#include "Model/UuidText.h"
#include "Platform/Core/OutsideText.h"

QJsonObject GlossaryRule::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), UuidText::format(id)},
        {QStringLiteral("find"), find},
        {QStringLiteral("replace"), replace},
    };
}

std::optional<GlossaryRule> GlossaryRule::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonFields fields(object);
    GlossaryRule rule;
    rule.id = fields.requiredUuid(QStringLiteral("id"));
    // A rule's texts end up in translations: nothing in them may turn a line around or hide in it.
    rule.find = OutsideText::clean(fields.requiredString(QStringLiteral("find")));
    rule.replace = OutsideText::clean(fields.requiredString(QStringLiteral("replace")));
    if (!fields.ok())
        return std::nullopt;
    return rule;
}
