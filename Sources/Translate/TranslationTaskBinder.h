#pragma once

#include "Platform/Translation/TranslationConfiguration.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class LiveTranslator;
class TranslationSession;

// The main window's translation task: bound to the controller's translation configuration.
// Each time the configuration is set, changes or is invalidated, it cancels the session it
// handed over before, prepares a new session for the pair and awaits
// `LiveTranslator::run(session)` with it. While the configuration is absent nothing is handed
// over. Main thread only.
class TranslationTaskBinder : public QObject {
    Q_OBJECT

public:
    using SessionFactory = std::function<std::shared_ptr<TranslationSession>(const TranslationConfiguration &)>;

    // Without a factory, sessions go to the process's active engine.
    explicit TranslationTaskBinder(LiveTranslator &translator, SessionFactory factory = {}, QObject *parent = nullptr);
    ~TranslationTaskBinder() override;

    void setConfiguration(const std::optional<TranslationConfiguration> &configuration);
    void invalidate();

    const std::optional<TranslationConfiguration> &configuration() const { return m_configuration; }
    // The session handed over last, while it has not been cancelled.
    std::shared_ptr<TranslationSession> session() const { return m_session; }

private:
    void restart();

    QPointer<LiveTranslator> m_translator;
    SessionFactory m_factory;
    std::optional<TranslationConfiguration> m_configuration;
    std::shared_ptr<TranslationSession> m_session;
};
