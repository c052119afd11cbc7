/*
 * Builds one speech synthesiser lazily through the injected factory and speaks each word through
 * it; a process-wide instance stands behind say and hush.
 */
#include "Model/Pronouncer.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Desktop/FliteSpeechSynthesizer.h"

Pronouncer::Pronouncer(Factory factory) : m_factory(std::move(factory))
{
}

void Pronouncer::speak(const QString &word)
{
    // While the factory returns null it is called again on each word, but the missing-engine
    // message is logged only once.
    if (!m_synthesizer)
        m_synthesizer = m_factory();
    if (!m_synthesizer || !m_synthesizer->isAvailable()) {
        if (!m_missingLogged) {
            m_missingLogged = true;
            DiagnosticsLog::shared().log(QStringLiteral("⚠️ 没有可用的语音引擎 (flite)，单词朗读不可用"));
        }
        return;
    }
    // Stopping first cuts off the word still being spoken before the new one starts.
    m_synthesizer->stopImmediately();
    m_synthesizer->speak(word, QString::fromLatin1(kLanguage), kRate);
}

void Pronouncer::stop()
{
    if (m_synthesizer && m_synthesizer->isAvailable())
        m_synthesizer->stopImmediately();
}

namespace {
// Kept for the life of the process; never destroyed after the application object is gone.
Pronouncer *sharedPronouncer = nullptr;
} // namespace

void Pronouncer::say(const QString &word)
{
    if (!sharedPronouncer)
        sharedPronouncer = new Pronouncer([] { return std::make_unique<FliteSpeechSynthesizer>(); });
    sharedPronouncer->speak(word);
}

void Pronouncer::hush()
{
    // Before the first say there is no pronouncer to silence, and hush never creates one.
    if (sharedPronouncer)
        sharedPronouncer->stop();
}
