#include "App/SessionController.h"

#include "App/EngineErrorInfo.h"
#include "App/RecoveredConversation.h"
#include "App/SaveRetry.h"
#include "App/StorageNotices.h"
#include "Model/RecordingsFolder.h"
#include "Model/UuidText.h"
#include "Platform/Audio/RawRecordingLocks.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Core/Settings.h"
#include "Speech/SessionAudioRecorder.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Raw recordings left by a conversation that did not finish here (the process was killed, or quit
// before its audio was archived): at launch they go into their conversation's record. Deleting a
// conversation removes its raw recordings at once, so recordings without a conversation belong
// to one that never reached the history: they become a conversation again. Recordings another
// running process holds are its own and never touched.

void SessionController::recoverRawRecordingsAtLaunch()
{
    const QString folder = SessionAudioRecorder::temporaryFolder();
    QMap<QUuid, RecordingFiles> found;
    QStringList oversized;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const auto owner = SessionAudioRecorder::ownerOf(name);
        if (!owner)
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        // Held from here on: a launch after this one leaves it to this process. What cannot be
        // held (not a file of its own) goes the way of any junk below.
        if (RawRecordingLocks::hold(path) == RawRecordingLocks::Hold::heldElsewhere) {
            DiagnosticsLog::shared().log(QStringLiteral("跳过: 会话 %1 的原始录音正被另一个运行中的闻澜使用")
                                             .arg(UuidText::shortForm(owner->recordID)));
            continue;
        }
        // Larger than any the recorder writes (another program's file, or a damaged one): loading
        // it could take more memory than there is, and transcribing it hours. It stays as it is;
        // a link is junk and goes below.
        const QFileInfo info(path);
        if (!info.isSymLink() && info.size() > SessionAudioRecorder::largestBytes) {
            oversized.append(path);
            continue;
        }
        found[owner->recordID].insert(owner->channel, path);
    }
    tellOversizedRecordings(oversized);
    if (found.isEmpty())
        return;
    // A quit waits for it as for an analysis; it stops a transcription at once.
    ++m_analysesRunning;
    // From the event loop, with the engines in place by then and the history read: a recording
    // belongs to a conversation only the history can name.
    MainThread::startTask([self = QPointer<SessionController>(this), found]() -> QCoro::Task<> {
        if (!self)
            co_return;
        if (!self->m_history->isLoaded()) {
            auto arrival = qCoro(self->m_history.get(), &HistoryStore::loaded);
            co_await arrival;
            if (!self)
                co_return;
        }
        const AnalysisEngines engines = self->m_analysis;
        // A recovery that fails leaves the recordings for the next launch.
        QCoro::Task<std::optional<QMap<QUuid, RecordingFiles>>> recovering =
            runGuardedRawRecovery(self, found, engines, QStringLiteral("⚠️ 录音恢复失败，原始录音留到下次启动"));
        const std::optional<QMap<QUuid, RecordingFiles>> kept = co_await recovering;
        if (!self)
            co_return;
        if (kept)
            self->keepForRetry(*kept);
        --self->m_analysesRunning;
        emit self->rawRecordingsRecovered();
        emit self->afterSessionAnalysisFinished(QUuid());
    });
}

void SessionController::tellOversizedRecordings(const QStringList &paths)
{
    const std::optional<QString> notice = StorageNotices::oversizedRecordings(paths, *m_services.settings);
    for (const QString &path : paths) {
        const auto owner = SessionAudioRecorder::ownerOf(QFileInfo(path).fileName());
        if (!owner)
            continue;
        const QString which = QStringLiteral("会话 %1 的 %2 声道原始录音")
                                  .arg(UuidText::shortForm(owner->recordID), rawValue(owner->channel));
        DiagnosticsLog::shared().log(
            notice ? QStringLiteral("⚠️ 录音恢复: %1有 %2 MB，超过录音上限，不是完整写下的录音：不转写，原样保留")
                         .arg(which)
                         .arg(QFileInfo(path).size() / (1024 * 1024))
                   : QStringLiteral("跳过: %1超过录音上限（已告知），原样保留").arg(which));
    }
    if (notice)
        tell(AppAlert{*notice, std::nullopt},
             [this, paths] { StorageNotices::toldRecordings(paths, *m_services.settings); });
}

void SessionController::retryKeptRecordings()
{
    if (m_keptRecordings.isEmpty())
        return;
    // A record that could not be written is written first, so that it can name the archives.
    retryUnsavedSaves();
    ++m_analysesRunning;
    MainThread::startTask(
        [self = QPointer<SessionController>(this), found = std::exchange(m_keptRecordings, {})]() -> QCoro::Task<> {
            if (!self)
                co_return;
            const AnalysisEngines engines = self->m_analysis;
            QCoro::Task<std::optional<QMap<QUuid, RecordingFiles>>> retrying =
                runGuardedRawRecovery(self, found, engines, QStringLiteral("⚠️ 录音存档重试失败，原始录音稍后再试"));
            const std::optional<QMap<QUuid, RecordingFiles>> kept = co_await retrying;
            if (!self)
                co_return;
            // A round that failed tries again later with what it did not get to.
            self->keepForRetry(kept ? *kept : stillOnDisk(found));
            --self->m_analysesRunning;
            emit self->afterSessionAnalysisFinished(QUuid());
        });
}

QCoro::Task<std::optional<QMap<QUuid, RecordingFiles>>>
SessionController::runGuardedRawRecovery(QPointer<SessionController> self, QMap<QUuid, RecordingFiles> found,
                                         AnalysisEngines engines, QString failureLog)
{
    try {
        QCoro::Task<QMap<QUuid, RecordingFiles>> recovering = runRawRecovery(self, found, engines);
        co_return co_await recovering;
    } catch (...) {
        // Whatever failed, the round is over: a quit must not wait for it.
        DiagnosticsLog::shared().log(failureLog + QStringLiteral(": ")
                                     + EngineErrorInfo::from(std::current_exception()).description);
    }
    co_return std::nullopt;
}

void SessionController::keepForRetry(const QMap<QUuid, RecordingFiles> &kept)
{
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        m_keptRecordings[it.key()].insert(it.value());
    if (!kept.isEmpty())
        m_archiveRetry->schedule();
}

QMap<QUuid, RecordingFiles> SessionController::stillOnDisk(const QMap<QUuid, RecordingFiles> &recordings)
{
    QMap<QUuid, RecordingFiles> left;
    for (auto it = recordings.cbegin(); it != recordings.cend(); ++it) {
        for (auto file = it.value().cbegin(); file != it.value().cend(); ++file) {
            if (QFileInfo::exists(file.value()))
                left[it.key()].insert(file.key(), file.value());
        }
    }
    return left;
}

QCoro::Task<QMap<QUuid, RecordingFiles>> SessionController::runRawRecovery(QPointer<SessionController> self,
                                                                           QMap<QUuid, RecordingFiles> found,
                                                                           AnalysisEngines engines)
{
    QMap<QUuid, RecordingFiles> kept;
    int recovered = 0;
    int unrecovered = 0;
    QString unrecoveredReason;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (!self)
            co_return kept; // the files stay for the next launch
        const QUuid id = it.key();
        const RecordingFiles &files = it.value();
        if (self->m_liveRecordID == id)
            continue;
        // Deleted with its conversation while an earlier one was worked on: nothing is left to do.
        if (std::none_of(files.cbegin(), files.cend(), [](const QString &path) {
                const QFileInfo file(path);
                return file.exists() || file.isSymLink();
            }))
            continue;
        if (self->m_history->indexOf(id) < 0) {
            QCoro::Task<bool> recovering = recoverConversation(self, id, files, engines);
            bool listed = false;
            std::optional<EngineErrorInfo> failure;
            try {
                listed = co_await recovering;
            } catch (...) {
                failure = EngineErrorInfo::from(std::current_exception());
            }
            if (!self)
                co_return kept;
            // Its recordings are all that is left of it: they stay as they are for a launch that
            // can transcribe them (a model installed, another recognition language).
            if (failure) {
                DiagnosticsLog::shared().log(
                    QStringLiteral("⚠️ 录音恢复: 会话 %1 的录音没能转写，原始录音留到下次启动: %2")
                        .arg(UuidText::shortForm(id), failure->text));
                if (unrecovered++ == 0)
                    unrecoveredReason = failure->description;
                continue;
            }
            if (!listed)
                continue;
            ++recovered;
        }
        const int index = self->m_history->indexOf(id);
        const bool keep = self->m_services.settings->keepRecordings();
        QMap<QString, QString> audio =
            self->m_history->records().at(index).audioFiles.value_or(QMap<QString, QString>{});
        // The channels are archived side by side; one too short to keep is only removed.
        RecordingFiles toArchive;
        RecordingFiles done;
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            const AudioChannel channel = file.key();
            if (!keep || QFileInfo(file.value()).size() < SessionAudioRecorder::minimumBytes)
                done.insert(channel, file.value());
            else if (!audio.contains(rawValue(channel)))
                toArchive.insert(channel, file.value());
        }
        QCoro::Task<QMap<AudioChannel, QString>> archiving = archiveChannels(engines, id, toArchive);
        const QMap<AudioChannel, QString> names = co_await archiving;
        if (!self)
            co_return kept;
        const QStringList archived = names.values();
        for (auto name = names.cbegin(); name != names.cend(); ++name)
            audio.insert(rawValue(name.key()), name.value());
        // Deleted while its audio was archived: the archives go the way of the rest of it.
        if (self->m_history->indexOf(id) < 0) {
            RecordingsFolder::deleteFiles(archived);
            SessionAudioRecorder::cleanup(files);
            DiagnosticsLog::shared().log(
                QStringLiteral("录音存档: 会话 %1 在存档时已被删除，录音一并删除").arg(UuidText::shortForm(id)));
            continue;
        }
        if (!archived.isEmpty()) {
            const int current = self->m_history->indexOf(id);
            if (current >= 0) {
                SessionRecord record = self->m_history->records().at(current);
                record.audioFiles = audio;
                self->m_history->update(record);
            }
        }
        // A raw recording goes once the record on disk names its archive.
        const bool saved = !self->m_history->isUnsaved(id);
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            if (done.contains(file.key()))
                continue;
            if (saved && audio.contains(rawValue(file.key())))
                done.insert(file.key(), file.value());
            else
                kept[id].insert(file.key(), file.value());
        }
        SessionAudioRecorder::cleanup(done);
        DiagnosticsLog::shared().log(
            QStringLiteral("录音存档: 会话 %1 的录音已存档 %2 个声道%3")
                .arg(UuidText::shortForm(id))
                .arg(archived.size())
                .arg(kept.contains(id) ? QStringLiteral("，%1 个稍后重试").arg(kept.value(id).size()) : QString()));
    }
    if (self && recovered > 0) {
        self->tell(AppAlert{QStringLiteral("有 %1 段对话上次没能存进历史，已从录音恢复，标题以「%2」开头。")
                                .arg(recovered)
                                .arg(RecoveredConversation::titlePrefix),
                            std::nullopt});
        // Their lines are translated now, like those saved without Chinese before this launch.
        self->resumeSavedTranslations();
    }
    if (self && unrecovered > 0) {
        if (!unrecoveredReason.endsWith(QChar(u'。')))
            unrecoveredReason += QChar(u'。');
        self->tell(AppAlert{QStringLiteral("有 %1 段对话上次没能存进历史，这次也没能从录音转写：%2原始录音都还留着，"
                                           "下次启动时再试。")
                                .arg(unrecovered)
                                .arg(unrecoveredReason),
                            std::nullopt});
    }
    co_return kept;
}

QCoro::Task<bool> SessionController::recoverConversation(QPointer<SessionController> self, QUuid id,
                                                         RecordingFiles files, AnalysisEngines engines)
{
    // A recording too short to have been kept at its stop, or something else under its name
    // (a link, a folder), is only removed.
    RecordingFiles shortOnes;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QFileInfo info(file.value());
        if (info.isSymLink() || !info.isFile() || info.size() < SessionAudioRecorder::minimumBytes)
            shortOnes.insert(file.key(), file.value());
    }
    SessionAudioRecorder::cleanup(shortOnes);
    for (const AudioChannel channel : shortOnes.keys())
        files.remove(channel);
    if (files.isEmpty()) {
        DiagnosticsLog::shared().log(QStringLiteral("清理: 会话 %1 的原始录音太短，已删除 %2 个")
                                         .arg(UuidText::shortForm(id))
                                         .arg(shortOnes.size()));
        co_return false;
    }
    // A conversation file that could not be read may hold more than the recordings give back, and
    // a new file of that name would replace it.
    SessionRecord unreadable;
    unreadable.id = id;
    if (QFileInfo::exists(self->m_history->dir() + QLatin1Char('/') + HistoryStore::fileName(unreadable))) {
        DiagnosticsLog::shared().log(
            QStringLiteral("⚠️ 录音恢复: 会话 %1 的文件无法读取，原始录音保留").arg(UuidText::shortForm(id)));
        co_return false;
    }
    // Transcribing takes about a tenth of the recording's length: it waits for the next launch.
    if (self->m_quitting)
        co_return false;
    const QString locale = self->sourceLocaleID();
    DiagnosticsLog::shared().log(QStringLiteral("录音恢复: 会话 %1 没能存进历史，正在转写 %2 个声道的录音")
                                     .arg(UuidText::shortForm(id))
                                     .arg(files.size()));
    QCoro::Task<SessionRecord> building = RecoveredConversation::build(
        id, files, locale, engines.transcribe, self->m_quitStop.get_token(), self->m_clock.currentDate());
    const SessionRecord record = co_await building;
    if (!self)
        co_return false;
    if (self->m_quitting) {
        DiagnosticsLog::shared().log(
            QStringLiteral("退出: 会话 %1 的录音恢复中止，原始录音留到下次启动").arg(UuidText::shortForm(id)));
        co_return false;
    }
    // Nothing was heard in it (noise, silence): a conversation without lines is not listed.
    if (record.segments.isEmpty()) {
        QCoro::Task<> keeping = keepUnheardRecording(self, id, files, engines, record.date);
        co_await keeping;
        co_return false;
    }
    // Listed even when the disk is still full: the retries write it.
    self->m_history->save(record);
    DiagnosticsLog::shared().log(QStringLiteral("录音恢复: 会话 %1 没能存进历史，已从 %2 个声道的录音转写 %3 句")
                                     .arg(UuidText::shortForm(id))
                                     .arg(files.size())
                                     .arg(record.segments.size()));
    co_return true;
}

QCoro::Task<> SessionController::keepUnheardRecording(QPointer<SessionController> self, QUuid id, RecordingFiles files,
                                                      AnalysisEngines engines, QDateTime ended)
{
    // Its audio is all that is left of it, whatever is kept of other conversations: archived as
    // theirs is, and so taken out of the raw recordings that every launch would go through again.
    QCoro::Task<QMap<AudioChannel, QString>> archiving = archiveChannels(engines, id, files);
    const QMap<AudioChannel, QString> names = co_await archiving;
    RecordingFiles archived;
    for (auto name = names.cbegin(); name != names.cend(); ++name)
        archived.insert(name.key(), files.value(name.key()));
    if (!self)
        co_return;
    SessionAudioRecorder::cleanup(archived);
    if (archived.size() < files.size()) {
        DiagnosticsLog::shared().log(
            QStringLiteral("⚠️ 录音恢复: 会话 %1 的录音没有转写出句子，%2 个声道未能存档，原始录音保留")
                .arg(UuidText::shortForm(id))
                .arg(files.size() - archived.size()));
        co_return;
    }
    DiagnosticsLog::shared().log(QStringLiteral("录音恢复: 会话 %1 的录音没有转写出句子，未列入历史，已存档 %2 个声道")
                                     .arg(UuidText::shortForm(id))
                                     .arg(archived.size()));
    self->tell(
        AppAlert{QStringLiteral("%1 结束的一段录音里没有识别出句子，没有列进历史；录音已存在 %2。")
                     .arg(RecoveredConversation::endText(ended), QDir::toNativeSeparators(RecordingsFolder::path())),
                 std::nullopt});
}

void SessionController::conversationRemoved(const QUuid &id)
{
    // Deleted means deleted with its raw recordings, so a raw recording without a conversation is
    // always one to recover.
    RecordingFiles files = SessionAudioRecorder::recordingsOf(id);
    files.insert(m_keptRecordings.take(id));
    SessionAudioRecorder::cleanup(files);
    if (m_liveRecordID == id && m_state != SessionState::idle) {
        m_deletedLiveRecord = id;
        DiagnosticsLog::shared().log(
            QStringLiteral("会话 %1 在进行中被删除，结束后不再保存").arg(UuidText::shortForm(id)));
    }
}
