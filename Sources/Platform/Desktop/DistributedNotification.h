#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One notification of the distributed centre: a name and the values that came with it.
struct DistributedNotification {
    QString name;
    QVariantMap userInfo;

    // The value under `key` when it is a string; any other type counts as missing.
    std::optional<QString> string(const QString &key) const
    {
        const auto found = userInfo.constFind(key);
        if (found == userInfo.constEnd() || found->metaType().id() != QMetaType::QString)
            return std::nullopt;
        return found->toString();
    }
};
