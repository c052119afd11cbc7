/*
 * Produces the saved byte form of JSON documents and reads the top-level array of a size-bounded
 * file; a failed save is logged under the file's name only, without its folder.
 */
#include "Model/JsonFile.h"

#include "Platform/Core/BoundedFile.h"
#include "Platform/Core/DiagnosticsLog.h"

QByteArray JsonFile::encode(const QJsonDocument &document, QJsonDocument::JsonFormat format)
{
    return document.toJson(format).replace("/", "\\/");
}

std::optional<QJsonArray> JsonFile::readArray(const QString &path)
{
    // A vocabulary book or glossary of this size is no longer something a person typed.
    constexpr qint64 maxBytes = 16 * 1024 * 1024;
    const BoundedFile::Result file = BoundedFile::read(path, maxBytes);
    // Any outcome short of a full read, such as a file over the 16 MiB bound, gives nothing before
    // parsing is tried.
    if (file.status != BoundedFile::Status::read)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

void JsonFile::reportUnsaved(const QString &path, const QString &label)
{
    DiagnosticsLog::shared().log(
        QStringLiteral("❌ %1保存失败，改动仍在内存中: %2").arg(label, QFileInfo(path).fileName()));
}
