#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// A small HTTPS server on the loopback address for tests, with a throw-away self-signed
// certificate made by the openssl command. Answers GET requests from a table of paths.
class LocalHttpsServer {
public:
    LocalHttpsServer();

    // False when the certificate could not be made or the port not opened.
    bool isListening() const { return m_server.isListening(); }
    // The certificate to trust for this server (and nothing else).
    QSslCertificate certificate() const { return m_certificate; }

    // "https://127.0.0.1:<port>" + path
    QUrl url(const QString &path) const;
    // "http://127.0.0.1:<port>" + path: the same server without TLS, which it never answers.
    QUrl plainUrl(const QString &path) const;

    void setResponse(const QString &path, const QByteArray &body) { m_responses.insert(path, body); }
    // The paths requested so far, in order.
    const QStringList &requests() const { return m_requests; }

private:
    void serve(QSslSocket *socket);

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslServer m_server;
    QMap<QString, QByteArray> m_responses;
    QStringList m_requests;
};
