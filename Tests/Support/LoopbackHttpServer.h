#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

// A small HTTP/1.1 server on a free loopback port, answering each request from `handler`.
// Enough for a client that sends one request per connection or closes after each answer.
class LoopbackHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        bool silent = false; // never answer
    };

    std::function<Response(const Request &)> handler;
    QList<Request> requests;

    LoopbackHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    QUrl url(const QString &path = {}) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    void accept(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            qsizetype length = 0;
            for (const QByteArray &line : lines) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer->size() < headerEnd + 4 + length)
                return;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            Request request{first.value(0), first.value(1), buffer->mid(headerEnd + 4, length)};
            buffer->clear();
            requests.append(request);
            const Response response = handler ? handler(request) : Response{};
            if (response.silent)
                return;
            socket->write("HTTP/1.1 " + QByteArray::number(response.status)
                          + " Status\r\n"
                            "Content-Type: application/json\r\n"
                            "Content-Length: "
                          + QByteArray::number(response.body.size())
                          + "\r\n"
                            "Connection: close\r\n\r\n"
                          + response.body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
};
