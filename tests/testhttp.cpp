/*
 * Runs a loopback HTTP server. The constructor listens on a port the system picks and connects
 * each accepted socket to serve. serve collects the request head in a socket property until the
 * blank line, parses the path and headers, and records the request. It then looks up the route
 * and, after the route's delay, writes one response and closes the connection.
 */
#include "testhttp.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace testhttp {

Server::Server() {
    // Port 0 lets the system choose a free port; baseUrl reads the chosen one.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString Server::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/soubory/").arg(serverPort());
}

void Server::serve(QTcpSocket *socket) {
    // Once a request is answered, later bytes on the socket (such as a body) are ignored.
    if (socket->property("served").toBool()) return;
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n")) return;
    socket->setProperty("served", true);
    Request request;
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    request.path = lines.value(0).split(' ').value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    requests << request;
    // Strips the nine characters of "/soubory/": "/soubory/a.zip" looks up "a.zip". A name without
    // a route gets 404.
    const QByteArray name = request.path.startsWith("/soubory/") ? request.path.mid(9) : request.path;
    const Response r =
        routes.value(name, Response{404, QByteArrayLiteral("<html><body>Nenalezeno</body></html>")});
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(r.delayMs, this, [guard, r] {
        if (!guard) return;
        // A doubled Content-Length makes the client see the connection close before the announced
        // body has arrived.
        const qsizetype length = r.truncated ? r.body.size() * 2 : r.body.size();
        guard->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Length: " +
                     QByteArray::number(length) + "\r\nConnection: close\r\n\r\n" + r.body);
        guard->flush();
        guard->disconnectFromHost();
    });
}

} // namespace testhttp
