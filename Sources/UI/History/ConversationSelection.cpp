/*
 * Pure list and set helpers behind the conversation list's search and select mode. Filtering keeps
 * store order, and the select-all toggle and its title both rest on `allChecked`. The checked
 * records can be gathered from the store and put in date order.
 */
#include "UI/History/ConversationSelection.h"

#include <algorithm>

namespace ConversationSelection {

QList<SessionRecord> filtered(const QList<SessionRecord> &records, const QString &query)
{
    // An empty query keeps every record.
    if (query.isEmpty())
        return records;
    QList<SessionRecord> result;
    for (const SessionRecord &record : records) {
        if (record.matches(query))
            result.append(record);
    }
    return result;
}

bool allChecked(qsizetype checked, qsizetype visible)
{
    return checked == visible;
}

QString selectAllTitle(qsizetype checked, qsizetype visible)
{
    return allChecked(checked, visible) ? QStringLiteral("全不选") : QStringLiteral("全选");
}

QSet<QUuid> afterSelectAll(const QSet<QUuid> &checked, const QList<SessionRecord> &visible)
{
    // When the counts match, the toggle clears. Otherwise the result is exactly the visible ids,
    // so a checked conversation hidden by the search drops out. Example: 2 of 3 visible checked
    // gives all 3.
    if (allChecked(checked.size(), visible.size()))
        return {};
    QSet<QUuid> all;
    for (const SessionRecord &record : visible)
        all.insert(record.id);
    return all;
}

QString copyButtonTitle(qsizetype checked)
{
    return QStringLiteral("复制 %1 段").arg(checked);
}

QList<SessionRecord> checkedRecords(const QList<SessionRecord> &records, const QSet<QUuid> &checked)
{
    QList<SessionRecord> result;
    for (const SessionRecord &record : records) {
        if (checked.contains(record.id))
            result.append(record);
    }
    return result;
}

QList<SessionRecord> oldestFirst(QList<SessionRecord> records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const SessionRecord &a, const SessionRecord &b) { return a.date < b.date; });
    return records;
}

} // namespace ConversationSelection
