#include "Platform/Desktop/FliteSpeechSynthesizer.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>

namespace {
const QString kEngine = QStringLiteral("flite");
}

FliteSpeechSynthesizer::FliteSpeechSynthesizer()
{
    // Asking for an engine that is not installed would make Qt fall back to another one.
    if (QTextToSpeech::availableEngines().contains(kEngine))
        m_engine = std::make_unique<QTextToSpeech>(kEngine);
}

FliteSpeechSynthesizer::~FliteSpeechSynthesizer() = default;

bool FliteSpeechSynthesizer::isAvailable() const
{
    return m_engine && m_engine->state() != QTextToSpeech::Error;
}

void FliteSpeechSynthesizer::stopImmediately()
{
    if (isAvailable())
        m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
}

void FliteSpeechSynthesizer::speak(const QString &text, const QString &language, double rate)
{
    if (!isAvailable())
        return;
    const QLocale wanted(QString(language).replace(QLatin1Char('-'), QLatin1Char('_')));
    const QList<QVoice> voices = m_engine->availableVoices();
    const auto voice = std::find_if(voices.begin(), voices.end(), [&](const QVoice &v) {
        return v.locale().language() == wanted.language() && v.locale().territory() == wanted.territory();
    });
    if (voice != voices.end())
        m_engine->setVoice(*voice);
    // Qt's rate runs from -1 to 1 with 0 as normal.
    m_engine->setRate(std::clamp((rate - 0.5) * 2.0, -1.0, 1.0));
    m_engine->say(text);
}
