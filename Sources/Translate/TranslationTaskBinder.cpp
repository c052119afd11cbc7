/*
 * Keeps one translation session running for the current configuration. Both setConfiguration and
 * invalidate lead into restart. It cancels the session handed over before, asks the factory for a
 * new one and starts LiveTranslator::run on it. The translator is held through a QPointer, so once
 * it is destroyed no further session is started.
 */
#include "Translate/TranslationTaskBinder.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Translation/TranslationEngine.h"
#include "Platform/Translation/TranslationEngines.h"
#include "Platform/Translation/TranslationSession.h"
#include "Translate/LiveTranslator.h"

namespace {

// Takes the translator as a QPointer so that a translator destroyed in the meantime is skipped
// rather than dereferenced.
QCoro::Task<> runSession(QPointer<LiveTranslator> translator, std::shared_ptr<TranslationSession> session)
{
    if (translator)
        co_await translator->run(std::move(session));
}

} // namespace

TranslationTaskBinder::TranslationTaskBinder(LiveTranslator &translator, SessionFactory factory, QObject *parent)
    : QObject(parent), m_translator(&translator), m_factory(std::move(factory))
{
    // The default factory reads the active engine at each restart, so a change of engine applies
    // from the next session on.
    if (!m_factory) {
        m_factory = [](const TranslationConfiguration &configuration) {
            auto engine = TranslationEngines::active();
            DiagnosticsLog::shared().log(QStringLiteral("翻译引擎: ") + engine->name());
            return std::make_shared<TranslationSession>(configuration, std::move(engine));
        };
    }
}

TranslationTaskBinder::~TranslationTaskBinder()
{
    // Clearing the member before cancelling leaves no dangling session() while the binder goes
    // away.
    if (auto session = std::exchange(m_session, {}))
        session->cancel();
}

void TranslationTaskBinder::setConfiguration(const std::optional<TranslationConfiguration> &configuration)
{
    // An equal configuration, including absent after absent, keeps the running session instead of
    // restarting it.
    if (configuration == m_configuration)
        return;
    m_configuration = configuration;
    restart();
}

void TranslationTaskBinder::invalidate()
{
    if (!m_configuration)
        return;
    m_configuration->invalidate();
    restart();
}

void TranslationTaskBinder::restart()
{
    // Cancels before creating, so at most one session from this binder is uncancelled at any time.
    if (auto previous = std::exchange(m_session, {}))
        previous->cancel();
    if (!m_configuration || !m_translator)
        return;
    m_session = m_factory(*m_configuration);
    // The returned task is not kept or awaited: the run goes on by itself once it first suspends.
    runSession(m_translator, m_session);
}
