#include "App/SessionController.h"

#include "Model/UuidText.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Core/Settings.h"
#include "Speech/SessionAudioRecorder.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>

// Raw recordings left by a conversation that did not finish here (the process was killed, or quit
// before its audio was archived): at launch they go into their conversation's record, and those
// of a conversation that no longer exists are removed. Nothing stays without an owner.

void SessionController::recoverRawRecordingsAtLaunch()
{
    const QString folder = SessionAudioRecorder::temporaryFolder();
    QMap<QUuid, RecordingFiles> found;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (const auto owner = SessionAudioRecorder::ownerOf(name))
            found[owner->recordID].insert(owner->channel, folder + QLatin1Char('/') + name);
    }
    if (found.isEmpty())
        return;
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
        QCoro::Task<QMap<QUuid, RecordingFiles>> recovering = runRawRecovery(self, found, engines);
        const QMap<QUuid, RecordingFiles> kept = co_await recovering;
        if (!self)
            co_return;
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            self->m_keptRecordings[it.key()].insert(it.value());
        emit self->rawRecordingsRecovered();
    });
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
            QCoro::Task<QMap<QUuid, RecordingFiles>> retrying = runRawRecovery(self, found, engines);
            const QMap<QUuid, RecordingFiles> kept = co_await retrying;
            if (!self)
                co_return;
            for (auto it = kept.cbegin(); it != kept.cend(); ++it)
                self->m_keptRecordings[it.key()].insert(it.value());
            --self->m_analysesRunning;
            emit self->afterSessionAnalysisFinished(QUuid());
        });
}

QCoro::Task<QMap<QUuid, RecordingFiles>> SessionController::runRawRecovery(QPointer<SessionController> self,
                                                                           QMap<QUuid, RecordingFiles> found,
                                                                           AnalysisEngines engines)
{
    QMap<QUuid, RecordingFiles> kept;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (!self)
            co_return kept; // the files stay for the next launch
        const QUuid id = it.key();
        const RecordingFiles &files = it.value();
        if (self->m_liveRecordID == id)
            continue;
        const int index = self->m_history->indexOf(id);
        if (index < 0) {
            SessionAudioRecorder::cleanup(files);
            DiagnosticsLog::shared().log(QStringLiteral("清理: 会话 %1 已不存在，删除其原始录音 %2 个")
                                             .arg(UuidText::shortForm(id))
                                             .arg(files.size()));
            continue;
        }
        const bool keep = self->m_services.settings->keepRecordings();
        QMap<QString, QString> audio =
            self->m_history->records().at(index).audioFiles.value_or(QMap<QString, QString>{});
        // The channels are archived side by side; one too short to keep is only removed.
        QList<AudioChannel> channels;
        QList<QFuture<std::optional<QString>>> archiving;
        RecordingFiles done;
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            const AudioChannel channel = file.key();
            if (!keep || QFileInfo(file.value()).size() < SessionAudioRecorder::minimumBytes) {
                done.insert(channel, file.value());
                continue;
            }
            if (audio.contains(rawValue(channel)))
                continue;
            channels.append(channel);
            archiving.append(engines.archive(file.value(), id, channel));
        }
        int archived = 0;
        for (qsizetype i = 0; i < channels.size(); ++i) {
            QFuture<std::optional<QString>> pending = archiving.at(i);
            const std::optional<QString> name = co_await pending;
            if (!self)
                co_return kept;
            if (name) {
                audio.insert(rawValue(channels.at(i)), *name);
                ++archived;
            }
        }
        if (archived > 0) {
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
                .arg(archived)
                .arg(kept.contains(id) ? QStringLiteral("，%1 个稍后重试").arg(kept.value(id).size()) : QString()));
    }
    co_return kept;
}
