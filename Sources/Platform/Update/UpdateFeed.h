#pragma once

#include "Platform/Update/UpdateItem.h"

#include <QList>

#include <optional>

// The update feed: a JSON object with an "items" array, each item with "version",
// "displayVersion", "url", "length" and "signature". Items that lack a field or whose version is
// not dotted numbers are left out.
struct UpdateFeed {
    QList<UpdateItem> items;

    // The feed, or nothing when the text is not such a JSON object.
    static std::optional<UpdateFeed> parse(const QByteArray &json);

    // The newest item whose version is newer than `currentVersion`; nothing when none is.
    std::optional<UpdateItem> newestAfter(const QString &currentVersion) const;
};
