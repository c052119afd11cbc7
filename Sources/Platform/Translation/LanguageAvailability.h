#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class TranslationEngine;

// Whether a language pair can be translated: installed (now), supported (the engine is
// configured but not ready yet) or unsupported (no engine offers it).
class LanguageAvailability {
public:
    enum class Status { installed, supported, unsupported };

    // Asks the process's active engine.
    LanguageAvailability();
    explicit LanguageAvailability(std::shared_ptr<TranslationEngine> engine);

    QCoro::Task<Status> status(QString source, QString target);

    // "installed", "supported" or "unsupported", for log lines.
    static QString text(Status status);

private:
    std::shared_ptr<TranslationEngine> m_engine;
};
