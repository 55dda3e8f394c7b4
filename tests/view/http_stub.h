/*
 * Each accepted socket feeds a per-socket buffer. Once the buffer holds the blank line that ends
 * the request headers, it is logged, the path from the request line picks a reply registered with
 * Answer or a 404, and the socket is closed. Ok and Redirect build those replies. Everything runs
 * from signals, so a test must spin the Qt event loop before it reads requests() or connections().
 */
#pragma once

// A tiny HTTP server on the loopback interface for the tests of image fetching: it answers
// each path with a fixed response and records every request it was sent.

#include <QByteArray>
#include <QHash>
#include <QSslConfiguration>
#include <QSslServer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace kiv::test {

class HttpStub : public QObject {
public:
    // Plain HTTP, or HTTPS with the given certificate and key.
    explicit HttpStub(const QSslConfiguration* tls = nullptr)
    {
        if (tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(*tls);
            server_ = std::move(server);
            scheme_ = QStringLiteral("https");
        } else {
            server_ = std::make_unique<QTcpServer>();
        }
        // Port 0 is used by default, so the system picks a free port, which Url reads back.
        server_->listen(QHostAddress::LocalHost);
        // Both signals lead to the same draining loop. A repeated call finds the queue empty, so
        // no socket is counted twice.
        connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpStub::TakeConnections);
        connect(server_.get(), &QTcpServer::newConnection, this, &HttpStub::TakeConnections);
    }

    QString Url(const QString& path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme_).arg(server_->serverPort()).arg(path);
    }
    void Answer(const QByteArray& path, const QByteArray& response) { responses_.insert(path, response); }
    int connections() const { return connections_; }
    const QList<QByteArray>& requests() const { return requests_; }

    static QByteArray Ok(const QByteArray& body, const QByteArray& extra = {})
    {
        // Each line in extra must end with CRLF, because it is pasted just before the Connection
        // header.
        return "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\n" + extra + "Connection: close\r\n\r\n" + body;
    }
    static QByteArray Redirect(const QByteArray& target)
    {
        return "HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

private:
    void TakeConnections()
    {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            ++connections_;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
        }
    }

    void OnData(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        requests_.append(buffer);
        // For 'GET /a.gif HTTP/1.1', the second space-separated field is '/a.gif'. A query string
        // stays part of the key, and a line without a space yields an empty path and so the 404.
        const QByteArray path = buffer.split(' ').value(1);
        socket->write(responses_.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        // Only one reply is sent per connection, so each request opens a new connection and raises
        // connections().
        socket->disconnectFromHost();
        buffers_.remove(socket);
    }

    std::unique_ptr<QTcpServer> server_;
    QString scheme_ = QStringLiteral("http");
    QHash<QByteArray, QByteArray> responses_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<QByteArray> requests_;
    int connections_ = 0;
};

}  // namespace kiv::test
