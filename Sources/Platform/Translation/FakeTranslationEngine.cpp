/*
 * Implements the fake engine's coroutines. prepare counts each call, waits on the injected clock
 * (or forever), then throws the set failure or becomes installed. translate records each text,
 * waits, then throws for marked texts or answers with the set reply or a prefixed default.
 */
#include "Platform/Translation/FakeTranslationEngine.h"

#include "Platform/Translation/TranslationError.h"

#include <coroutine>

namespace {

// Suspends and never resumes the handle, so whoever awaits it stays pending.
struct Never {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

} // namespace

FakeTranslationEngine::FakeTranslationEngine(Clock &clock) : m_clock(clock)
{
}

QCoro::Task<LanguageAvailability::Status> FakeTranslationEngine::readiness()
{
    co_return m_readiness;
}

QCoro::Task<> FakeTranslationEngine::prepare()
{
    ++m_prepareCount;
    // The count is raised before this, so even a prepare that never answers is counted.
    if (m_prepareDelay < 0) {
        Never never;
        co_await never;
    }
    if (m_prepareDelay > 0)
        co_await m_clock.sleep(m_prepareDelay);
    if (!m_prepareFailure.isEmpty())
        throw TranslationError(m_prepareFailure);
    m_readiness = LanguageAvailability::Status::installed;
}

QCoro::Task<QString> FakeTranslationEngine::translate(QString text)
{
    // Recorded before the wait and any throw, so failing and still-pending texts appear too.
    m_translated.append(text);
    if (m_translateDelay > 0)
        co_await m_clock.sleep(m_translateDelay);
    if (m_failures.contains(text))
        throw TranslationError(QStringLiteral("测试引擎拒绝了这句"));
    co_return m_replies.value(text, QStringLiteral("〔译〕") + text);
}
