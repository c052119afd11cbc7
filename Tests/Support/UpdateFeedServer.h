#pragma once

#include "Support/LocalHttpsServer.h"

#include <QJsonArray>
#include <QJsonObject>

// An update feed served over local https and signed with a throw-away Ed25519 key.
class UpdateFeedServer {
public:
    UpdateFeedServer();

    LocalHttpsServer server;

    QByteArray publicKey() const;                   // base64
    QByteArray sign(const QByteArray &bytes) const; // base64
    QUrl feedUrl() const { return server.url(QStringLiteral("/appcast.json")); }

    // Serves `bytes` at `path` and returns the feed item that announces them.
    QJsonObject publishDownload(const QString &path, const QString &version, const QString &displayVersion,
                                const QByteArray &bytes);
    // Serves the feed with its signature, or with one made by another key.
    void publishFeed(const QJsonArray &items, bool validSignature = true);

private:
    QByteArray m_publicKey;
    QByteArray m_secretKey;
};
