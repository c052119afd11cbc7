#include "Platform/Translation/TranslationSession.h"

#include "Platform/Translation/TranslationEngine.h"

TranslationSession::TranslationSession(TranslationConfiguration configuration,
                                       std::shared_ptr<TranslationEngine> engine)
    : m_configuration(std::move(configuration)), m_engine(std::move(engine))
{
    // A session is made as a conversation starts: the engine gets ready beside the recognisers.
    m_engine->warmUp();
}

QCoro::Task<> TranslationSession::prepareTranslation()
{
    // The engine, not `this`, is used after the suspension; it lives in this frame.
    auto engine = m_engine;
    co_await engine->prepare();
}

QCoro::Task<TranslationResponse> TranslationSession::translate(QString text)
{
    auto engine = m_engine;
    QString target = co_await engine->translate(text);
    co_return TranslationResponse{text, target};
}

void TranslationSession::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}
