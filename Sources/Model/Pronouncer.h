#pragma once

#include "Platform/Desktop/SpeechSynthesizer.h"

#include <QString>

#include <functional>
#include <memory>

// Speaks an English word, cutting off the one before. Without a speech engine it says so once in
// the log and stays silent. Main thread only.
class Pronouncer {
public:
    using Factory = std::function<std::unique_ptr<SpeechSynthesizer>()>;

    static constexpr auto kLanguage = "en-US";
    static constexpr double kRate = 0.45;

    // The synthesiser is made on the first word.
    explicit Pronouncer(Factory factory);

    void speak(const QString &word);
    // Cuts off what is being said.
    void stop();

    // Through the process-wide pronouncer, which uses flite.
    static void say(const QString &word);
    // Silences the process-wide pronouncer (its view went away, a conversation starts).
    static void hush();

private:
    Factory m_factory;
    std::unique_ptr<SpeechSynthesizer> m_synthesizer;
    bool m_missingLogged = false;
};
