#include "App/SessionController.h"

#include "App/LateTranslations.h"
#include "Platform/Core/Clause.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/OutsideText.h"
#include "Platform/Desktop/SettingsPane.h"
#include "Speech/TextMeasures.h"

// The road of a line from recognition to the transcript and the translator: partial text and
// its draft translation, final lines, translations through the glossary, translator errors.

namespace {

// The alert of a translation engine that keeps failing; it goes when the engine answers again.
const QString kTranslationTroublePrefix = QStringLiteral("翻译接连失败");

QString translationTroubleMessage(const QString &reason, const QString &engine)
{
    return kTranslationTroublePrefix
           + QStringLiteral("：%1。请检查%2是否在运行、地址是否与设置里的一致；"
                            "它恢复后，没译成的句子会自动补上。")
                 .arg(Clause::inner(reason), engine);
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
    m_translator->onFailure = [self](const QUuid &id, const QString &, bool) {
        if (!self)
            return;
        // A draft's failure shows nothing; a line's failure is its state, never its text.
        if (!self->m_draftMeta.remove(id))
            self->m_store->setTranslationFailed(id, true);
    };
    m_translator->onTrouble = [self](const QString &reason, const QString &engine) {
        if (self)
            self->setAlert(AppAlert{translationTroubleMessage(reason, engine), SettingsPane::translationLanguages});
    };
    // The newer reason replaces the translation alert, never another alert shown meanwhile.
    m_translator->onTroubleChanged = [self](const QString &reason, const QString &engine) {
        if (self && self->m_alert && self->m_alert->message.startsWith(kTranslationTroublePrefix))
            self->setAlert(AppAlert{translationTroubleMessage(reason, engine), SettingsPane::translationLanguages});
    };
    m_translator->onRecovered = [self] {
        if (self && self->m_alert && self->m_alert->message.startsWith(kTranslationTroublePrefix))
            self->setAlert(std::nullopt);
    };
    if (!m_lateTranslations) {
        m_lateTranslations = std::make_unique<LateTranslations>(*m_history, m_clock);
        connect(this, &SessionController::afterSessionAnalysisFinished, m_lateTranslations.get(),
                &LateTranslations::reapply);
    }
}

void SessionController::expectLateTranslations(const SessionRecord &record)
{
    if (m_lateTranslations)
        m_lateTranslations->expect(record);
}

void SessionController::resumeSavedTranslations()
{
    wireTranslator();
    const QList<std::pair<QString, QUuid>> lines = m_lateTranslations->resume(m_history->records());
    if (lines.isEmpty())
        return;
    for (const auto &[text, id] : lines)
        m_translator->translateSaved(text, id);
    // Without a conversation nothing has asked for the engine yet.
    if (!m_translationConfig)
        applyTranslationConfig();
    DiagnosticsLog::shared().log(
        QStringLiteral("补翻: %1 句保存时还没有译文，翻译引擎就绪后自动补上").arg(lines.size()));
}

void SessionController::handlePartial(AudioChannel channel, const QString &recognised)
{
    const QString text = OutsideText::clean(recognised);
    m_store->setVolatile(channel, text);
    setRecognitionActive(true);
    maybeTranslateDraft(text, channel);
}

void SessionController::maybeTranslateDraft(const QString &text, AudioChannel channel)
{
    if (TextMeasures::characters(text).size() < draftMinimumCharacters)
        return;
    const double t = now();
    const auto last = m_lastDraftAt.constFind(channel);
    if (last != m_lastDraftAt.constEnd() && t - *last < draftInterval)
        return;
    m_lastDraftAt.insert(channel, t);
    const QUuid draft = QUuid::createUuid();
    m_draftMeta.insert(draft, channel);
    m_draftPending.insert(channel, draft);
    // Only the newest draft of a channel waits; the one it replaces is never sent.
    if (const std::optional<QUuid> replaced = m_translator->translateDraft(text, draft, int(channel)))
        m_draftMeta.remove(*replaced);
}

void SessionController::handleFinal(AudioChannel channel, const QString &text, double start, double end,
                                    bool markChannel)
{
    m_store->removeVolatile(channel);
    m_store->removeVolatileDraft(channel);
    // The line's own text replaces its queued draft.
    if (const std::optional<QUuid> withdrawn = m_translator->withdrawDraft(int(channel)))
        m_draftMeta.remove(*withdrawn);
    const QString trimmed = OutsideText::clean(text).trimmed();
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
    const auto draft = m_draftMeta.constFind(id);
    if (draft != m_draftMeta.constEnd()) {
        const AudioChannel channel = *draft;
        m_draftMeta.erase(draft);
        // A newer draft of the channel was asked for: this one is stale.
        if (m_draftPending.value(channel) != id)
            return;
        m_store->setVolatileDraft(channel, m_glossary->apply(chinese));
        return;
    }
    // A line no longer in the store (a new conversation cleared it) is in a saved conversation.
    const QString outcome = m_glossary->apply(chinese);
    m_store->setChinese(outcome, id);
    if (m_lateTranslations)
        m_lateTranslations->deliver(id, outcome);
    const auto sent = m_finalizeTimes.constFind(id);
    if (sent != m_finalizeTimes.constEnd()) {
        setLastTranslateLatency(now() - *sent);
        m_finalizeTimes.erase(sent);
    }
}

void SessionController::handleTranslatorError(const QString &message)
{
    setAlert(AppAlert{message, SettingsPane::translationLanguages});
    watchLanguagePack();
}

void SessionController::handleTranslatorStatus(const QString &status)
{
    if (!status.isEmpty())
        setStatusMessage(status);
}
