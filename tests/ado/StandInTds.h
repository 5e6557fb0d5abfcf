#pragma once

// A stand-in for a SQL Server on 127.0.0.1, for a bounded time: it records what the client
// sends (the encryption its PRELOGIN asks for, the logins, the SQL batches and the remote
// procedure calls) and answers as its mode says. Packets: type, status (1: the message's
// last), length (big-endian, header included), then 4 bytes; a message may span packets.

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

class StandInTds {
public:
    enum class Mode {
        WaitForLogin, // offers no encryption, then waits for the login without answering it
        DropPrelogin, // closes the connection at the PRELOGIN, and takes any further one
        OfferTls,     // offers encryption, then closes the connection at the handshake, or
                      // with a certificate, goes through the handshake with it
        Serve,        // offers no encryption, accepts the login, answers every request done;
                      // it has one table, PLANOR, with one row
        DropAt,       // serves as Serve until a request holds the trigger text, then closes
        SilentAt,     // serves as Serve until a request holds the trigger text, then never
                      // answers, holding the connection until the client leaves it
        BreakAt,      // serves as Serve until a request holds the trigger text, then gives
                      // the first row of a catalogue list and closes
        CancelAt,     // serves as Serve, but a request that holds the trigger text is
                      // answered only when the client cancels it (its time-out)
        RefuseAt,     // serves as Serve, but a request that holds the trigger text is refused
                      // as a USE of a database that is not there (error 911), the link kept
    };
    struct Record {
        int connections = 0;
        int preloginEncryption = -1;  // the ENCRYPTION option of the client's first PRELOGIN
        bool loginSeen = false;       // a LOGIN7 came
        bool tds5LoginSeen = false;   // a TDS 5.0 login came
        QStringList batches;          // the SQL batches' texts
        QStringList calls;            // the remote procedures called: a name, or "#" and a number
        bool certificateSent = false; // the TLS handshake reached the server's certificate
    };

    StandInTds(Mode mode, int waitMs, const QSslConfiguration &tls = {},
               const QString &trigger = {})
        : m_mode(mode), m_wait(waitMs), m_tls(tls), m_trigger(trigger)
    {
        m_thread = std::thread([this] { run(); });
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_listening; });
    }
    explicit StandInTds(int waitMs) : StandInTds(Mode::WaitForLogin, waitMs) {}
    ~StandInTds()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    StandInTds(const StandInTds &) = delete;
    StandInTds &operator=(const StandInTds &) = delete;

    quint16 port() const { return m_port; }
    Record finish()
    {
        m_thread.join();
        return m_record;
    }

private:
    void run()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        {
            std::lock_guard lock(m_mutex);
            m_port = server.serverPort();
            m_listening = true;
        }
        m_ready.notify_all();
        QElapsedTimer t;
        t.start();
        // A client that gives up on a connection may come back with another one.
        while (t.elapsed() < m_wait
               && server.waitForNewConnection(int(std::max<qint64>(1, m_wait - t.elapsed())))) {
            QTcpSocket *s = server.nextPendingConnection();
            ++m_record.connections;
            serve(*s);
            s->close();
            delete s;
            if (m_mode != Mode::DropPrelogin)
                break;
        }
    }

    void serve(QTcpSocket &s)
    {
        QByteArray in;
        QByteArray message;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 6000 && s.state() == QAbstractSocket::ConnectedState
               && s.waitForReadyRead(1500)) {
            in += s.readAll();
            while (in.size() >= 8) {
                const int length = (quint8(in[2]) << 8) | quint8(in[3]);
                if (length < 8 || in.size() < length)
                    break;
                const int type = quint8(in[0]);
                const bool last = quint8(in[1]) & 1;
                message += in.mid(8, length - 8);
                in.remove(0, length);
                if (!last)
                    continue;
                const bool goOn = answer(s, type, message);
                message.clear();
                if (!goOn)
                    return;
            }
        }
    }

    // Answers one message; false ends the connection.
    bool answer(QTcpSocket &s, int type, const QByteArray &m)
    {
        switch (type) {
        case 0x12: // PRELOGIN, or the TLS handshake inside PRELOGIN packets
            if (m_record.preloginEncryption >= 0 && m_mode == Mode::OfferTls) {
                if (!m_tls.localCertificate().isNull())
                    relayTls(s, m);
                return false;
            }
            if (m_record.preloginEncryption < 0)
                m_record.preloginEncryption = encryptionOption(m);
            if (m_mode == Mode::DropPrelogin)
                return false;
            send(s, 0x04, preloginAnswer(m_mode == Mode::OfferTls ? 1 : 2));
            return true;
        case 0x10: // LOGIN7
            m_record.loginSeen = true;
            if (serves())
                send(s, 0x04, loginAck() + done());
            return serves();
        case 0x02: // a TDS 5.0 login
            m_record.tds5LoginSeen = true;
            return false;
        case 0x01: // SQL batch: its headers, then the text
            m_record.batches << utf16(m.mid(int(le32(m, 0))));
            break;
        case 0x03: { // remote procedure call: its headers, then the procedure
            const int at = int(le32(m, 0));
            const int n = quint8(m[at]) | (quint8(m[at + 1]) << 8);
            m_record.calls << (n == 0xFFFF ? QStringLiteral("#%1").arg(quint8(m[at + 2])
                                                                       | (quint8(m[at + 3]) << 8))
                                           : utf16(m.mid(at + 2, n * 2)));
            break;
        }
        default:
            break;
        }
        if (triggered(type, m) && m_mode == Mode::CancelAt)
            return answerCancel(s);
        if (triggered(type, m) && m_mode == Mode::RefuseAt) {
            send(s, 0x04, missingDatabase(m_trigger) + doneWithError());
            return true;
        }
        if (triggered(type, m) && m_mode == Mode::BreakAt) {
            send(s, 0x04,
                 resultSet({"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "COLUMN_NAME"},
                           {"EMPRESA", "dbo", "PLANOR", "CODIGO"}));
            return false;
        }
        if (triggered(type, m)) {
            QElapsedTimer held;
            held.start();
            while (m_mode == Mode::SilentAt && s.state() == QAbstractSocket::ConnectedState
                   && held.elapsed() < m_wait)
                if (s.waitForReadyRead(100))
                    s.readAll();
            return false;
        }
        send(s, 0x04, rowsFor(type, m) + done());
        return true;
    }

    // The catalogue's list of tables names PLANOR (its list of views is empty); a SELECT from
    // it gives its one row.
    static QByteArray rowsFor(int type, const QByteArray &m)
    {
        const QString text = utf16(m) + utf16(m.mid(1));
        if (text.contains("sp_tables"))
            return resultSet(
                {"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
                text.contains("VIEW")
                    ? QStringList()
                    : QStringList{"EMPRESA", "dbo", "PLANOR", "TABLE", QString()});
        if (type == 0x01 && text.contains("SELECT") && text.contains("FROM PLANOR"))
            return resultSet({"CODIGO", "DESCRIPCION"}, {"9106", "Caja"});
        return {};
    }

    // COLMETADATA and a ROW (none for an empty row), every column an nvarchar(128) that
    // takes NULL (a null value).
    static QByteArray resultSet(const QStringList &names, const QStringList &row)
    {
        QByteArray out(1, char(0x81));
        out += le16(int(names.size()));
        for (const QString &n : names) {
            out += QByteArray::fromHex("00000000"     // user type
                                       "0100"         // flags: nullable
                                       "e70001"       // nvarchar, 256 bytes at most
                                       "0904d00034"); // collation
            out += char(n.size());
            out += ucs2(n);
        }
        if (!row.isEmpty())
            out += char(0xD1);
        for (const QString &v : row)
            out += v.isNull() ? QByteArray::fromHex("ffff") : le16(int(v.size() * 2)) + ucs2(v);
        return out;
    }

    static QByteArray le16(int n)
    {
        QByteArray b(2, 0);
        b[0] = char(n & 0xFF);
        b[1] = char(n >> 8);
        return b;
    }

    // Waits for the client's ATTENTION and acknowledges it (DONE with DONE_ATTN).
    bool answerCancel(QTcpSocket &s) const
    {
        QElapsedTimer held;
        held.start();
        while (s.state() == QAbstractSocket::ConnectedState && held.elapsed() < m_wait)
            if (s.waitForReadyRead(100) && s.readAll().startsWith(char(0x06))) {
                send(s, 0x04, QByteArray::fromHex("fd200000000000000000000000"));
                return true;
            }
        return false;
    }

    bool serves() const
    {
        return m_mode == Mode::Serve || m_mode == Mode::DropAt || m_mode == Mode::SilentAt
            || m_mode == Mode::BreakAt || m_mode == Mode::CancelAt || m_mode == Mode::RefuseAt;
    }

    // A batch or a call whose text (UTF-16, at either alignment) holds the trigger.
    bool triggered(int type, const QByteArray &m) const
    {
        if ((type != 0x01 && type != 0x03) || m_trigger.isEmpty()
            || (m_mode != Mode::DropAt && m_mode != Mode::SilentAt && m_mode != Mode::BreakAt
                && m_mode != Mode::CancelAt && m_mode != Mode::RefuseAt))
            return false;
        return utf16(m).contains(m_trigger) || utf16(m.mid(1)).contains(m_trigger);
    }

    // Hands a server socket out as soon as a connection comes, its handshake started.
    class TlsEnd : public QTcpServer {
    public:
        explicit TlsEnd(const QSslConfiguration &c) : m_c(c) {}

    private:
        void incomingConnection(qintptr descriptor) override
        {
            auto *socket = new QSslSocket(this);
            socket->setSocketDescriptor(descriptor);
            socket->setSslConfiguration(m_c);
            socket->startServerEncryption();
            addPendingConnection(socket);
        }
        QSslConfiguration m_c;
    };

    // The TLS handshake of TDS 7 travels inside PRELOGIN packets: their contents go to a TLS
    // server of Qt's on the loopback, its answers back in packets, until the client gives up
    // (or the time is over). `first` is the client's first handshake message.
    void relayTls(QTcpSocket &client, const QByteArray &first)
    {
        TlsEnd end(m_tls);
        end.listen(QHostAddress::LocalHost, 0);
        QTcpSocket plain;
        plain.connectToHost(QHostAddress::LocalHost, end.serverPort());
        if (!plain.waitForConnected(2000) || !end.waitForNewConnection(2000))
            return;
        auto *tls = static_cast<QSslSocket *>(end.nextPendingConnection());
        plain.write(first);
        QByteArray in;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 6000 && client.state() == QAbstractSocket::ConnectedState
               && tls->state() == QAbstractSocket::ConnectedState) {
            tls->waitForEncrypted(20); // reads the client's messages, writes its own
            plain.flush();
            if (plain.waitForReadyRead(20)) {
                send(client, 0x12, plain.readAll());
                m_record.certificateSent = true;
            }
            if (!client.waitForReadyRead(20))
                continue;
            in += client.readAll();
            while (in.size() >= 8) {
                const int length = (quint8(in[2]) << 8) | quint8(in[3]);
                if (length < 8 || in.size() < length)
                    break;
                plain.write(in.mid(8, length - 8));
                in.remove(0, length);
            }
        }
    }

    static quint32 le32(const QByteArray &m, int at)
    {
        if (m.size() < at + 4)
            return quint32(m.size());
        return quint8(m[at]) | (quint8(m[at + 1]) << 8) | (quint8(m[at + 2]) << 16)
            | (quint32(quint8(m[at + 3])) << 24);
    }

    static QString utf16(const QByteArray &b)
    {
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData()), b.size() / 2);
    }

    static QByteArray ucs2(const QString &s)
    {
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    }

    static void send(QTcpSocket &s, int type, const QByteArray &payload)
    {
        QByteArray packet = QByteArray::fromHex("0001000000000100");
        packet[0] = char(type);
        const int length = 8 + int(payload.size());
        packet[2] = char(length >> 8);
        packet[3] = char(length & 0xFF);
        s.write(packet + payload);
        s.flush();
    }

    // The ENCRYPTION option (token 1) of a PRELOGIN payload.
    static int encryptionOption(const QByteArray &p)
    {
        for (int i = 0; i + 5 <= p.size() && quint8(p[i]) != 0xFF; i += 5) {
            const int offset = (quint8(p[i + 1]) << 8) | quint8(p[i + 2]);
            if (quint8(p[i]) == 1 && offset < p.size())
                return quint8(p[offset]);
        }
        return -1;
    }

    // VERSION and ENCRYPTION (1: on, 2: not supported).
    static QByteArray preloginAnswer(int encryption)
    {
        QByteArray payload = QByteArray::fromHex("00000b0006"
                                                 "0100110001"
                                                 "ff"
                                                 "0f0007d00000"
                                                 "00");
        payload[payload.size() - 1] = char(encryption);
        return payload;
    }

    // LOGINACK: SQL Server's interface, TDS 7.4, the product's name and version.
    static QByteArray loginAck()
    {
        const QString name = QStringLiteral("Microsoft SQL Server");
        QByteArray body = QByteArray::fromHex("0174000004");
        body += char(name.size());
        body += ucs2(name);
        body += QByteArray::fromHex("10000000");
        QByteArray token(1, char(0xAD));
        token += char(body.size() & 0xFF);
        token += char(body.size() >> 8);
        return token + body;
    }

    // DONE: final, no rows.
    static QByteArray done() { return QByteArray::fromHex("fd000000000000000000000000"); }
    // DONE: final, the statement failed.
    static QByteArray doneWithError() { return QByteArray::fromHex("fd020000000000000000000000"); }

    // ERROR 911, severity 16: the database named does not exist.
    static QByteArray missingDatabase(const QString &name)
    {
        const QString text = QStringLiteral("Database '%1' does not exist. Make sure that the "
                                            "name is entered correctly.")
                                 .arg(name);
        QByteArray body = QByteArray::fromHex("8f030000" // number 911
                                              "01"       // state
                                              "10");     // class 16
        body += le16(int(text.size()));
        body += ucs2(text);
        body += char(0);                         // server name
        body += char(0);                         // procedure name
        body += QByteArray::fromHex("01000000"); // line
        QByteArray token(1, char(0xAA));
        token += le16(int(body.size()));
        return token + body;
    }

    Mode m_mode;
    int m_wait;
    QSslConfiguration m_tls;
    QString m_trigger;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_listening = false;
    quint16 m_port = 0;
    Record m_record;
};

} // namespace testsupport
