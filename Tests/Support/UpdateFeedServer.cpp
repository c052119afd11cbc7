/*
 * Acts as a signing update feed for tests. Each instance makes a fresh libsodium signing key pair.
 * publishDownload() serves a file and returns the feed item describing it, signature included.
 * publishFeed() serves those items as /appcast.json beside a detached signature at
 * /appcast.json.sig. Clients are expected to check everything against publicKey().
 */
#include "Support/UpdateFeedServer.h"

#include <QJsonDocument>

#include <sodium.h>

namespace {

// Makes a detached signature of crypto_sign_BYTES over exactly `bytes` with the raw secret key,
// returned as base64.
QByteArray signedBy(const QByteArray &secretKey, const QByteArray &bytes)
{
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return QByteArray(reinterpret_cast<const char *>(signature), crypto_sign_BYTES).toBase64();
}

// Every call gives a new random key pair; the public half is returned only when asked for.
QByteArray newSecretKey(QByteArray *publicKey)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    if (publicKey)
        *publicKey = QByteArray(reinterpret_cast<const char *>(pk), crypto_sign_PUBLICKEYBYTES);
    return QByteArray(reinterpret_cast<const char *>(sk), crypto_sign_SECRETKEYBYTES);
}

} // namespace

UpdateFeedServer::UpdateFeedServer()
{
    // sodium_init() must run before any other libsodium call. Only a negative result means
    // failure; a repeated call is harmless.
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
    m_secretKey = newSecretKey(&m_publicKey);
}

QByteArray UpdateFeedServer::publicKey() const
{
    // Base64 of the raw public key bytes.
    return m_publicKey.toBase64();
}

QByteArray UpdateFeedServer::sign(const QByteArray &bytes) const
{
    return signedBy(m_secretKey, bytes);
}

QJsonObject UpdateFeedServer::publishDownload(const QString &path, const QString &version,
                                              const QString &displayVersion, const QByteArray &bytes)
{
    // The file is served before its item is returned, so the item's URL already answers.
    server.setResponse(path, bytes);
    // length is the byte count, and the signature covers these same bytes.
    return QJsonObject{{QStringLiteral("version"), version},
                       {QStringLiteral("displayVersion"), displayVersion},
                       {QStringLiteral("url"), server.url(path).toString()},
                       {QStringLiteral("length"), bytes.size()},
                       {QStringLiteral("signature"), QString::fromLatin1(sign(bytes))}};
}

void UpdateFeedServer::publishFeed(const QJsonArray &items, bool validSignature)
{
    const QByteArray feed = QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson();
    server.setResponse(QStringLiteral("/appcast.json"), feed);
    // An invalid signature comes from a throwaway key: it is well-formed but does not verify
    // against publicKey().
    server.setResponse(QStringLiteral("/appcast.json.sig"),
                       validSignature ? sign(feed) : signedBy(newSecretKey(nullptr), feed));
}
