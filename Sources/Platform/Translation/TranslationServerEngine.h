#pragma once

#include "Platform/Core/Clock.h"
#include "Platform/Core/RealClock.h"
#include "Platform/Translation/TranslationEngine.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

// A translation server the user runs on this computer, spoken to over HTTP: either the
// OpenAI-compatible chat-completions API (llama.cpp server, Ollama, vLLM, LM Studio) or the
// LibreTranslate API. Only loopback addresses are used unless remote addresses are allowed
// explicitly, so no text leaves the computer by accident. Main thread only.
class TranslationServerEngine final : public TranslationEngine {
public:
    enum class Api { openAIChat, libreTranslate };

    struct Options {
        // OpenAI-compatible: the base that "/chat/completions" is appended to, e.g.
        // http://127.0.0.1:8080/v1. LibreTranslate: the server root, e.g. http://127.0.0.1:5000.
        QUrl url;
        Api api = Api::openAIChat;
        QString model;
        QString apiKey;
        double requestTimeout = 30.0;
        bool allowRemote = false;
        // How long a readiness check waits, and how `prepare` polls a server that is starting.
        double probeTimeout = 3.0;
        double prepareRetryInterval = 2.0;
        double prepareLimit = 90.0;
    };

    // The fixed instruction for the chat-completions API.
    static constexpr auto instruction =
        "Translate the user's English text into Simplified Chinese. Reply with the translation only.";

    explicit TranslationServerEngine(Options options, Clock &clock = RealClock::shared());

    static QUrl defaultURL(Api api);
    static bool isLoopback(const QUrl &url);
    // False for a non-loopback address without the explicit opt-in: nothing is sent then.
    bool addressAllowed() const;

    QString name() const override;
    QCoro::Task<LanguageAvailability::Status> readiness() override;
    QCoro::Task<> prepare() override;
    QCoro::Task<QString> translate(QString text) override;

    const Options &options() const { return m_options; }

private:
    QUrl endpoint(const QString &path) const;
    QNetworkRequest request(const QUrl &url) const;
    // Sends one request and answers the body of a 2xx response; throws TranslationError.
    QCoro::Task<QByteArray> send(QNetworkRequest request, QByteArray body, double timeout);
    // Whether the server answers its model or language list.
    QCoro::Task<bool> probe();
    QString parseTranslation(const QByteArray &body) const;

    Options m_options;
    Clock &m_clock;
    QNetworkAccessManager m_network;
    QString m_libreTarget = QStringLiteral("zh-Hans");
};
