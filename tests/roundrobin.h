#pragma once
// A load balancer for the tests: listens on a port of loopback and hands each new connection to
// the next of the given servers in turn, as a balancer without sticky connections does. The
// bytes go through unchanged.

#include <QList>
#include <QMutex>
#include <atomic>
#include <thread>
#include <vector>

class RoundRobinProxy {
public:
    explicit RoundRobinProxy(const QList<int> &serverPorts);
    ~RoundRobinProxy();
    RoundRobinProxy(const RoundRobinProxy &) = delete;
    RoundRobinProxy &operator=(const RoundRobinProxy &) = delete;

    // The port the clients connect to (0: it could not listen).
    int port() const { return m_port; }
    // The server port each connection went to, in the order they came.
    QList<int> routed() const;

private:
    void acceptLoop();
    static void pump(int client, int server);

    QList<int> m_servers;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable QMutex m_lock;
    QList<int> m_routed;
    std::vector<int> m_sockets; // every connection's two ends, closed at the end
    std::vector<std::thread> m_pumps;
    std::thread m_acceptor;
};
