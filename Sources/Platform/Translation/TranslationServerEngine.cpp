/*
 * Sends English lines to a LibreTranslate or OpenAI-style chat server over HTTP and returns the
 * Chinese. Every request goes through send, which refuses non-loopback addresses unless remote
 * servers are allowed. send also aborts on a timeout and turns transport and HTTP failures into
 * TranslationError. probe checks that the server answers and, for LibreTranslate, picks the target
 * code translate sends; readiness and prepare build on it. translate checks the parsed answer with
 * TranslationAnswerCheck before returning it.
 */
#include "Platform/Translation/TranslationServerEngine.h"

#include "Platform/Translation/TranslationAnswerCheck.h"
#include "Platform/Translation/TranslationError.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace {

// Aborts the reply when it is still running after `seconds` on the engine's clock.
QCoro::Task<> watchdog(QPointer<QNetworkReply> reply, Clock &clock, double seconds, std::shared_ptr<bool> timedOut)
{
    // The QPointer is null once the reply is freed, so a finished reply is never touched. timedOut
    // is shared because send reads it after the reply ends.
    co_await clock.sleep(seconds);
    if (reply && reply->isRunning()) {
        *timedOut = true;
        reply->abort();
    }
}

// The server's own error text in an error response, if it gave one.
QString serverErrorText(const QByteArray &body)
{
    // "error" is read either as an object's "message" or as a plain string. Anything else, or a
    // body that is not JSON, gives empty text.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue error = object.value(QStringLiteral("error"));
    QString text = error.isObject() ? error.toObject().value(QStringLiteral("message")).toString() : error.toString();
    return text.left(200);
}

// Whether `message` holds a stretch of `line` long enough to be what was said rather than a word
// of an error text.
bool quotes(const QString &message, const QString &line)
{
    constexpr qsizetype stretch = 8;
    const QString said = line.simplified();
    // A line of up to 8 characters counts only when it appears whole, and a blank line never
    // counts. A longer line counts when any 8-character window appears. For "see you at noon", an
    // error holding "you at n" quotes it.
    if (said.size() <= stretch)
        return !said.isEmpty() && message.contains(said, Qt::CaseInsensitive);
    for (qsizetype at = 0; at + stretch <= said.size(); ++at) {
        if (message.contains(QStringView(said).mid(at, stretch), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

// With manual redirects, a 3xx answer is not followed; send gets a status outside 200–299 and
// fails as a server error.
TranslationServerEngine::TranslationServerEngine(Options options, Clock &clock)
    : m_options(std::move(options)), m_clock(clock)
{
    // A redirect could lead the text away from this computer; a proxy has no business with
    // loopback traffic.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    if (isLoopback(m_options.url))
        m_network.setProxy(QNetworkProxy::NoProxy);
}

QUrl TranslationServerEngine::defaultURL(Api api)
{
    return api == Api::libreTranslate ? QUrl(QStringLiteral("http://127.0.0.1:5000"))
                                      : QUrl(QStringLiteral("http://127.0.0.1:8080/v1"));
}

bool TranslationServerEngine::isLoopback(const QUrl &url)
{
    // Counts "localhost", names under ".localhost" and literal loopback addresses such as
    // 127.0.0.1. Other host names are not resolved: QHostAddress is null, so they count as remote.
    const QString host = url.host().toLower();
    if (host == u"localhost" || host.endsWith(u".localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool TranslationServerEngine::addressAllowed() const
{
    // Only a valid http or https URL passes, and then only loopback unless remote servers are
    // allowed.
    const QString scheme = m_options.url.scheme().toLower();
    if (!m_options.url.isValid() || (scheme != u"http" && scheme != u"https"))
        return false;
    return m_options.allowRemote || isLoopback(m_options.url);
}

QString TranslationServerEngine::name() const
{
    const QString api =
        m_options.api == Api::libreTranslate ? QStringLiteral("LibreTranslate") : QStringLiteral("OpenAI 兼容");
    QString text = QStringLiteral("翻译服务器 %1 (%2)").arg(m_options.url.toDisplayString(), api);
    if (!addressAllowed())
        text += QStringLiteral(" ⚠️ 不是本机地址，未允许远程服务器，不发送任何文本");
    return text;
}

QUrl TranslationServerEngine::endpoint(const QString &path) const
{
    // Trailing slashes are dropped so exactly one joins the path: "/v1/" and "/models" give
    // "/v1/models".
    QUrl url = m_options.url;
    QString base = url.path();
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

QNetworkRequest TranslationServerEngine::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The key goes in a bearer header only for OpenAI; LibreTranslate gets it in the body.
    if (m_options.api == Api::openAIChat && !m_options.apiKey.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_options.apiKey.toUtf8());
    return request;
}

QCoro::Task<QByteArray> TranslationServerEngine::send(QNetworkRequest request, QByteArray body, double timeout)
{
    if (!addressAllowed())
        throw TranslationError(QStringLiteral("翻译服务器不是本机地址，没有允许把文本发到其他电脑"));
    // A null body means GET, as probe passes QByteArray(); translate's payload makes a POST. The
    // reply is freed with deleteLater however this frame ends.
    QNetworkReply *reply = body.isNull() ? m_network.get(request) : m_network.post(request, body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply, [](QNetworkReply *r) { r->deleteLater(); });
    auto timedOut = std::make_shared<bool>(false);
    // The watchdog is not awaited. The shared flag tells its abort apart from other failures.
    watchdog(QPointer<QNetworkReply>(reply), m_clock, timeout, timedOut);
    co_await reply;

    // Checked before the status, so an aborted request reports the timeout, not a failed
    // connection.
    if (*timedOut)
        throw TranslationError(QStringLiteral("翻译服务器超过 %1 秒没有回应").arg(timeout));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw TranslationError(QStringLiteral("连不上翻译服务器：") + reply->errorString());
    const QByteArray data = reply->readAll();
    const int code = status.toInt();
    if (code < 200 || code >= 300) {
        const QString detail = serverErrorText(data);
        throw TranslationError(QStringLiteral("翻译服务器返回错误 %1").arg(code)
                               + (detail.isEmpty() ? QString() : QStringLiteral("：") + detail));
    }
    co_return data;
}

QCoro::Task<bool> TranslationServerEngine::probe()
{
    const bool libre = m_options.api == Api::libreTranslate;
    QByteArray data;
    try {
        const QNetworkRequest listing =
            request(endpoint(libre ? QStringLiteral("/languages") : QStringLiteral("/models")));
        QCoro::Task<QByteArray> sending = send(listing, QByteArray(), m_options.probeTimeout);
        data = co_await sending;
    } catch (const TranslationError &) {
        co_return false;
    }
    // A body that is not a JSON array leaves "zh". translate sends whatever the last successful
    // probe chose.
    if (libre) {
        // Newer LibreTranslate servers name Simplified Chinese "zh-Hans", older ones "zh".
        m_libreTarget = QStringLiteral("zh");
        for (const QJsonValue language : QJsonDocument::fromJson(data).array()) {
            if (language.toObject().value(QStringLiteral("code")).toString() == u"zh-Hans")
                m_libreTarget = QStringLiteral("zh-Hans");
        }
    }
    co_return true;
}

QCoro::Task<LanguageAvailability::Status> TranslationServerEngine::readiness()
{
    if (!addressAllowed())
        co_return LanguageAvailability::Status::unsupported;
    co_return (co_await probe()) ? LanguageAvailability::Status::installed : LanguageAvailability::Status::supported;
}

QCoro::Task<> TranslationServerEngine::prepare()
{
    if (!addressAllowed())
        throw TranslationError(QStringLiteral("翻译服务器不是本机地址，没有允许把文本发到其他电脑"));
    // A server that is still starting gets time to come up; the caller's own deadline is shorter.
    const double start = m_clock.now();
    // The time limit is checked only after a failed probe. So the wait can pass prepareLimit by
    // one retry interval plus one probe before the error.
    while (!(co_await probe())) {
        if (m_clock.now() - start >= m_options.prepareLimit)
            throw TranslationError(QStringLiteral("翻译服务器 %1 没有回应").arg(m_options.url.toDisplayString()));
        co_await m_clock.sleep(m_options.prepareRetryInterval);
    }
}

QCoro::Task<QString> TranslationServerEngine::translate(QString text)
{
    QJsonObject body;
    QUrl url;
    if (m_options.api == Api::libreTranslate) {
        url = endpoint(QStringLiteral("/translate"));
        body.insert(QStringLiteral("q"), text);
        body.insert(QStringLiteral("source"), QStringLiteral("en"));
        body.insert(QStringLiteral("target"), m_libreTarget);
        body.insert(QStringLiteral("format"), QStringLiteral("text"));
        if (!m_options.apiKey.isEmpty())
            body.insert(QStringLiteral("api_key"), m_options.apiKey);
    } else {
        url = endpoint(QStringLiteral("/chat/completions"));
        if (!m_options.model.isEmpty())
            body.insert(QStringLiteral("model"), m_options.model);
        // The fixed instruction goes in as the system message and the line as the user message.
        // stream false makes the whole answer one JSON body.
        body.insert(QStringLiteral("messages"),
                    QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                           {QStringLiteral("content"), QString::fromUtf8(instruction)}},
                               QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                           {QStringLiteral("content"), text}}});
        body.insert(QStringLiteral("temperature"), 0);
        body.insert(QStringLiteral("stream"), false);
    }
    const QNetworkRequest asking = request(url);
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QCoro::Task<QByteArray> sending = send(asking, payload, m_options.requestTimeout);
    QByteArray data;
    try {
        data = co_await sending;
    } catch (const TranslationError &error) {
        // A server's own error text may quote the line; the message goes to the log, which never
        // holds what was said.
        if (quotes(error.message(), text))
            throw TranslationError(error.message().section(QStringLiteral("："), 0, 0));
        throw;
    }
    QString translation = parseTranslation(data);
    // Markup, overlong replies, refusals, or no Chinese for an English sentence fail with the
    // check's reason.
    if (const std::optional<QString> problem = TranslationAnswerCheck::problem(text, translation))
        throw TranslationError(*problem);
    co_return translation;
}

QString TranslationServerEngine::parseTranslation(const QByteArray &body) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    QJsonValue value;
    if (m_options.api == Api::libreTranslate) {
        value = document.object().value(QStringLiteral("translatedText"));
    } else {
        const QJsonArray choices = document.object().value(QStringLiteral("choices")).toArray();
        value = choices.isEmpty() ? QJsonValue()
                                  : choices.first()
                                        .toObject()
                                        .value(QStringLiteral("message"))
                                        .toObject()
                                        .value(QStringLiteral("content"));
    }
    QString text = value.toString().trimmed();
    // Invalid JSON, a missing or non-string field, or only whitespace all give the same error. An
    // empty choices array reads as a missing field.
    if (error.error != QJsonParseError::NoError || !value.isString() || text.isEmpty())
        throw TranslationError(QStringLiteral("翻译服务器的回应无法识别"));
    return text;
}
