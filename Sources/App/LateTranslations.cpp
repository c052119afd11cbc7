/*
 * Tracks which saved conversation each untranslated line belongs to and writes late translations
 * into those records in batches. expect() or resume() note lines. deliver() adds one translation
 * to its record's pending batch and either flushes at once or schedules a single flush
 * writeInterval after the last write. flush() hands each batch to write(), which rewrites the
 * record in the background. For conversations that just ended, translations are also kept so
 * reapply() can write them again.
 */
#include "App/LateTranslations.h"

#include "Model/HistoryStore.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/DiagnosticsLog.h"

LateTranslations::LateTranslations(HistoryStore &history, Clock &clock, QObject *parent)
    : QObject(parent), m_history(history), m_clock(clock)
{
}

LateTranslations::~LateTranslations()
{
    flush();
}

bool LateTranslations::awaitsTranslation(const Segment &line)
{
    // A line spoken in Chinese holds its own text.
    return !line.chinese && line.language != QStringLiteral("zh");
}

void LateTranslations::expect(const SessionRecord &record)
{
    // Marked even when no line awaits a translation, so reapply() still has this record to clear
    // later.
    m_justEnded.insert(record.id);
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
            // Lines already noted, by expect() or an earlier resume(), are skipped so each one
            // goes to the translator once.
            if (!awaitsTranslation(line) || m_recordOf.contains(line.id))
                continue;
            m_recordOf.insert(line.id, record.id);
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
    // Deleted meanwhile: it stays deleted.
    if (m_history.indexOf(recordID) < 0) {
        m_unwritten.remove(recordID);
        return false;
    }
    m_unwritten[recordID].insert(line, chinese);
    if (m_justEnded.contains(recordID))
        m_arrived[recordID].insert(line, chinese);
    // A write already waiting takes it, also when its timer is late: one batch, one rewrite.
    if (m_flushScheduled)
        return true;
    const double now = m_clock.now();
    // Example: last write at 100 s and a delivery at 112 s gives 12 < 20, so a flush is scheduled
    // 100 + 20 - 112 = 8 s later; a delivery at 125 s flushes at once.
    if (!m_lastWrite || now - *m_lastWrite >= writeInterval) {
        flush();
    } else {
        m_flushScheduled = true;
        flushLater(QPointer<LateTranslations>(this), m_clock, *m_lastWrite + writeInterval - now);
    }
    return true;
}

void LateTranslations::reapply(const QUuid &recordID)
{
    m_justEnded.remove(recordID);
    // take() removes the kept batch, so a second reapply() for the same record writes nothing.
    const QHash<QUuid, QString> arrived = m_arrived.take(recordID);
    if (!arrived.isEmpty())
        write(recordID, arrived);
}

void LateTranslations::flush()
{
    if (m_unwritten.isEmpty())
        return;
    m_lastWrite = m_clock.now();
    const QHash<QUuid, QHash<QUuid, QString>> batches = std::exchange(m_unwritten, {});
    qsizetype written = 0;
    for (auto it = batches.cbegin(); it != batches.cend(); ++it) {
        // Every batch whose record still exists counts toward the logged total, including lines
        // whose text was already the same.
        if (write(it.key(), it.value()))
            written += it.value().size();
    }
    if (written > 0)
        DiagnosticsLog::shared().log(QStringLiteral("补翻: %1 句译文已写入保存的会话").arg(written));
}

int LateTranslations::unwrittenCount() const
{
    qsizetype count = 0;
    for (const QHash<QUuid, QString> &batch : m_unwritten)
        count += batch.size();
    return int(count);
}

QCoro::Task<> LateTranslations::flushLater(QPointer<LateTranslations> self, Clock &clock, double delay)
{
    co_await clock.sleep(delay);
    // The object may be destroyed during the sleep; the guarded pointer then ends the task without
    // touching it.
    if (!self)
        co_return;
    self->m_flushScheduled = false;
    self->flush();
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
        // Only segments named in the batch whose text differs are changed; when none differ
        // nothing is written, yet true is still returned.
        if (found != translations.constEnd() && segment.chinese != *found) {
            segment.chinese = *found;
            changed = true;
        }
    }
    if (changed) {
        record.segments = lines;
        // A long conversation takes a while to encode and write: never on the main thread.
        m_history.updateInBackground(record);
    }
    return true;
}
