#pragma once
// Servers on 127.0.0.1 for the web tests: a real HTTP(S) server (cpp-httplib)
// that records every request, and a raw TCP server that answers with
// scripted bytes (empty, malformed, truncated or no reply at all).

#include <httplib.h>

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace qpxtest {

struct Recorded {
    std::string method;
    std::string target; // path with query
    std::string path;
    std::string version;
    httplib::Headers headers;
    std::string body;
    httplib::MultipartFormDataMap files;
    std::string header(const std::string& key) const
    {
        auto it = headers.find(key);
        return it == headers.end() ? std::string() : it->second;
    }
};

class TestHttpServer {
public:
    TestHttpServer() : m_server(std::make_unique<httplib::Server>()) {}
    // An https server with the given certificate and key files.
    TestHttpServer(const QString& cert, const QString& key)
        : m_server(std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(),
                                                        key.toLocal8Bit().constData())),
          m_https(true)
    {
    }
    ~TestHttpServer() { Stop(); }

    httplib::Server& server() { return *m_server; }

    // Records every request, then passes it to handler (or answers 200 "OK").
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    void SetHandler(Handler h)
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_handler = std::move(h);
    }

    bool Start()
    {
        auto any = [this](const httplib::Request& req, httplib::Response& res) {
            Recorded r;
            r.method = req.method;
            r.target = req.target;
            r.path = req.path;
            r.version = req.version;
            r.headers = req.headers;
            r.body = req.body;
            r.files = req.files;
            Handler h;
            {
                std::lock_guard<std::mutex> l(m_lock);
                m_requests.push_back(r);
                h = m_handler;
            }
            m_cv.notify_all();
            if (h)
                h(req, res);
            else
                res.set_content("OK", "text/plain");
        };
        m_server->Get(".*", any);
        m_server->Post(".*", any);
        m_server->set_read_timeout(5, 0);
        m_server->set_write_timeout(5, 0);
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        for (int i = 0; i < 200 && !m_server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_server->is_running();
    }

    void Stop()
    {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }

    int port() const { return m_port; }
    QString base() const
    {
        return u"%1://127.0.0.1:%2/"_s.arg(m_https ? "https" : "http").arg(m_port);
    }
    QString url(const QString& path) const { return base() + path; }

    std::vector<Recorded> requests()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_requests;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_requests.size();
    }
    // Waits (bounded) until n requests have arrived.
    bool WaitFor(size_t n, int ms = 10000)
    {
        std::unique_lock<std::mutex> l(m_lock);
        return m_cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_requests.size() >= n; });
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_https = false;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<Recorded> m_requests;
    Handler m_handler;
};

// A listening socket on 127.0.0.1 (a free port) whose connections one
// thread of its own serves, one after the other.
class LoopbackListener {
public:
    LoopbackListener() = default;
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return m_port; }
    QString base() const { return u"http://127.0.0.1:%1/"_s.arg(m_port); }
    QString url(const QString& path) const { return base() + path; }

protected:
    ~LoopbackListener() = default;

    // Binds, listens and starts the thread that runs serve(connection) for
    // every connection accepted (the connection is closed afterwards).
    bool Listen(std::function<void(int)> serve)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_fd, 8) != 0)
            return false;
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, serve = std::move(serve)] {
            while (!m_stop) {
                const int c = accept(m_fd, nullptr, nullptr);
                if (c < 0)
                    return;
                timeval tv{5, 0};
                setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                serve(c);
                close(c);
            }
        });
        return true;
    }
    void StopListening()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }
    bool Stopping() const { return m_stop; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Answers every connection with the same scripted bytes. It reads the
// request (headers and any Content-Length body) first, keeps it, writes the
// reply, then closes, or with hang keeps the connection open without a word
// until the server stops.
class RawServer : public LoopbackListener {
public:
    explicit RawServer(QByteArray reply, bool hang = false) : m_reply(std::move(reply)), m_hang(hang) {}
    ~RawServer() { Stop(); }

    bool Start() { return Listen([this](int c) { Serve(c); }); }
    void Stop() { StopListening(); }

    QByteArray lastRequest()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_last;
    }
    int connections() const { return m_connections; }

private:
    void Serve(int c)
    {
        ++m_connections;
        QByteArray req;
        char buf[8192];
        qsizetype need = -1;
        while (true) {
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            req.append(buf, n);
            const qsizetype end = req.indexOf("\r\n\r\n");
            if (end >= 0 && need < 0) {
                need = end + 4;
                const QByteArray head = req.left(end).toLower();
                const qsizetype cl = head.indexOf("content-length:");
                if (cl >= 0) {
                    const qsizetype eol = head.indexOf("\r\n", cl);
                    need += head.mid(cl + 15, eol < 0 ? -1 : eol - cl - 15).trimmed().toLongLong();
                }
            }
            if (need >= 0 && req.size() >= need)
                break;
        }
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_last = req;
        }
        if (!m_reply.isEmpty())
            send(c, m_reply.constData(), size_t(m_reply.size()), MSG_NOSIGNAL);
        if (m_hang) {
            while (!Stopping())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    QByteArray m_reply;
    bool m_hang;
    std::atomic<int> m_connections{0};
    std::mutex m_lock;
    QByteArray m_last;
};

// A hostile server: it reads each request, sends the head at once, then the
// body one byte every intervalMs (drip) or, with flood, the body again and
// again as fast as the client takes it, without end (an endless download).
// A drip ends with the body (then the connection closes), or when the
// client goes away or the server stops. Connections are served one by one.
class DripServer : public LoopbackListener {
public:
    DripServer(QByteArray head, QByteArray body, int intervalMs, bool flood = false)
        : m_head(std::move(head)), m_body(std::move(body)), m_interval(intervalMs), m_flood(flood)
    {
    }
    ~DripServer() { Stop(); }

    bool Start() { return Listen([this](int c) { Serve(c); }); }
    void Stop() { StopListening(); }

    // Requests that arrived, bytes of body sent, and whether the client has
    // gone away from the connection being served (or the last one).
    int requests() const { return m_requests; }
    qint64 sent() const { return m_sent; }
    bool clientGone() const { return m_clientGone; }

    // "HTTP/1.0 200 OK" with the given extra header lines.
    static QByteArray Head(const QByteArray& headers = QByteArray())
    {
        return "HTTP/1.0 200 OK\r\n" + headers + "\r\n";
    }

private:
    bool Send(int c, const char* data, size_t n)
    {
        if (send(c, data, n, MSG_NOSIGNAL) != ssize_t(n)) {
            m_clientGone = true;
            return false;
        }
        return true;
    }
    void Serve(int c)
    {
        m_clientGone = false;
        QByteArray req;
        char buf[4096];
        while (!req.contains("\r\n\r\n")) {
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            req.append(buf, n);
        }
        ++m_requests;
        if (!Send(c, m_head.constData(), size_t(m_head.size())))
            return;
        if (m_flood) {
            while (!Stopping() && Send(c, m_body.constData(), size_t(m_body.size())))
                m_sent += m_body.size();
            return;
        }
        for (qsizetype i = 0; i < m_body.size() && !Stopping(); ++i) {
            if (!Send(c, m_body.constData() + i, 1))
                return;
            ++m_sent;
            // Wait in small steps, so that a stop or a client that went away
            // is seen soon.
            for (int waited = 0; waited < m_interval && !Stopping(); waited += 20) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                char probe;
                if (recv(c, &probe, 1, MSG_DONTWAIT | MSG_PEEK) == 0) {
                    m_clientGone = true;
                    return;
                }
            }
        }
    }

    QByteArray m_head;
    QByteArray m_body;
    int m_interval;
    bool m_flood;
    std::atomic<int> m_requests{0};
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_clientGone{false};
};

// A port on 127.0.0.1 with nothing listening.
inline int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// A self-signed certificate for 127.0.0.1 made by the openssl tool.
inline bool MakeCertificate(const QString& folder, QString* cert, QString* key)
{
    *cert = QDir(folder).filePath(u"cert.pem"_s);
    *key = QDir(folder).filePath(u"key.pem"_s);
    QProcess p;
    p.start(u"openssl"_s,
            {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s,
             u"-nodes"_s, u"-keyout"_s, *key, u"-out"_s, *cert,
             u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=127.0.0.1"_s,
             u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

inline std::string S(const QString& s) { return s.toStdString(); }

} // namespace qpxtest
