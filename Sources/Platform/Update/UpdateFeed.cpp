/*
 * Turns the update feed's JSON into usable items and picks the newest one above the running
 * version. `parse` keeps only items whose fields all pass its checks, and `newestAfter` compares
 * versions by the same dotted-number rule.
 */
#include "Platform/Update/UpdateFeed.h"

#include "Platform/Core/OutsideText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>

namespace {

// Only plain dotted numbers: "1.2.3", not "1.2-beta". Trailing zeros do not count, so "0.1.0.0"
// is the same version as "0.1".
std::optional<QVersionNumber> dottedNumbers(const QString &text)
{
    qsizetype suffix = 0;
    const QVersionNumber number = QVersionNumber::fromString(text, &suffix);
    // fromString stops at the first character it cannot read and reports its index in suffix;
    // "1.2-beta" stops at 3 of 8 and is refused. Null covers text with no leading number.
    if (number.isNull() || suffix != text.size())
        return std::nullopt;
    return number.normalized();
}

} // namespace

std::optional<UpdateFeed> UpdateFeed::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error or a top-level array or scalar gives nothing; a bad item only drops that item.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue items = document.object().value(QLatin1String("items"));
    if (!items.isArray())
        return std::nullopt;

    UpdateFeed feed;
    for (const QJsonValue value : items.toArray()) {
        const QJsonObject object = value.toObject();
        UpdateItem item;
        item.version = object.value(QLatin1String("version")).toString();
        item.displayVersion = OutsideText::clean(object.value(QLatin1String("displayVersion")).toString());
        // StrictMode makes a malformed address invalid, so the check below drops the item.
        item.url = QUrl(object.value(QLatin1String("url")).toString(), QUrl::StrictMode);
        const QJsonValue length = object.value(QLatin1String("length"));
        // Only a whole JSON number counts; a string, or 12.5, gives -1 and drops the item.
        item.length = length.isDouble() ? length.toInteger(-1) : -1;
        item.signature = object.value(QLatin1String("signature")).toString().toLatin1();
        if (!dottedNumbers(item.version) || item.displayVersion.isEmpty() || !item.url.isValid() || item.length <= 0
            || item.signature.isEmpty())
            continue;
        feed.items.append(item);
    }
    return feed;
}

std::optional<UpdateItem> UpdateFeed::newestAfter(const QString &currentVersion) const
{
    const std::optional<QVersionNumber> current = dottedNumbers(currentVersion);
    if (!current)
        return std::nullopt;
    std::optional<UpdateItem> newest;
    // Starting from the current version lets only strictly newer items win; ties do not replace,
    // so with current 1.2 and items 1.3 then 1.3.0, the first (1.3) is kept.
    QVersionNumber newestVersion = *current;
    for (const UpdateItem &item : items) {
        const std::optional<QVersionNumber> version = dottedNumbers(item.version);
        if (version && QVersionNumber::compare(*version, newestVersion) > 0) {
            newest = item;
            newestVersion = *version;
        }
    }
    return newest;
}
