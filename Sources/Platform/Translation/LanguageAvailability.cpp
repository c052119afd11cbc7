/*
 * Answers for a language pair by asking one translation engine, the process's active one unless
 * another is passed in. text names each status for log lines.
 */
#include "Platform/Translation/LanguageAvailability.h"

#include "Platform/Translation/TranslationEngine.h"
#include "Platform/Translation/TranslationEngines.h"

LanguageAvailability::LanguageAvailability() : m_engine(TranslationEngines::active())
{
}

LanguageAvailability::LanguageAvailability(std::shared_ptr<TranslationEngine> engine) : m_engine(std::move(engine))
{
}

QCoro::Task<LanguageAvailability::Status> LanguageAvailability::status(QString source, QString target)
{
    // The local copy holds the engine for the whole coroutine, across the suspension at the await.
    auto engine = m_engine;
    if (!engine || !engine->offers(source, target))
        co_return Status::unsupported;
    co_return co_await engine->readiness();
}

QString LanguageAvailability::text(Status status)
{
    switch (status) {
    case Status::installed: return QStringLiteral("installed");
    case Status::supported: return QStringLiteral("supported");
    case Status::unsupported: return QStringLiteral("unsupported");
    }
    // Reached only for a value outside the three enumerators.
    return QStringLiteral("unknown");
}
