#pragma once

// A loopback TCP proxy a server test puts between the program and the server, on a thread of
// its own (the program waits for the server on the test's thread): every connection made to
// it is carried to the server, and the test, as it goes, cuts the links it carries, closes the
// next connections as they come, delays the server's next reply, or drops that reply and cuts.
// It sees no statement (the link is encrypted): the test arms it at the moment it means.

#include <QByteArray>
#include <QEventLoop>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace testsupport {

class ProxyTcp {
public:
    ProxyTcp(const QString &host, quint16 port) : m_host(host), m_port(port)
    {
        // A thread of Qt's own: its sockets need the event dispatcher such a thread has.
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_listening; });
    }
    ~ProxyTcp()
    {
        m_stop = true;
        m_thread->wait();
    }
    ProxyTcp(const ProxyTcp &) = delete;
    ProxyTcp &operator=(const ProxyTcp &) = delete;

    quint16 port() const { return m_localPort; }

    // Cuts every link it carries now, as a network that fails; later connections are carried.
    void cut()
    {
        const int target = ++m_cutRequests;
        // Done when the proxy's thread has cut them.
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_cutsDone >= target; });
    }
    // The next `n` connections are closed as soon as they come: a server out of reach.
    void refuse(int n) { m_refusals = n; }
    // The server's next reply, and whatever follows it meanwhile, reaches the program `ms`
    // milliseconds late.
    void delayNextReply(int ms) { m_delayMs = ms; }
    // The server's next reply is dropped and every link cut at once: what the server did for
    // the request is done, and the program never hears of it.
    void dropNextReplyAndCut() { m_dropNext = true; }
    // The connections taken so far.
    int connections() const { return m_connections; }

private:
    struct Pair {
        QTcpSocket *client = nullptr;
        QTcpSocket *server = nullptr;
        QByteArray toServer;   // sent by the program before the server's link was up
        QByteArray delayed;    // the server's bytes held back
        bool delaying = false; // a delay runs: what comes joins `delayed`
        bool closed = false;
    };

    void run()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        {
            std::lock_guard lock(m_mutex);
            m_localPort = server.serverPort();
            m_listening = true;
        }
        m_ready.notify_all();
        QEventLoop loop;
        QObject::connect(&server, &QTcpServer::newConnection, &loop,
                         [&] { accept(server, loop); });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (m_stop) {
                cutAll();
                loop.quit();
                return;
            }
            const int cuts = m_cutRequests;
            if (cuts > m_cutsDone) {
                cutAll();
                {
                    std::lock_guard lock(m_mutex);
                    m_cutsDone = cuts;
                }
                m_ready.notify_all();
            }
        });
        poll.start(2);
        loop.exec();
    }

    void accept(QTcpServer &server, QObject &context)
    {
        while (QTcpSocket *client = server.nextPendingConnection()) {
            ++m_connections;
            if (m_refusals > 0) {
                --m_refusals;
                client->abort();
                client->deleteLater();
                continue;
            }
            auto p = std::make_shared<Pair>();
            p->client = client;
            p->server = new QTcpSocket(&context);
            m_pairs.push_back(p);
            QObject::connect(p->server, &QTcpSocket::connected, &context, [p] {
                p->server->write(p->toServer);
                p->toServer.clear();
            });
            QObject::connect(client, &QTcpSocket::readyRead, &context, [p] {
                const QByteArray data = p->client->readAll();
                if (p->server->state() == QAbstractSocket::ConnectedState)
                    p->server->write(data);
                else
                    p->toServer += data;
            });
            QObject::connect(p->server, &QTcpSocket::readyRead, &context,
                             [this, p, &context] { fromServer(p, context); });
            QObject::connect(client, &QTcpSocket::disconnected, &context, [this, p] { close(p); });
            QObject::connect(p->server, &QTcpSocket::disconnected, &context,
                             [this, p] { close(p); });
            QObject::connect(p->server, &QTcpSocket::errorOccurred, &context,
                             [this, p](QAbstractSocket::SocketError) { close(p); });
            p->server->connectToHost(m_host, m_port);
        }
    }

    void fromServer(const std::shared_ptr<Pair> &p, QObject &context)
    {
        const QByteArray data = p->server->readAll();
        if (p->closed)
            return;
        if (m_dropNext.exchange(false)) {
            cutAll();
            return;
        }
        if (p->delaying) {
            p->delayed += data;
            return;
        }
        if (const int ms = m_delayMs.exchange(0); ms > 0) {
            p->delaying = true;
            p->delayed = data;
            QTimer::singleShot(ms, &context, [p] {
                p->delaying = false;
                if (!p->closed)
                    p->client->write(p->delayed);
                p->delayed.clear();
            });
            return;
        }
        p->client->write(data);
    }

    // The end of a link on either side reaches the other, what was sent before it included.
    void close(const std::shared_ptr<Pair> &p)
    {
        if (p->closed)
            return;
        p->closed = true;
        if (p->client->bytesAvailable() > 0
            && p->server->state() == QAbstractSocket::ConnectedState)
            p->server->write(p->client->readAll());
        if (p->server->bytesAvailable() > 0)
            p->client->write(p->server->readAll());
        p->client->disconnectFromHost();
        p->server->disconnectFromHost();
        forget(p);
    }

    void cutAll()
    {
        const std::vector<std::shared_ptr<Pair>> pairs = m_pairs;
        for (const std::shared_ptr<Pair> &p : pairs) {
            p->closed = true;
            p->client->abort();
            p->server->abort();
            forget(p);
        }
    }

    void forget(const std::shared_ptr<Pair> &p)
    {
        p->client->disconnect();
        p->server->disconnect();
        p->client->deleteLater();
        p->server->deleteLater();
        std::erase(m_pairs, p);
    }

    QString m_host;
    quint16 m_port;
    std::unique_ptr<QThread> m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_listening = false;
    quint16 m_localPort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cutRequests{0};
    int m_cutsDone = 0;
    std::atomic<int> m_refusals{0};
    std::atomic<int> m_delayMs{0};
    std::atomic<bool> m_dropNext{false};
    std::atomic<int> m_connections{0};
    std::vector<std::shared_ptr<Pair>> m_pairs; // the proxy's thread's only
};

} // namespace testsupport
