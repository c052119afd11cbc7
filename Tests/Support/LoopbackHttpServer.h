/*
 * Runs a minimal HTTP server for tests. The constructor binds a free loopback port once and keeps
 * its number, so listen can rebind that same port after stop or after a start that did not listen.
 * Each accepted socket buffers bytes until the headers and the Content-Length body are in. It then
 * records the Request, asks `handler`, and answers at once, after a delay on `clock`, or never.
 * Every answer closes the connection. Sockets are tracked through QPointer, so stop aborts only
 * those still alive.
 */
#pragma once

#include "Platform/Core/Clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

// A small HTTP/1.1 server on a free loopback port, answering each request from `handler`.
// Enough for a client that sends one request per connection or closes after each answer. It can
// answer late (on `clock`), go away (`stop`: listening ends, open connections drop) and come back
// on the same port (`listen`).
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
        double delay = 0.0;  // seconds on `clock` before the answer
    };

    // Called once per complete request; if it is unset, every request gets a 200 with an empty
    // body.
    std::function<Response(const Request &)> handler;
    // Every parsed request in arrival order, silent ones included.
    QList<Request> requests;
    // Delays apply only when this is set; without it, a delayed response is sent at once.
    Clock *clock = nullptr;

    // Not listening: the port is reserved for a later `listen`, and nothing answers on it yet.
    explicit LoopbackHttpServer(bool listening = true)
    {
        // Port 0 lets the system choose; the port is saved before any close, so a later listen
        // reuses it.
        m_server.listen(QHostAddress::LocalHost, 0);
        m_port = m_server.serverPort();
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                accept(socket);
        });
        if (!listening)
            m_server.close();
    }

    // Already listening counts as success; otherwise it rebinds the saved port, which fails if
    // that port was taken meanwhile.
    bool listen() { return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_port); }
    void stop()
    {
        m_server.close();
        // A QPointer turns null once its socket was deleted after disconnecting, so only live
        // sockets are aborted.
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
        m_sockets.clear();
    }
    bool isListening() const { return m_server.isListening(); }

    QUrl url(const QString &path = {}) const
    {
        // Uses the saved port, so the URL stays the same while the server is stopped.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

private:
    void accept(QTcpSocket *socket)
    {
        // Only stop empties m_sockets, so it gains one entry per connection until then.
        m_sockets.append(socket);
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
                // Header names match in any case; mid(15) drops the 15 characters of
                // "content-length:", and trimming removes the trailing carriage return, so
                // "Content-Length: 12" gives 12.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // Waits for the whole body: with headers ending at offset 40 and a length of 12, at
            // least 40 + 4 + 12 = 56 bytes are needed.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            // Method and path come from the first line; missing words give empty byte arrays.
            Request request{first.value(0), first.value(1), buffer->mid(headerEnd + 4, length)};
            // Cleared for a later request on the same connection; any bytes past this body are
            // dropped with it.
            buffer->clear();
            requests.append(request);
            const Response response = handler ? handler(request) : Response{};
            // A silent response leaves the connection open with no reply until the client or stop
            // ends it.
            if (response.silent)
                return;
            if (response.delay > 0 && clock)
                answerLater(QPointer<QTcpSocket>(socket), response, *clock);
            else
                answer(socket, response);
        });
    }

    // Takes the socket as a QPointer and the response by value, because the coroutine resumes
    // after the readyRead lambda has returned and the socket may be gone.
    static QCoro::Task<> answerLater(QPointer<QTcpSocket> socket, Response response, Clock &clock)
    {
        co_await clock.sleep(response.delay);
        // Skips the answer if the socket was deleted or dropped during the delay, for example by
        // stop.
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            answer(socket, response);
    }

    static void answer(QTcpSocket *socket, const Response &response)
    {
        // Every status gets the reason phrase "Status" and a JSON content type, whatever the body.
        socket->write("HTTP/1.1 " + QByteArray::number(response.status)
                      + " Status\r\n"
                        "Content-Type: application/json\r\n"
                        "Content-Length: "
                      + QByteArray::number(response.body.size())
                      + "\r\n"
                        "Connection: close\r\n\r\n"
                      + response.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    quint16 m_port = 0;
    QList<QPointer<QTcpSocket>> m_sockets;
};
