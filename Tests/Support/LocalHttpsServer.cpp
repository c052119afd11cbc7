#include "Support/LocalHttpsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

LocalHttpsServer::LocalHttpsServer()
{
    const QString certPath = m_dir.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = m_dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // Both output streams go to the null device, so nothing openssl prints reaches the test
    // output.
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath, QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // A run still going after 30 seconds, a crash or a non-zero exit all count as failure.
    const bool made =
        openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    QFile keyFile(keyPath);
    if (!made || !keyFile.open(QIODevice::ReadOnly))
        return;
    // Read as an EC key, matching the -newkey ec argument; a mismatch gives a null key and the
    // check below returns.
    const QSslKey key(keyFile.readAll(), QSsl::Ec);
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certPath);
    if (key.isNull() || certificates.isEmpty())
        return;
    m_certificate = certificates.first();

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(m_certificate);
    configuration.setPrivateKey(key);
    // The server asks connecting clients for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    // Drains every pending connection on each signal; the cast gives null once the queue is empty,
    // which ends the loop.
    QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
        while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection()))
            serve(socket);
    });
    // No port given, so the system picks a free one, which url and plainUrl read back.
    m_server.listen(QHostAddress::LocalHost);
}

QUrl LocalHttpsServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QUrl LocalHttpsServer::plainUrl(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpsServer::serve(QSslSocket *socket)
{
    // The socket deletes itself once the connection closes, from either side.
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes gather across readyRead calls until the blank line that ends the headers arrives; any
    // body is ignored.
    auto received = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
        received->append(socket->readAll());
        if (!received->contains("\r\n\r\n"))
            return;
        // From a request line such as "GET /file HTTP/1.1" the second word is the path; a line
        // with fewer words records an empty path.
        const QList<QByteArray> requestLine = received->left(received->indexOf("\r\n")).split(' ');
        const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
        // Recorded before the lookup, so unknown paths show in requests too.
        m_requests.append(path);
        const bool known = m_responses.contains(path);
        const QByteArray body = known ? m_responses.value(path) : QByteArrayLiteral("not found");
        socket->write(
            (known ? QByteArrayLiteral("HTTP/1.1 200 OK\r\n") : QByteArrayLiteral("HTTP/1.1 404 Not Found\r\n"))
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Together with the Connection: close header, this gives one answer per connection;
        // disconnectFromHost closes only after the queued bytes are written.
        socket->disconnectFromHost();
    });
}
