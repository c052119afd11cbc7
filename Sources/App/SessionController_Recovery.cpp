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
        co_await runRawRecovery(self, found, engines);
    });
}

QCoro::Task<> SessionController::runRawRecovery(QPointer<SessionController> self, QMap<QUuid, RecordingFiles> found,
                                                AnalysisEngines engines)
{
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (!self)
            co_return; // the files stay for the next launch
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
        // The channels are archived side by side.
        QList<AudioChannel> channels;
        QList<QFuture<std::optional<QString>>> archiving;
        for (auto file = files.cbegin(); keep && file != files.cend(); ++file) {
            const AudioChannel channel = file.key();
            if (audio.contains(rawValue(channel))
                || QFileInfo(file.value()).size() < SessionAudioRecorder::minimumBytes)
                continue;
            channels.append(channel);
            archiving.append(engines.archive(file.value(), id, channel));
        }
        int archived = 0;
        for (qsizetype i = 0; i < channels.size(); ++i) {
            QFuture<std::optional<QString>> pending = archiving.at(i);
            const std::optional<QString> name = co_await pending;
            if (!self)
                co_return;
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
        SessionAudioRecorder::cleanup(files);
        DiagnosticsLog::shared().log(
            QStringLiteral("崩溃恢复: 会话 %1 的录音已存档 %2 个声道").arg(UuidText::shortForm(id)).arg(archived));
    }
    if (self)
        emit self->rawRecordingsRecovered();
}
