/*
 * Reads the translation settings and asks for readiness only when the engine is a server speaking
 * the OpenAI chat API at an allowed address, with the probe timeout set to probeLimit. It maps the
 * outcome onto a LocalModelAvailability.
 */
#include "UI/History/ServerModelProbe.h"

#include "Platform/Translation/TranslationEngineSettings.h"
#include "Platform/Translation/TranslationServerEngine.h"

QCoro::Task<LocalModelAvailability> ServerModelProbe::check()
{
    const TranslationEngineSettings settings = TranslationEngineSettings::read(m_settings);
    // Any other engine kind means no local server is configured, which the card shows as not
    // enabled.
    if (settings.effectiveKind() != TranslationEngineSettings::Kind::server)
        co_return LocalModelAvailability::notEnabled;
    if (settings.api != TranslationServerEngine::Api::openAIChat)
        co_return LocalModelAvailability::other;
    TranslationServerEngine::Options options = settings.serverOptions();
    options.probeTimeout = probeLimit;
    // Only the readiness probe (the model list) is sent, never a prompt.
    auto engine = std::make_shared<TranslationServerEngine>(options);
    if (!engine->addressAllowed())
        co_return LocalModelAvailability::other;
    const LanguageAvailability::Status status = co_await engine->readiness();
    // Every status except installed counts as not ready.
    co_return status == LanguageAvailability::Status::installed ? LocalModelAvailability::available
                                                                : LocalModelAvailability::notReady;
}
