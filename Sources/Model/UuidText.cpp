#include "Model/UuidText.h"

#include <QRegularExpression>

QString UuidText::format(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString UuidText::shortForm(const QUuid &id)
{
    return format(id).left(8);
}

std::optional<QUuid> UuidText::parse(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}
