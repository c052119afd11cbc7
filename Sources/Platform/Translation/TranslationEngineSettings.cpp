/*
 * Reads which engine to use and how to reach a server. Each value comes from its environment
 * variable when that is non-blank, else from its settings key. The result then gives the engine
 * kind to build and the server engine's options.
 */
#include "Platform/Translation/TranslationEngineSettings.h"

#include "Platform/Core/Settings.h"

namespace {

// Both sources are trimmed, so a variable holding only spaces counts as unset and the settings
// value is used.
QString pick(const Settings &settings, const QProcessEnvironment &environment, const char *key, const char *variable)
{
    QString fromEnvironment = environment.value(QString::fromLatin1(variable)).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return settings.value(QString::fromLatin1(key)).toString().trimmed();
}

bool isTrue(const QString &text)
{
    const QString t = text.toLower();
    return t == u"1" || t == u"true" || t == u"yes" || t == u"on";
}

} // namespace

TranslationEngineSettings TranslationEngineSettings::read(const Settings &settings,
                                                          const QProcessEnvironment &environment)
{
    TranslationEngineSettings result;
    // The value is lowercased, so "Server" works. Any other value, "auto" included, leaves the
    // kind automatic.
    const QString engine = pick(settings, environment, kEngine, envEngine).toLower();
    if (engine == u"server")
        result.kind = Kind::server;
    else if (engine == u"dictionary")
        result.kind = Kind::dictionary;
    else if (engine == u"fake")
        result.kind = Kind::fake;

    const QString api = pick(settings, environment, kServerAPI, envServerAPI).toLower();
    // Any non-empty API counts as chosen, which makes automatic pick the server. Only
    // "libretranslate" changes the API; "openai" or a typo keeps OpenAI chat.
    result.apiChosen = !api.isEmpty();
    if (api == u"libretranslate")
        result.api = TranslationServerEngine::Api::libreTranslate;

    const QString url = pick(settings, environment, kServerURL, envServerURL);
    if (!url.isEmpty())
        result.serverURL = QUrl::fromUserInput(url);
    result.model = pick(settings, environment, kModel, envModel);
    // A key is a secret: taken from the environment only, never kept in the settings file.
    result.apiKey = environment.value(QString::fromLatin1(envApiKey)).trimmed();
    bool ok = false;
    // A non-number, zero or negative timeout keeps the 30-second default.
    const double timeout = pick(settings, environment, kTimeout, envTimeout).toDouble(&ok);
    if (ok && timeout > 0)
        result.timeout = timeout;
    // Only "1", "true", "yes" or "on", in any case, allow a remote server; unset means no.
    result.allowRemoteServer = isTrue(pick(settings, environment, kAllowRemoteServer, envAllowRemoteServer));
    result.dictionaryPath = pick(settings, environment, kDictionaryPath, envDictionaryPath);
    return result;
}

TranslationEngineSettings::Kind TranslationEngineSettings::effectiveKind() const
{
    if (kind != Kind::automatic)
        return kind;
    // Only a server URL set gives server; nothing set gives dictionary.
    return (!serverURL.isEmpty() || apiChosen) ? Kind::server : Kind::dictionary;
}

TranslationServerEngine::Options TranslationEngineSettings::serverOptions() const
{
    TranslationServerEngine::Options options;
    options.api = api;
    options.url = serverURL.isEmpty() ? TranslationServerEngine::defaultURL(api) : serverURL;
    options.model = model;
    options.apiKey = apiKey;
    options.requestTimeout = timeout;
    options.allowRemote = allowRemoteServer;
    return options;
}
