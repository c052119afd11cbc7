#pragma once

#include "Platform/Translation/TranslationServerEngine.h"

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

class Settings;

// Which translation engine is active and how it is reached. Each value comes from its
// environment variable when that is set, else from its settings key (README, "Translation").
struct TranslationEngineSettings {
    enum class Kind { automatic, server, dictionary, fake };

    static constexpr auto kEngine = "translation/engine"; // auto, server, dictionary, fake
    static constexpr auto kServerURL = "translation/serverURL";
    static constexpr auto kServerAPI = "translation/serverAPI"; // openai, libretranslate
    static constexpr auto kModel = "translation/model";
    static constexpr auto kTimeout = "translation/timeoutSeconds";
    static constexpr auto kAllowRemoteServer = "translation/allowRemoteServer";
    static constexpr auto kDictionaryPath = "translation/dictionaryPath";

    static constexpr auto envEngine = "VORNALIS_TRANSLATION_ENGINE";
    static constexpr auto envServerURL = "VORNALIS_TRANSLATION_SERVER_URL";
    static constexpr auto envServerAPI = "VORNALIS_TRANSLATION_SERVER_API";
    static constexpr auto envModel = "VORNALIS_TRANSLATION_MODEL";
    static constexpr auto envApiKey = "VORNALIS_TRANSLATION_API_KEY";
    static constexpr auto envTimeout = "VORNALIS_TRANSLATION_TIMEOUT";
    static constexpr auto envAllowRemoteServer = "VORNALIS_TRANSLATION_ALLOW_REMOTE";
    static constexpr auto envDictionaryPath = "VORNALIS_GLOSS_DICTIONARY";

    static constexpr double defaultTimeout = 30.0;

    Kind kind = Kind::automatic;
    QUrl serverURL; // empty: the API's loopback default
    TranslationServerEngine::Api api = TranslationServerEngine::Api::openAIChat;
    bool apiChosen = false;
    QString model;
    QString apiKey;
    double timeout = defaultTimeout;
    bool allowRemoteServer = false;
    QString dictionaryPath; // empty: found next to the build (GlossDictionary::locate)

    static TranslationEngineSettings
    read(const Settings &settings, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // Automatic means the server when a server address or API is given, else the dictionary.
    Kind effectiveKind() const;
    TranslationServerEngine::Options serverOptions() const;
};
