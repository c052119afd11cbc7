#pragma once

#include "Model/UnreadableFile.h"
#include "Platform/Core/PrivateStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <optional>

// The byte form of the application's JSON files.
class JsonFile {
public:
    // UTF-8 JSON with every "/" written as "\/", as the saved files have always had it. Safe as a
    // plain replacement: outside strings JSON has no "/", inside them the writer never produces a
    // backslash before one, and the byte 0x2F never occurs within a multi-byte UTF-8 character.
    static QByteArray encode(const QJsonDocument &document, QJsonDocument::JsonFormat format);

    // The top-level array of a JSON file; nothing when it cannot be read, is no regular file, is
    // too large or is no array.
    static std::optional<QJsonArray> readArray(const QString &path);

    // A file holding a JSON array of T. Nothing when the file does not exist, and nothing when it
    // exists but cannot be read or one element does not decode: that file is first set aside.
    template <typename T>
    static std::optional<QList<T>> loadArray(const QString &path, const QString &label, const QDateTime &now)
    {
        // A link that leads nowhere is no file; a pipe or device with the name is one to set aside.
        if (!QFileInfo::exists(path))
            return std::nullopt;
        if (const auto array = readArray(path)) {
            QList<T> items;
            items.reserve(array->size());
            for (const QJsonValue element : *array) {
                auto item = T::fromJson(element);
                if (!item)
                    break;
                items.append(std::move(*item));
            }
            if (items.size() == array->size())
                return items;
        }
        UnreadableFile::setAside(path, label, now);
        return std::nullopt;
    }

    // Writes the items as one compact JSON array, owner-only and all or nothing. False when the
    // write failed, which is logged naming the file by `label`; the old file then stays.
    template <typename T>
    static bool saveArray(const QString &path, const QList<T> &items, const QString &label)
    {
        QJsonArray array;
        for (const T &item : items)
            array.append(item.toJson());
        if (PrivateStore::writeAtomically(path, encode(QJsonDocument(array), QJsonDocument::Compact)))
            return true;
        reportUnsaved(path, label);
        return false;
    }
    static void reportUnsaved(const QString &path, const QString &label);
};
