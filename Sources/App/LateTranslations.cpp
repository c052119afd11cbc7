#include "App/LateTranslations.h"

#include "Model/HistoryStore.h"
#include "Platform/Core/DiagnosticsLog.h"

LateTranslations::LateTranslations(HistoryStore &history, QObject *parent) : QObject(parent), m_history(history)
{
}

void LateTranslations::expect(const SessionRecord &record)
{
    for (const Segment &line : record.segments) {
        if (!line.chinese && line.language != QStringLiteral("zh"))
            m_recordOf.insert(line.id, record.id);
    }
}

bool LateTranslations::deliver(const QUuid &line, const QString &chinese)
{
    const auto found = m_recordOf.constFind(line);
    if (found == m_recordOf.constEnd())
        return false;
    const QUuid recordID = *found;
    m_recordOf.erase(found);
    const QHash<QUuid, QString> translation{{line, chinese}};
    if (!write(recordID, translation))
        return false;
    m_arrived[recordID].insert(line, chinese);
    DiagnosticsLog::shared().log(QStringLiteral("补翻一句，已更新保存的会话"));
    return true;
}

void LateTranslations::reapply(const QUuid &recordID)
{
    const QHash<QUuid, QString> arrived = m_arrived.take(recordID);
    if (!arrived.isEmpty())
        write(recordID, arrived);
}

bool LateTranslations::write(const QUuid &recordID, const QHash<QUuid, QString> &translations)
{
    const int index = m_history.indexOf(recordID);
    // Deleted meanwhile: it stays deleted.
    if (index < 0)
        return false;
    SessionRecord record = m_history.records().at(index);
    bool changed = false;
    QList<Segment> lines = record.segments.toList();
    for (Segment &segment : lines) {
        const auto found = translations.constFind(segment.id);
        if (found != translations.constEnd() && segment.chinese != *found) {
            segment.chinese = *found;
            changed = true;
        }
    }
    if (changed) {
        record.segments = lines;
        m_history.update(record);
    }
    return true;
}
