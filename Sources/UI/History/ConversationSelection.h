#pragma once

#include "Model/SessionRecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// What the conversation list's search and select mode decide, free of widgets.
namespace ConversationSelection {

// The conversations that match `query` (as typed), in store order.
QList<SessionRecord> filtered(const QList<SessionRecord> &records, const QString &query);
// Only the two counts are compared, never the two sets.
bool allChecked(qsizetype checked, qsizetype visible);
// "全不选" when everything visible reads as checked, else "全选".
QString selectAllTitle(qsizetype checked, qsizetype visible);
// The checked set after "全选" / "全不选".
QSet<QUuid> afterSelectAll(const QSet<QUuid> &checked, const QList<SessionRecord> &visible);
// "复制 3 段".
QString copyButtonTitle(qsizetype checked);
// The checked conversations of the whole store (identifiers of deleted ones
// match nothing).
QList<SessionRecord> checkedRecords(const QList<SessionRecord> &records, const QSet<QUuid> &checked);
// Oldest first; equal dates keep their order.
QList<SessionRecord> oldestFirst(QList<SessionRecord> records);

} // namespace ConversationSelection
