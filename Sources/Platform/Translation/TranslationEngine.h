#pragma once

#include "Platform/Translation/LanguageAvailability.h"

#include <QCoro/QCoroTask>
#include <QString>

// One way of turning English into Simplified Chinese. Exactly one engine is active in a process
// (TranslationEngines); sessions and availability queries go to it. Main thread only.
class TranslationEngine {
public:
    virtual ~TranslationEngine() = default;

    // Short name for the log and the diagnostics report.
    virtual QString name() const = 0;
    // Whether the engine offers this pair at all; the engines here translate English only.
    virtual bool offers(const QString &source, const QString &target) const;
    // Installed when it can translate now, supported when configured but not ready.
    virtual QCoro::Task<LanguageAvailability::Status> readiness() = 0;
    // Makes the engine ready (waits for the server, loads the dictionary); throws TranslationError.
    virtual QCoro::Task<> prepare() = 0;
    // Translations will be asked for soon: begins, in the background, what the first one would
    // otherwise wait for. Failures are left for `prepare` to tell.
    virtual void warmUp() {}
    // Translates one text; throws TranslationError.
    virtual QCoro::Task<QString> translate(QString text) = 0;
};
