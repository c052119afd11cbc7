#include "Model/JsonFile.h"

#include <QFile>

QByteArray JsonFile::encode(const QJsonDocument &document, QJsonDocument::JsonFormat format)
{
    return document.toJson(format).replace("/", "\\/");
}

std::optional<QJsonArray> JsonFile::readArray(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}
