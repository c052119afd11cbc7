#include "Model/HistoryStore.h"

#include "Platform/Core/DataRoot.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/PrivateStore.h"
#include "Model/RecordingsFolder.h"
#include "Model/JsonFile.h"
#include "Model/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace {
const QString kInterruptedPrefix = QStringLiteral("（未正常结束）");
}

HistoryStore::HistoryStore(QObject *parent)
    : QObject(parent), m_dir(DataRoot::path() + QStringLiteral("/sessions"))
{
    PrivateStore::makeDirectory(m_dir);
    load();
    recoverInterrupted();
}

std::optional<QByteArray> HistoryStore::encode(const SessionRecord &record)
{
    const auto object = record.toJson();
    if (!object)
        return std::nullopt;
    return JsonFile::encode(QJsonDocument(*object), QJsonDocument::Indented);
}

QString HistoryStore::fileName(const SessionRecord &record)
{
    return UuidText::format(record.id) + QStringLiteral(".json");
}

void HistoryStore::load()
{
    // Hidden entries count too; the listing order is kept for records of equal date. Only regular
    // files: opening a pipe that happens to end in ".json" would block the launch.
    const QFileInfoList entries = QDir(m_dir).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);

    QList<SessionRecord> loaded;
    for (const QFileInfo &entry : entries) {
        if (entry.suffix() != QLatin1String("json"))
            continue;
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            continue;
        if (!document.isObject())
            continue;
        // An unreadable record is skipped and its file left as it is.
        if (auto record = SessionRecord::fromJson(document.object()))
            loaded.append(std::move(*record));
    }
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const SessionRecord &a, const SessionRecord &b) { return a.date > b.date; });

    m_records = std::move(loaded);
    emit recordsChanged();
    DiagnosticsLog::shared().log(QStringLiteral("历史加载: %1 个会话").arg(m_records.size()));
}

void HistoryStore::recoverInterrupted()
{
    const QList<SessionRecord> snapshot = m_records;
    int count = 0;
    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        SessionRecord record = snapshot.at(i);
        if (!record.inProgress.value_or(false))
            continue;
        record.inProgress = false;
        if (!record.title.startsWith(kInterruptedPrefix))
            record.title.prepend(kInterruptedPrefix);
        m_records[i] = record;
        persist(record);
        ++count;
    }
    if (count >= 1) {
        emit recordsChanged();
        DiagnosticsLog::shared().log(QStringLiteral("崩溃恢复: %1 段会话已保留").arg(count));
    }
}

void HistoryStore::autosave(const SessionRecord &record)
{
    persist(record);
    const int index = indexOf(record.id);
    if (index >= 0)
        m_records[index] = record;
    else
        m_records.prepend(record);
    emit recordsChanged();
}

void HistoryStore::save(const SessionRecord &record)
{
    const auto data = encode(record);
    if (!data)
        return;
    write(record, *data);
    m_records.prepend(record);
    emit recordsChanged();
    DiagnosticsLog::shared().log(QStringLiteral("会话已存档: ") + describe(record));
}

void HistoryStore::update(const SessionRecord &record)
{
    const int index = indexOf(record.id);
    if (index < 0) {
        // Deleted while its after-session analysis ran: writing it would bring it back, and the
        // audio archived for it meanwhile would be left behind.
        if (record.audioFiles)
            RecordingsFolder::deleteFiles(record.audioFiles->values());
        DiagnosticsLog::shared().log(QStringLiteral("会话已删除，不再更新: ") + UuidText::shortForm(record.id));
        return;
    }
    const auto data = encode(record);
    if (!data)
        return;
    write(record, *data);
    m_records[index] = record;
    emit recordsChanged();
    DiagnosticsLog::shared().log(QStringLiteral("会话已更新: ") + describe(record));
}

void HistoryStore::remove(const SessionRecord &record)
{
    QFile::remove(m_dir + QLatin1Char('/') + fileName(record));
    if (record.audioFiles)
        RecordingsFolder::deleteFiles(record.audioFiles->values());
    const auto removed = m_records.removeIf([&](const SessionRecord &r) { return r.id == record.id; });
    if (removed > 0)
        emit recordsChanged();
}

void HistoryStore::persist(const SessionRecord &record)
{
    if (const auto data = encode(record))
        write(record, *data);
}

void HistoryStore::write(const SessionRecord &record, const QByteArray &data)
{
    // Owner-only from the start and all or nothing; a failed write is ignored.
    PrivateStore::writeAtomically(m_dir + QLatin1Char('/') + fileName(record), data);
}

int HistoryStore::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).id == id)
            return static_cast<int>(i);
    }
    return -1;
}

QString HistoryStore::describe(const SessionRecord &record)
{
    return UuidText::shortForm(record.id) + QStringLiteral(" · ") + QString::number(record.segments.size())
           + QStringLiteral(" 句");
}
