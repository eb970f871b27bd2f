/*
 * Runs a loopback proxy on a free port: the constructor binds and listens, then starts an acceptor
 * thread that pairs each incoming client with a new connection to the next server port in rotation
 * and starts a pump thread that copies bytes both ways. Every socket end is recorded in m_sockets
 * and each chosen port in m_routed, both under m_lock. The destructor stops accepting first, then
 * shuts down every recorded end so the pumps wake and end, joins them, and only then closes the
 * descriptors.
 */
#include "roundrobin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}
} // namespace

RoundRobinProxy::RoundRobinProxy(const QList<int> &serverPorts) : m_servers(serverPorts) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0) return;
    const int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Port 0 lets the system pick a free port; getsockname reads back which one it picked.
    sockaddr_in a = loopback(0);
    socklen_t length = sizeof a;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &length) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return;
    }
    m_port = ntohs(a.sin_port);
    // The acceptor starts only once m_port is known; on any failure above it never starts, and
    // port() stays 0.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

RoundRobinProxy::~RoundRobinProxy() {
    m_stopping = true;
    // Shutting down the listening socket makes the blocked accept fail, so acceptLoop returns and
    // the join below can finish.
    if (m_listen >= 0) ::shutdown(m_listen, SHUT_RDWR);
    if (m_acceptor.joinable()) m_acceptor.join();
    if (m_listen >= 0) ::close(m_listen);
    {
        const QMutexLocker lock(&m_lock);
        // Shutting down every recorded end makes each pump's poll report it and its read return,
        // so every join below finishes.
        for (int s : m_sockets)
            ::shutdown(s, SHUT_RDWR);
    }
    for (std::thread &t : m_pumps)
        t.join();
    // Closing only after the joins keeps a descriptor number from being reused while a pump still
    // polls it.
    for (int s : m_sockets)
        ::close(s);
}

QList<int> RoundRobinProxy::routed() const {
    const QMutexLocker lock(&m_lock);
    return m_routed;
}

void RoundRobinProxy::acceptLoop() {
    // next counts every accepted client, including those whose server connection fails, so a
    // failure still moves the rotation on; with servers 3306 and 3307 the third client goes to
    // 3306.
    for (int next = 0; !m_stopping; ++next) {
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0) return; // shut down
        const int serverPort = m_servers[next % m_servers.size()];
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(serverPort);
        const QMutexLocker lock(&m_lock);
        // The client is recorded before the server is checked, so the destructor closes it even
        // when no server connection is made; shutting it down ends that client's connection at
        // once.
        m_sockets.push_back(client);
        if (server < 0) {
            ::shutdown(client, SHUT_RDWR);
            continue;
        }
        m_sockets.push_back(server);
        if (::connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
            ::shutdown(client, SHUT_RDWR);
            continue;
        }
        const int yes = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // Only connections that reached their server appear in routed().
        m_routed << serverPort;
        m_pumps.emplace_back([client, server] { pump(client, server); });
    }
}

void RoundRobinProxy::pump(int client, int server) {
    // both directions in one thread; either end closing ends the connection
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[65536];
    for (;;) {
        if (::poll(fds, 2, -1) < 0) break;
        bool done = false;
        for (int i = 0; i < 2 && !done; ++i) {
            // A hang-up or error also leads to a read, which then returns 0 or fails and ends the
            // pump.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                done = true;
                break;
            }
            // send may take only part of the data, so this repeats until all n bytes reach the
            // other end; MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t w = ::send(fds[1 - i].fd, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
                if (w <= 0) {
                    done = true;
                    break;
                }
                sent += w;
            }
        }
        // Both ends are shut down on leaving, so each peer sees the connection end; the
        // descriptors themselves are closed by the destructor.
        if (done) break;
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
}
