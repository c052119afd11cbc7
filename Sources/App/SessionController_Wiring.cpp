#include "App/SessionController.h"

#include "Platform/Clock.h"

// The road of a line from recognition to the transcript and the translator, and what happens to
// a conversation's record. The glossary, draft translations, the language-pack watch and the
// after-session analysis are filled in here as their pieces arrive.

namespace {

constexpr int kTitleLength = 30;

QString recordTitle(const QList<Segment> &segments)
{
    if (segments.isEmpty())
        return {};
    const Segment &first = segments.first();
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

} // namespace

void SessionController::wireTranscriber(ChannelTranscriber &transcriber, AudioChannel channel, bool markChannel)
{
    const QPointer<SessionController> self(this);
    transcriber.setOnVolatile([self, channel](const QString &text) {
        if (self)
            self->handlePartial(channel, text);
    });
    transcriber.setOnFinal([self, channel, markChannel](const QString &text, double start, double end) {
        if (self)
            self->handleFinal(channel, text, start, end, markChannel);
    });
}

void SessionController::wireTranslator()
{
    const QPointer<SessionController> self(this);
    m_translator->onResult = [self](const QUuid &id, const QString &chinese) {
        if (self)
            self->handleTranslation(id, chinese);
    };
    m_translator->onSessionError = [self](const QString &message) {
        if (self)
            self->handleTranslatorError(message);
    };
    m_translator->onStatus = [self](const QString &status) {
        if (self)
            self->handleTranslatorStatus(status);
    };
}

void SessionController::handlePartial(AudioChannel channel, const QString &text)
{
    m_store->setVolatile(channel, text);
    setRecognitionActive(true);
}

void SessionController::handleFinal(AudioChannel channel, const QString &text, double start, double end,
                                    bool markChannel)
{
    m_store->removeVolatile(channel);
    m_store->removeVolatileDraft(channel);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    Segment segment;
    segment.english = trimmed;
    segment.time = start;
    segment.end = end;
    if (markChannel)
        segment.origin = channel;
    const QUuid id = segment.id;
    m_store->appendSegment(std::move(segment));
    m_finalizeTimes.insert(id, now());
    m_translator->translate(text, id);
}

void SessionController::handleTranslation(const QUuid &id, const QString &chinese)
{
    m_store->setChinese(chinese, id);
    const auto sent = m_finalizeTimes.constFind(id);
    if (sent != m_finalizeTimes.constEnd()) {
        setLastTranslateLatency(now() - *sent);
        m_finalizeTimes.erase(sent);
    }
}

void SessionController::handleTranslatorError(const QString &message)
{
    setAlert(AppAlert{message, QStringLiteral("x-apple.systempreferences:com.apple.Localization-Settings.extension")});
}

void SessionController::handleTranslatorStatus(const QString &status)
{
    if (!status.isEmpty())
        setStatusMessage(status);
}

void SessionController::autosaveIfDue()
{
    // The in-progress autosave comes with the history's crash recovery.
}

std::optional<SessionRecord> SessionController::archiveIfWorthKeeping(const QString &sourceLabel)
{
    const QList<Segment> segments = m_store->segments();
    if (segments.isEmpty())
        return std::nullopt;
    SessionRecord record;
    record.id = m_liveRecordID.value_or(QUuid::createUuid());
    record.title = recordTitle(segments);
    record.date = m_clock.currentDate();
    record.duration = m_elapsed;
    record.sourceLabel = sourceLabel;
    record.segments = segments;
    record.inProgress = false;
    bool listed = false;
    for (const SessionRecord &existing : m_history->records())
        listed = listed || existing.id == record.id;
    if (listed)
        m_history->update(record);
    else
        m_history->save(record);
    m_liveRecordID.reset();
    return record;
}

void SessionController::analyzeAfterSession(const SessionRecord &, const RecordingFiles &audioFiles)
{
    // Until the recordings are archived and analysed, no raw recording outlives its conversation.
    if (audioFiles.isEmpty())
        return;
    m_services.cleanupRecordings(audioFiles);
}

QCoro::Task<> SessionController::checkLanguagePackAtLaunch()
{
    co_return;
}
