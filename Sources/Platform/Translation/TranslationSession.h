#pragma once

#include "Platform/Translation/TranslationConfiguration.h"
#include "Platform/Translation/TranslationResponse.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class TranslationEngine;

// A session for one configuration's language pair over the active engine. The binder that made
// it cancels it when its configuration changes; whoever works with it watches `cancelled`.
// Main thread only.
class TranslationSession : public QObject {
    Q_OBJECT

public:
    TranslationSession(TranslationConfiguration configuration, std::shared_ptr<TranslationEngine> engine);

    const TranslationConfiguration &configuration() const { return m_configuration; }
    const std::shared_ptr<TranslationEngine> &engine() const { return m_engine; }

    // Makes the engine ready for the pair; throws TranslationError.
    QCoro::Task<> prepareTranslation();
    // Translates one text; throws TranslationError.
    QCoro::Task<TranslationResponse> translate(QString text);

    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    TranslationConfiguration m_configuration;
    std::shared_ptr<TranslationEngine> m_engine;
    bool m_cancelled = false;
};
