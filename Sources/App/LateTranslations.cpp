#include "App/LateTranslations.h"

#include "Model/HistoryStore.h"
#include "Platform/Core/DiagnosticsLog.h"

namespace {

// Translations of a resumed conversation written together.
constexpr int kBatchLines = 50;

} // namespace

LateTranslations::LateTranslations(HistoryStore &history, QObject *parent) : QObject(parent), m_history(history)
{
}

LateTranslations::~LateTranslations()
{
    for (auto it = m_unwritten.cbegin(); it != m_unwritten.cend(); ++it)
        write(it.key(), it.value());
}

bool LateTranslations::awaitsTranslation(const Segment &line)
{
    // A line spoken in Chinese holds its own text.
    return !line.chinese && line.language != QStringLiteral("zh");
}

void LateTranslations::expect(const SessionRecord &record)
{
    for (const Segment &line : record.segments) {
        if (awaitsTranslation(line))
            m_recordOf.insert(line.id, record.id);
    }
}

QList<std::pair<QString, QUuid>> LateTranslations::resume(const QList<SessionRecord> &records)
{
    QList<std::pair<QString, QUuid>> lines;
    for (const SessionRecord &record : records) {
        // The running conversation's lines are the translator's already.
        if (record.inProgress.value_or(false))
            continue;
        for (const Segment &line : record.segments) {
            if (!awaitsTranslation(line) || m_recordOf.contains(line.id))
                continue;
            m_recordOf.insert(line.id, record.id);
            m_resumedLeft[record.id] += 1;
            lines.append({line.english, line.id});
        }
    }
    return lines;
}

bool LateTranslations::deliver(const QUuid &line, const QString &chinese)
{
    const auto found = m_recordOf.constFind(line);
    if (found == m_recordOf.constEnd())
        return false;
    const QUuid recordID = *found;
    m_recordOf.erase(found);
    const auto resumed = m_resumedLeft.find(recordID);
    if (resumed != m_resumedLeft.end()) {
        QHash<QUuid, QString> &batch = m_unwritten[recordID];
        batch.insert(line, chinese);
        const bool last = --*resumed == 0;
        if (last)
            m_resumedLeft.erase(resumed);
        if (!last && batch.size() < kBatchLines)
            return m_history.indexOf(recordID) >= 0;
        const bool written = write(recordID, m_unwritten.take(recordID));
        if (written)
            DiagnosticsLog::shared().log(QStringLiteral("补翻完成一批，已更新保存的会话"));
        return written;
    }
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
