#include "Model/HistoryStore.h"

#include "Model/JsonFile.h"
#include "Model/RecordingsFolder.h"
#include "Model/UuidText.h"
#include "Platform/Core/AtomicFile.h"
#include "Platform/Core/BoundedFile.h"
#include "Platform/Core/DataRoot.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/FreedMemory.h"
#include "Platform/Core/PrivateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {
const QString kInterruptedPrefix = QStringLiteral("（未正常结束）");
// Files parsed at once while loading.
constexpr int kReadThreads = 4;
} // namespace

HistoryStore::HistoryStore(QObject *parent) : QObject(parent), m_dir(DataRoot::path() + QStringLiteral("/sessions"))
{
    m_folderUsable = PrivateStore::makeDirectory(m_dir) && PrivateStore::canCreateFilesIn(m_dir);
    if (!m_folderUsable)
        DiagnosticsLog::shared().log(QStringLiteral("❌ 会话文件夹无法使用: ") + m_dir);
    // The watcher goes with the store: a store destroyed first never hears of the result.
    auto *watcher = new QFutureWatcher<Loaded>(this);
    connect(watcher, &QFutureWatcher<Loaded>::finished, this, [this, watcher] {
        adopt(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(&HistoryStore::read, m_dir));
}

std::optional<QByteArray> HistoryStore::encode(const SessionRecord &record)
{
    const auto object = record.toJson();
    if (!object)
        return std::nullopt;
    const QJsonDocument document(*object);
    QByteArray indented = JsonFile::encode(document, QJsonDocument::Indented);
    if (indented.size() <= maxFileBytes)
        return indented;
    // The indentation alone can take a long conversation past the limit: without it the file is
    // still one the next launch reads (an interrupted one a few bytes longer than it was read).
    return JsonFile::encode(document, QJsonDocument::Compact);
}

QString HistoryStore::fileName(const SessionRecord &record)
{
    return UuidText::format(record.id) + QStringLiteral(".json");
}

HistoryStore::Loaded HistoryStore::read(const QString &dir)
{
    // What writers killed mid-write left: earlier versions wrote ".<id>.json.XXXXXX".
    static const QRegularExpression formerTargets(
        QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json"));
    AtomicFile::removeLeftovers(dir, formerTargets);

    // Hidden entries count too; the listing order is kept for records of equal date. Whatever the
    // listing says, each file proves itself a regular one of sane size when opened.
    QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    entries.removeIf([](const QFileInfo &entry) { return entry.suffix() != QLatin1String("json"); });

    // The files are parsed side by side; what they hold is then taken in listing order.
    QThreadPool pool;
    pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kReadThreads));
    const QList<std::optional<SessionRecord>> parsed =
        QtConcurrent::blockingMapped(&pool, entries, [](const QFileInfo &entry) -> std::optional<SessionRecord> {
            const BoundedFile::Result file = BoundedFile::read(entry.filePath(), maxFileBytes);
            if (file.status == BoundedFile::Status::tooLarge)
                DiagnosticsLog::shared().log(QStringLiteral("⚠️ 会话文件过大，已跳过并保留: ") + entry.fileName());
            else if (file.status == BoundedFile::Status::notRegular)
                DiagnosticsLog::shared().log(QStringLiteral("⚠️ 会话文件不是普通文件，已跳过: ") + entry.fileName());
            if (file.status != BoundedFile::Status::read)
                return std::nullopt;
            // An unreadable record is skipped and its file left as it is.
            std::optional<SessionRecord> record = parse(file.data);
            if (!record)
                DiagnosticsLog::shared().log(QStringLiteral("⚠️ 会话文件无法读取，已跳过并保留: ") + entry.fileName());
            return record;
        });

    QList<SessionRecord> loaded;
    QHash<QUuid, QFileInfo> files;
    QHash<QUuid, QStringList> copies;
    QHash<QUuid, qsizetype> positions;
    QStringList unreadable;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        std::optional<SessionRecord> record = parsed.at(i);
        if (!record) {
            // One that went between the listing and the reading is no loss.
            if (QFileInfo::exists(entries.at(i).filePath()))
                unreadable.append(entries.at(i).fileName());
            continue;
        }
        const QFileInfo &entry = entries.at(i);
        const auto position = positions.constFind(record->id);
        if (position == positions.constEnd()) {
            files.insert(record->id, entry);
            positions.insert(record->id, loaded.size());
            loaded.append(std::move(*record));
            continue;
        }
        // Two files hold one conversation (a copy the user made): both stay as they are, the
        // complete or else newer one is listed, and only its own file is ever written.
        const qsizetype index = *position;
        const QFileInfo other = files.value(record->id);
        if (preferred(*record, entry, loaded.at(index), other)) {
            files.insert(record->id, entry);
            loaded[index] = std::move(*record);
        }
        const QFileInfo listed = files.value(loaded.at(index).id);
        const QFileInfo kept = listed == entry ? other : entry;
        copies[record->id].append(kept.filePath());
        DiagnosticsLog::shared().log(
            QStringLiteral("⚠️ 两个文件是同一会话，都已保留: 列出 %1，另有 %2").arg(listed.fileName(), kept.fileName()));
    }

    Loaded result;
    result.records = std::move(loaded);
    result.unreadable = std::move(unreadable);
    result.copies = std::move(copies);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        result.files.insert(it.key(), it.value().filePath());
    return result;
}

std::optional<SessionRecord> HistoryStore::parse(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return SessionRecord::fromJson(document.object());
}

void HistoryStore::adopt(Loaded found)
{
    // What was written or deleted while the files were read is newer than they are.
    QList<QUuid> interrupted;
    for (SessionRecord &record : found.records) {
        QStringList copies = found.copies.value(record.id);
        if (m_removedBeforeLoad.contains(record.id)) {
            // Its files were not known when it was deleted: they go now, or it would come back.
            const std::lock_guard lock(m_turns->mutex);
            for (const QString &path : std::as_const(copies) + QStringList{found.files.value(record.id)}) {
                if (holds(path, record.id))
                    QFile::remove(path);
            }
            continue;
        }
        if (m_touchedBeforeLoad.contains(record.id)) {
            // Written meanwhile to its own file; the one read goes with it if it is deleted.
            copies.append(found.files.value(record.id));
            m_copies.insert(record.id, copies);
            continue;
        }
        if (record.inProgress.value_or(false))
            interrupted.append(record.id);
        m_files.insert(record.id, found.files.value(record.id));
        if (!copies.isEmpty())
            m_copies.insert(record.id, copies);
        m_records.append(std::move(record));
    }
    m_touchedBeforeLoad.clear();
    m_removedBeforeLoad.clear();
    m_unreadable = std::move(found.unreadable);
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const SessionRecord &a, const SessionRecord &b) { return a.date > b.date; });
    m_loaded = true;
    DiagnosticsLog::shared().log(QStringLiteral("历史加载: %1 个会话").arg(m_records.size()));
    recoverInterrupted(interrupted);
    emit recordsChanged();
    emit loaded();
    // Parsing left many freed pages in the readers' arenas.
    FreedMemory::releaseInBackground();
}

void HistoryStore::recoverInterrupted(const QList<QUuid> &ids)
{
    int count = 0;
    for (const QUuid &id : ids) {
        const int index = indexOf(id);
        if (index < 0)
            continue;
        SessionRecord &record = m_records[index];
        record.inProgress = false;
        if (!record.title.startsWith(kInterruptedPrefix))
            record.title.prepend(kInterruptedPrefix);
        // Into the file it came from: a copy under another name never replaces "<id>.json".
        if (const auto data = encode(record))
            write(record, *data, m_files.value(record.id));
        ++count;
    }
    if (count >= 1)
        DiagnosticsLog::shared().log(QStringLiteral("崩溃恢复: %1 段会话已保留").arg(count));
}

bool HistoryStore::autosave(const SessionRecord &record)
{
    retryUnsaved();
    if (!m_loaded)
        m_touchedBeforeLoad.insert(record.id);
    const int index = indexOf(record.id);
    if (index >= 0)
        m_records[index] = record;
    else
        m_records.prepend(record);
    const bool saved = persist(record);
    emit recordsChanged();
    return saved;
}

bool HistoryStore::save(const SessionRecord &record)
{
    const auto data = encode(record);
    if (!data)
        return false;
    retryUnsaved();
    if (!m_loaded)
        m_touchedBeforeLoad.insert(record.id);
    m_records.prepend(record);
    const bool saved = write(record, *data);
    emit recordsChanged();
    if (saved)
        DiagnosticsLog::shared().log(QStringLiteral("会话已存档: ") + describe(record));
    return saved;
}

bool HistoryStore::update(const SessionRecord &record)
{
    const int index = indexOf(record.id);
    if (index < 0 && !m_loaded && !m_removedBeforeLoad.contains(record.id)) {
        // Its file has not been read yet: what is written now is newer.
        return save(record);
    }
    if (index < 0) {
        // Deleted while its after-session analysis ran: writing it would bring it back, and the
        // audio archived for it meanwhile would be left behind.
        if (record.audioFiles)
            RecordingsFolder::deleteFiles(record.audioFiles->values());
        DiagnosticsLog::shared().log(QStringLiteral("会话已删除，不再更新: ") + UuidText::shortForm(record.id));
        m_unsaved.remove(record.id);
        return true;
    }
    const auto data = encode(record);
    if (!data)
        return false;
    retryUnsaved();
    m_records[index] = record;
    const bool saved = write(record, *data);
    emit recordsChanged();
    if (saved)
        DiagnosticsLog::shared().log(QStringLiteral("会话已更新: ") + describe(record));
    return saved;
}

bool HistoryStore::retryUnsaved()
{
    const QSet<QUuid> pending = m_unsaved;
    for (const QUuid &id : pending) {
        const int index = indexOf(id);
        if (index < 0) {
            m_unsaved.remove(id);
            m_tooLarge.remove(id);
            continue;
        }
        if (m_tooLarge.contains(id))
            continue;
        if (m_retryInBackground.contains(id)) {
            if (!m_writingInBackground.contains(id))
                writeInBackground(m_records.at(index));
            continue;
        }
        const SessionRecord record = m_records.at(index);
        if (persist(record))
            DiagnosticsLog::shared().log(QStringLiteral("会话已补存: ") + describe(record));
    }
    return (m_unsaved - m_tooLarge).isEmpty();
}

void HistoryStore::remove(const SessionRecord &record)
{
    emit removing(record.id);
    {
        // A write still on the worker thread would bring the file back.
        const std::lock_guard lock(m_turns->mutex);
        m_turns->newest[record.id] += 1;
        for (const QString &path : filesOf(record.id))
            QFile::remove(path);
    }
    m_files.remove(record.id);
    m_copies.remove(record.id);
    if (!m_loaded)
        m_removedBeforeLoad.insert(record.id);
    if (record.audioFiles)
        RecordingsFolder::deleteFiles(record.audioFiles->values());
    m_unsaved.remove(record.id);
    m_tooLarge.remove(record.id);
    m_retryInBackground.remove(record.id);
    const auto removed = m_records.removeIf([&](const SessionRecord &r) { return r.id == record.id; });
    if (removed > 0)
        emit recordsChanged();
}

QStringList HistoryStore::filesOf(const QUuid &id) const
{
    // A copy made since the launch (by the user or a sync tool) is named after the conversation:
    // "<id> (copy).json".
    const QString stem = UuidText::format(id);
    QStringList paths{m_dir + QLatin1Char('/') + stem + QStringLiteral(".json")};
    if (const QString read = m_files.value(id); !read.isEmpty())
        paths.append(read);
    paths.append(m_copies.value(id));
    const QStringList named =
        QDir(m_dir).entryList({stem + QStringLiteral("*.json")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : named)
        paths.append(m_dir + QLatin1Char('/') + name);
    paths.removeDuplicates();
    // Each counts only when it holds this conversation now: a rename, a restore or a sync tool may
    // have put another one under its name, and that one's only file must stay.
    paths.removeIf([&id](const QString &path) { return !holds(path, id); });
    return paths;
}

bool HistoryStore::holds(const QString &path, const QUuid &id)
{
    const BoundedFile::Result file = BoundedFile::read(path, maxFileBytes);
    const std::optional<SessionRecord> record =
        file.status == BoundedFile::Status::read ? parse(file.data) : std::nullopt;
    return record && record->id == id;
}

bool HistoryStore::persist(const SessionRecord &record)
{
    const auto data = encode(record);
    return data && write(record, *data);
}

bool HistoryStore::write(const SessionRecord &record, const QByteArray &data, const QString &path)
{
    // Owner-only from the start and all or nothing, so a failure leaves the old file whole.
    const QString target = path.isEmpty() ? m_dir + QLatin1Char('/') + fileName(record) : path;
    Written written = Written::tooLarge;
    {
        // A write still on the worker thread is older: it never lands after this one.
        const std::lock_guard lock(m_turns->mutex);
        m_turns->newest[record.id] += 1;
        // Never a file that the next launch would skip: the last one written stays.
        if (data.size() <= maxFileBytes)
            written = PrivateStore::writeAtomically(target, data) ? Written::written : Written::failed;
    }
    return noteWritten(record, written);
}

bool HistoryStore::noteWritten(const SessionRecord &record, Written written, bool tell)
{
    if (written != Written::overtaken)
        m_retryInBackground.remove(record.id);
    switch (written) {
    case Written::written:
        m_tooLarge.remove(record.id);
        m_unsaved.remove(record.id);
        return true;
    case Written::tooLarge:
        m_unsaved.insert(record.id);
        m_tooLarge.insert(record.id);
        DiagnosticsLog::shared().log(QStringLiteral("❌ 会话超出单个文件的上限，未写入，内容仍在内存中: ")
                                     + describe(record));
        if (tell)
            emit tooLargeToSave(record.id);
        return false;
    case Written::failed:
        m_tooLarge.remove(record.id);
        m_unsaved.insert(record.id);
        DiagnosticsLog::shared().log(QStringLiteral("❌ 会话保存失败，内容仍在内存中: ") + describe(record));
        emit saveFailed();
        return false;
    case Written::notEncoded:
    case Written::overtaken: break;
    }
    return false;
}

bool HistoryStore::updateInBackground(const SessionRecord &record)
{
    const int index = indexOf(record.id);
    if (index < 0 || !m_loaded)
        return update(record);
    m_records[index] = record;
    emit recordsChanged();
    writeInBackground(record);
    return true;
}

void HistoryStore::writeInBackground(const SessionRecord &record)
{
    m_writingInBackground[record.id] += 1;
    quint64 turn = 0;
    {
        const std::lock_guard lock(m_turns->mutex);
        turn = ++m_turns->newest[record.id];
    }
    const QString target = m_dir + QLatin1Char('/') + fileName(record);
    auto writing = [turns = m_turns, record, target, turn] {
        const std::optional<QByteArray> data = encode(record);
        if (!data)
            return Written::notEncoded;
        if (data->size() > maxFileBytes)
            return Written::tooLarge;
        const std::lock_guard lock(turns->mutex);
        if (turns->newest.value(record.id) != turn)
            return Written::overtaken;
        return PrivateStore::writeAtomically(target, *data) ? Written::written : Written::failed;
    };
    auto *watcher = new QFutureWatcher<Written>(this);
    connect(watcher, &QFutureWatcher<Written>::finished, this, [this, watcher, record] {
        backgroundWriteDone(record, watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(m_writer.run(std::move(writing)));
}

void HistoryStore::backgroundWriteDone(const SessionRecord &record, Written written)
{
    if (--m_writingInBackground[record.id] <= 0)
        m_writingInBackground.remove(record.id);
    // Deleted meanwhile: its deletion came after this write, or kept it from writing.
    if (indexOf(record.id) < 0)
        return;
    const bool retried = m_unsaved.contains(record.id);
    const bool saved = noteWritten(record, written, false);
    if (written == Written::failed)
        m_retryInBackground.insert(record.id);
    if (!saved)
        return;
    DiagnosticsLog::shared().log((retried ? QStringLiteral("会话已补存: ") : QStringLiteral("会话已更新: "))
                                 + describe(record));
    if (retried && m_unsaved.isEmpty())
        emit unsavedWritten();
}

void HistoryStore::finishBackgroundWrites()
{
    m_writer.waitForIdle();
}

int HistoryStore::indexOf(const QUuid &id) const
{
    return indexIn(m_records, id);
}

int HistoryStore::indexIn(const QList<SessionRecord> &records, const QUuid &id)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i).id == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool HistoryStore::preferred(const SessionRecord &record, const QFileInfo &file, const SessionRecord &other,
                             const QFileInfo &otherFile)
{
    const bool complete = !record.inProgress.value_or(false);
    if (complete != !other.inProgress.value_or(false))
        return complete;
    if (record.date != other.date)
        return record.date > other.date;
    return file.lastModified() > otherFile.lastModified();
}

QString HistoryStore::describe(const SessionRecord &record)
{
    return UuidText::shortForm(record.id) + QStringLiteral(" · ") + QString::number(record.segments.size())
           + QStringLiteral(" 句");
}
