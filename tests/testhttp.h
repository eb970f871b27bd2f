#pragma once
// A small HTTP server on loopback for the tests: each path answers with a status and a body,
// optionally late or cut short; the requests are recorded with their headers.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>

namespace testhttp {

struct Response {
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    bool truncated = false; // announce twice the length, send the body, close
};

struct Request {
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
};

class Server : public QTcpServer {
public:
    Server();
    QString baseUrl() const;            // "http://127.0.0.1:PORT/soubory/"
    QHash<QByteArray, Response> routes; // by path below /soubory/
    QList<Request> requests;

private:
    void serve(QTcpSocket *socket);
};

} // namespace testhttp
