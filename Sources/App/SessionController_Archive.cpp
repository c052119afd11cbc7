#include "App/SessionController.h"

#include "App/EngineErrorInfo.h"
#include "App/LateTranslations.h"
#include "App/SaveRetry.h"
#include "App/SpeakerTurnMapping.h"
#include "Audio/AudioArchiver.h"
#include "Model/UuidText.h"
#include "Platform/Audio/RawRecordingFile.h"
#include "Platform/Audio/RawRecordingReader.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/FreedMemory.h"
#include "Platform/Core/FutureResult.h"
#include "Platform/Core/SerialExecutor.h"
#include "Platform/Core/Settings.h"
#include "Speech/ReconcilerTranscription.h"

#include <QCoroFuture>
#include <QSet>
#include <QThreadPool>

// What happens to a conversation's record: the in-progress autosave, the final save and the
// after-session analysis of its raw recordings.

namespace {

constexpr int kTitleLength = 30;

const QString kHistoryUnsaved = QStringLiteral("会话未能保存到磁盘（磁盘可能已满，或数据文件夹无法写入）。"
                                               "内容仍在内存中，稍后会自动重试；退出前请先腾出空间。");
const QString kVocabUnsaved = QStringLiteral("词汇本未能保存到磁盘（磁盘可能已满，或数据文件夹无法写入）。"
                                             "改动仍在内存中，稍后会自动重试。");
const QString kGlossaryUnsaved = QStringLiteral("术语表未能保存到磁盘（磁盘可能已满，或数据文件夹无法写入）。"
                                                "改动仍在内存中，稍后会自动重试。");

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

QString recordTitle(const Segment &first)
{
    const QString text = first.chinese.value_or(first.english);
    // Whole characters, never half a surrogate pair.
    QString title;
    int count = 0;
    for (int i = 0; i < text.size() && count < kTitleLength; ++count) {
        const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        title += text.mid(i, width);
        i += width;
    }
    return title;
}

// Reading raw recordings never runs on the main thread; one at a time keeps a second whole
// recording out of memory.
SerialExecutor &fileWork()
{
    static SerialExecutor executor(QStringLiteral("vornalis.analysis"));
    return executor;
}

// Archiving holds 30 s of a recording at a time, so the channels are encoded side by side.
QThreadPool &archiveWork()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(static_cast<int>(allAudioChannels.size()));
        return threads;
    }();
    return *pool;
}

} // namespace

SessionController::AnalysisEngines SessionController::defaultAnalysisEngines()
{
    AnalysisEngines engines;
    engines.archive = [](const QString &pcm, const QUuid &recordID, AudioChannel channel) {
        return QtConcurrent::run(&archiveWork(),
                                 [pcm, recordID, channel] { return AudioArchiver::archive(pcm, recordID, channel); });
    };
    engines.loadSamples = [](const QString &pcm) {
        return fileWork().run([pcm] { return RawRecordingFile::loadSamples(pcm); });
    };
    engines.reconcile = [](QList<Segment> segments, std::vector<float> samples, AudioChannel channel,
                           bool singleChannel, QString locale) {
        return LanguageReconciler::shared().reconcile(std::move(segments), std::move(samples), channel, singleChannel,
                                                      std::move(locale));
    };
    engines.diarize = [](std::vector<float> samples) { return SpeakerDiarizer::shared().diarize(std::move(samples)); };
    engines.transcribe = [](QString pcm, QString locale, std::stop_token stop) {
        return fileWork().run([pcm = std::move(pcm), locale = std::move(locale), stop = std::move(stop)] {
            const RawRecordingReader recording(pcm);
            return ReconcilerTranscription().lines(recording, locale, stop);
        });
    };
    return engines;
}

void SessionController::watchSaveFailures()
{
    m_saveRetry = std::make_unique<SaveRetry>(
        m_clock, [self = QPointer<SessionController>(this)] { return !self || self->attemptPendingSaves(); });
    m_archiveRetry = std::make_unique<SaveRetry>(
        m_clock,
        [self = QPointer<SessionController>(this)] {
            if (!self)
                return true;
            // Over once nothing waits and no round still archives. A round that fails again puts
            // its recordings back while this goes on waiting longer each time; ending it at every
            // round would start the waits afresh at two seconds.
            if (self->m_keptRecordings.isEmpty() && self->m_analysesRunning == 0)
                return true;
            self->retryKeptRecordings();
            return false;
        },
        archiveRetryMaxDelay);
    connect(m_history.get(), &HistoryStore::saveFailed, this, [this] { reportSaveFailure(kHistoryUnsaved); });
    connect(m_vocab.get(), &VocabStore::saveFailed, this, [this] { reportSaveFailure(kVocabUnsaved); });
    connect(m_glossary.get(), &Glossary::saveFailed, this, [this] { reportSaveFailure(kGlossaryUnsaved); });
    // A retry on the worker thread landed: the alert and the status go now, not at the next round.
    connect(m_history.get(), &HistoryStore::unsavedWritten, this, [this] { attemptPendingSaves(); });
    // The stores may have failed while loading (recovery, the glossary's write-back).
    if (m_history->hasUnsaved())
        reportSaveFailure(kHistoryUnsaved);
    if (m_glossary->hasUnsaved())
        reportSaveFailure(kGlossaryUnsaved);
}

void SessionController::reportSaveFailure(const QString &message)
{
    setAlert(AppAlert{message, std::nullopt});
    m_saveRetry->schedule();
}

bool SessionController::attemptPendingSaves()
{
    const bool saved = retryUnsavedSaves();
    // The records can name their archives now: the audio follows at once.
    if (saved)
        retryKeptRecordings();
    return saved;
}

bool SessionController::retryUnsavedSaves()
{
    const bool history = m_history->retryUnsaved();
    const bool vocab = m_vocab->retryUnsaved();
    const bool glossary = m_glossary->retryUnsaved();
    const bool saved = history && vocab && glossary;
    // Once everything is written, a save alert no longer holds.
    if (saved && m_alert
        && (m_alert->message == kHistoryUnsaved || m_alert->message == kVocabUnsaved
            || m_alert->message == kGlossaryUnsaved))
        setAlert(std::nullopt);
    // Nor does the status's word that a save failed. A record too long for one file is still not
    // saved, though retrying it is pointless.
    if (saved && !m_history->hasUnsaved()) {
        if (const auto waiting = std::exchange(m_statusOnceSaved, std::nullopt);
            waiting && m_statusMessage == waiting->first)
            setStatusMessage(waiting->second);
    }
    return saved;
}

void SessionController::setSaveStatus(bool written, const QString &saved, const QString &failed)
{
    setStatusMessage(written ? saved : failed);
    if (!written)
        m_statusOnceSaved = std::pair{failed, saved};
}

void SessionController::setLinesSavedStatus(bool written, qsizetype lines)
{
    setSaveStatus(written, QStringLiteral("已结束 · %1 句存入历史").arg(lines),
                  QStringLiteral("已结束 · %1 句未能保存，稍后重试").arg(lines));
}

void SessionController::autosaveIfDue()
{
    if (m_state != SessionState::listening || !m_liveRecordID || liveRecordDeleted())
        return;
    const QList<Segment> segments = m_store->segments();
    if (segments.isEmpty())
        return;
    const double t = now();
    if (t - m_lastAutosave < autosaveInterval)
        return;
    m_lastAutosave = t;
    SessionRecord record;
    record.id = *m_liveRecordID;
    record.title = recordTitle(segments.first());
    record.date = m_clock.currentDate();
    record.duration = m_elapsed;
    record.sourceLabel = title(m_source);
    record.segments = segments;
    record.inProgress = true;
    if (m_history->autosave(record))
        retryUnsavedSaves();
}

std::optional<SessionRecord> SessionController::archiveIfWorthKeeping(const QString &sourceLabel)
{
    const QList<Segment> segments = m_store->segments();
    if (segments.isEmpty())
        return std::nullopt;
    if (liveRecordDeleted()) {
        log(QStringLiteral("会话 %1 在进行中已被删除，不再保存").arg(UuidText::shortForm(*m_liveRecordID)));
        m_liveRecordID.reset();
        return std::nullopt;
    }
    SessionRecord record;
    record.id = m_liveRecordID.value_or(QUuid::createUuid());
    record.title = recordTitle(segments.first());
    record.date = m_clock.currentDate();
    record.duration = m_elapsed;
    record.sourceLabel = sourceLabel;
    record.segments = segments;
    record.inProgress = false;
    bool listed = false;
    for (const SessionRecord &existing : m_history->records())
        listed = listed || existing.id == record.id;
    if (listed ? m_history->update(record) : m_history->save(record))
        retryUnsavedSaves();
    m_liveRecordID.reset();
    return record;
}

void SessionController::analyzeAfterSession(const SessionRecord &record, const RecordingFiles &audioFiles)
{
    if (audioFiles.isEmpty())
        return;
    const bool keep = m_services.settings->keepRecordings();
    const QString locale = sourceLocaleID();
    setStatusMessage(keep ? QStringLiteral("正在分析中英文…") : QStringLiteral("正在分析说话人…"));
    ++m_analysesRunning;
    // Parameters, not captures: the task owns its copies whatever happens to this controller.
    runAfterSessionAnalysis(QPointer<SessionController>(this), record, audioFiles, keep, locale, m_analysis,
                            m_services.cleanupRecordings);
}

QCoro::Task<QMap<AudioChannel, QString>> SessionController::archiveChannels(AnalysisEngines engines, QUuid id,
                                                                            RecordingFiles files)
{
    // Every channel is asked for before the first is awaited.
    const QList<AudioChannel> channels = files.keys();
    QList<QFuture<std::optional<QString>>> archiving;
    for (const AudioChannel channel : channels)
        archiving.append(engines.archive(files.value(channel), id, channel));
    QMap<AudioChannel, QString> names;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        QFuture<std::optional<QString>> pending = archiving.at(i);
        const std::optional<QString> name = co_await pending;
        if (name)
            names.insert(channels.at(i), *name);
    }
    co_return names;
}

QCoro::Task<> SessionController::runAfterSessionAnalysis(QPointer<SessionController> self, SessionRecord record,
                                                         RecordingFiles audioFiles, bool keep, QString locale,
                                                         AnalysisEngines engines,
                                                         std::function<void(const RecordingFiles &)> cleanup)
{
    // Every loop takes the channels in the map's order: the microphone first.
    const QList<AudioChannel> channelOrder = audioFiles.keys();
    bool changed = false;

    if (keep) {
        QCoro::Task<QMap<AudioChannel, QString>> archiving = archiveChannels(engines, record.id, audioFiles);
        const QMap<AudioChannel, QString> names = co_await archiving;
        QMap<QString, QString> archived;
        for (auto name = names.cbegin(); name != names.cend(); ++name)
            archived.insert(rawValue(name.key()), name.value());
        if (!archived.isEmpty()) {
            record.audioFiles = archived;
            changed = true;
        }
    }
    // Quitting: the audio is archived, the rest would outlast the application.
    if (self && self->m_quitting) {
        log(QStringLiteral("退出: 跳过中英与说话人分析"));
        if (changed)
            self->m_history->update(record);
        self->releaseRawRecordings(record, audioFiles, keep, cleanup);
        --self->m_analysesRunning;
        emit self->afterSessionAnalysisFinished(record.id);
        co_return;
    }

    if (keep) {
        bool singleChannel = true;
        for (const Segment &line : std::as_const(record.segments))
            singleChannel = singleChannel && !line.origin;
        for (const AudioChannel channel : channelOrder) {
            // Taken, not copied: one recording in memory, never two.
            QCoro::Task<std::optional<std::vector<float>>> loading =
                FutureResult::take(engines.loadSamples(audioFiles.value(channel)));
            std::optional<std::vector<float>> samples = co_await loading;
            if (!samples)
                continue;
            auto reconciling =
                engines.reconcile(record.segments.toList(), std::move(*samples), channel, singleChannel, locale);
            const LanguageReconciler::Reconciled result = co_await reconciling;
            record.segments = result.segments;
            const LanguageReconciler::Outcome outcome = result.outcome;
            if (outcome.relabelled != 0 || outcome.added != 0) {
                log(QStringLiteral("中英分析: %1 声道 %2 句判为中文, 另补 %3 句")
                        .arg(rawValue(channel))
                        .arg(outcome.relabelled)
                        .arg(outcome.added));
                changed = true;
            } else {
                log(QStringLiteral("中英分析: %1 声道全是 %2").arg(rawValue(channel), locale));
            }
        }
        if (!record.segments.isEmpty())
            record.title = recordTitle(record.segments.first());
        if (self)
            self->setStatusMessage(QStringLiteral("正在分析说话人…"));
    }

    for (const AudioChannel channel : channelOrder) {
        QCoro::Task<std::optional<std::vector<float>>> loading =
            FutureResult::take(engines.loadSamples(audioFiles.value(channel)));
        std::optional<std::vector<float>> samples = co_await loading;
        if (!samples)
            continue;
        QList<SpeakerDiarizer::SpeakerSpan> spans;
        try {
            auto diarizing = engines.diarize(std::move(*samples));
            spans = co_await diarizing;
        } catch (...) {
            log(QStringLiteral("⚠️ 说话人分离失败(%1): %2")
                    .arg(rawValue(channel), EngineErrorInfo::from(std::current_exception()).description));
            continue;
        }
        QSet<QString> speakers;
        for (const SpeakerDiarizer::SpeakerSpan &span : std::as_const(spans))
            speakers.insert(span.speaker);
        log(QStringLiteral("说话人分离: %1 声道检测到 %2 人 (%3 段)")
                .arg(rawValue(channel))
                .arg(speakers.size())
                .arg(spans.size()));
        if (speakers.size() < 2)
            continue;
        QList<Segment> lines = record.segments.toList();
        if (SpeakerTurnMapping::apply(lines, spans, channel, audioFiles.size() == 1, record.duration)) {
            record.segments = lines;
            changed = true;
        }
    }

    if (self) {
        if (changed) {
            // A conversation deleted meanwhile stays deleted: the store writes nothing for it.
            const bool saved = self->m_history->update(record);
            qsizetype chinese = 0;
            for (const Segment &line : std::as_const(record.segments))
                chinese += line.language == QStringLiteral("zh") ? 1 : 0;
            self->setSaveStatus(saved,
                                chinese > 0 ? QStringLiteral("已结束 · %1 句中文已识别").arg(chinese)
                                            : QStringLiteral("已结束 · 说话人已标注"),
                                QStringLiteral("已结束 · 分析结果未能保存"));
        } else if (self->statusMessage().startsWith(QStringLiteral("正在分析"))) {
            // The final save may have failed: that stays the last word until a retry succeeds.
            self->setLinesSavedStatus(!self->m_history->isUnsaved(record.id), record.segments.size());
        }
    }

    // Without the controller nobody can tell whether the record is on disk: the files stay for
    // the launch recovery.
    if (self)
        self->releaseRawRecordings(record, audioFiles, keep, cleanup);
    // The whole recordings and the analysis engines' work are gone.
    FreedMemory::releaseInBackground();
    if (self) {
        --self->m_analysesRunning;
        emit self->afterSessionAnalysisFinished(record.id);
    }
}

void SessionController::releaseRawRecordings(const SessionRecord &record, const RecordingFiles &audioFiles, bool keep,
                                             const std::function<void(const RecordingFiles &)> &cleanup)
{
    RecordingFiles kept;
    RecordingFiles done;
    const bool saved = !m_history->isUnsaved(record.id);
    for (auto it = audioFiles.cbegin(); it != audioFiles.cend(); ++it) {
        const bool archived = record.audioFiles && record.audioFiles->contains(rawValue(it.key()));
        // Without "keep" nothing is archived; otherwise a raw recording goes only once the saved
        // record names its archive.
        if (!keep || (archived && saved))
            done.insert(it.key(), it.value());
        else
            kept.insert(it.key(), it.value());
    }
    cleanup(done);
    if (!kept.isEmpty()) {
        log(QStringLiteral("⚠️ 会话 %1 的 %2 个声道录音尚未存档，保留原始录音稍后重试")
                .arg(UuidText::shortForm(record.id))
                .arg(kept.size()));
        keepForRetry({{record.id, kept}});
    }
}

void SessionController::prepareToQuit()
{
    m_quitting = true;
    // Translations that arrived since the last write go to disk now, not at the next one.
    if (m_lateTranslations)
        m_lateTranslations->flush();
    // A launch's recovery transcribing a long recording stops; the recording stays for the next.
    m_quitStop.request_stop();
    // The quit waits for this as for an analysis.
    retryKeptRecordings();
}
