#pragma once
// A product web server on 127.0.0.1 for the update tests (cpp-httplib):
// it serves sm2/version.ini and the setup, and can hold the setup half way
// until the test lets it go on. The digests below were made once with
// Python's hashlib, independently of the program:
//   salt = hashlib.sha256("{6F1C2A9E-4B7D-4E35-9A08-3C5D7B21E6F4}\0".encode("utf-16-le")).digest()
//   hashlib.sha256(salt + bytes((i * 7 + 3) % 251 for i in range(262144))).hexdigest().upper()
//   hashlib.sha256(salt + "2.3.0.91\0".encode("utf-16-le")).hexdigest().upper()

#include "qpx/Config.h"
#include "qpx/tests/TestServer.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

inline constexpr const char* kSetupDigest = "10ABAB8A9523D4E4284584F68FA6EFF30BEDB6AFC75964A5154995D72B1E7201";
inline constexpr const char* kVersionDigest = "3796A73A4A27F9B3771FDFD9B4D06A87547E6162B7C2B42B02CEE0815A619C4F";
inline constexpr const char* kSetupPath = "/dl/sorami_setup.exe";

// The setup whose digest is kSetupDigest.
inline QByteArray SetupBytes()
{
    QByteArray b(262144, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 7 + 3) % 251);
    return b;
}

class UpdateSite {
public:
    bool Start()
    {
        m_setup = SetupBytes();
        m_server.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(m_lock);
            if (req.path == kSetupPath && m_serveSetup) {
                const std::string body = m_setup.toStdString();
                res.set_content_provider(body.size(), "application/octet-stream",
                                         [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                             return Provide(body, offset, sink);
                                         });
                return;
            }
            auto it = m_files.find(req.path);
            if (it == m_files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second.toStdString(), "application/octet-stream");
        });
        return m_server.Start();
    }

    QString url(const QString& path) const { return m_server.url(path); }
    QString base() const { return m_server.base(); }

    // version.ini naming version 2.3.0.91 with its digest, the release text
    // and, unless empty, the setup address and its digest.
    void PutVersionFile(const QString& text, const QString& setupUrl, const QString& setupHash = QString(kSetupDigest),
                        const QString& infoUrl = QString())
    {
        QString ini = u"[version]\r\nversion=2.3.0.91\r\nversionHash=%1\r\ndate=2026-12-01\r\ntext=%2\r\n"_s
                          .arg(QString::fromLatin1(kVersionDigest), text);
        if (!infoUrl.isEmpty())
            ini += u"url=%1\r\n"_s.arg(infoUrl);
        if (!setupUrl.isEmpty())
            ini += u"setup=%1\r\nsetupHash=%2\r\n"_s.arg(setupUrl, setupHash);
        std::lock_guard<std::mutex> l(m_lock);
        m_files["/sm2/version.ini"] = ini.toUtf8();
    }
    QString SetupUrl() const { return url(QString::fromLatin1(kSetupPath).mid(1)); }

    // The setup served (false: 404), and its bytes (a test may change one).
    void SetSetup(bool serve, const QByteArray& bytes = SetupBytes())
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_serveSetup = serve;
        m_setup = bytes;
    }
    // Closed: the setup stops after its first half until Open (at most 20 s).
    void CloseGate()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_gateOpen = false;
    }
    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_gateOpen = true;
        }
        m_gate.notify_all();
    }

private:
    bool Provide(const std::string& body, size_t offset, httplib::DataSink& sink)
    {
        const size_t half = body.size() / 2;
        if (offset < half) {
            sink.write(body.data() + offset, half - offset);
            return true;
        }
        {
            std::unique_lock<std::mutex> l(m_lock);
            m_gate.wait_for(l, std::chrono::seconds(20), [this] { return m_gateOpen; });
        }
        sink.write(body.data() + offset, body.size() - offset);
        return true;
    }

    qpxtest::TestHttpServer m_server;
    std::mutex m_lock;
    std::condition_variable m_gate;
    bool m_gateOpen = true;
    bool m_serveSetup = true;
    QByteArray m_setup;
    std::map<std::string, QByteArray> m_files;
};

// The download folders and loose downloads in the temporary folder (a
// setup handed to the desktop stays there for the desktop to open).
inline QStringList DownloadsInTemp()
{
    const QDir temp(QDir::tempPath());
    return temp.entryList({u"sorami-download-*"_s, u"sorami_setup*"_s},
                          QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace sorami::test
