/*
 * Sends requests through CallHttpRequest to local servers and judges them by the return value, the
 * response bytes and the error record. The step in that record tells how far a request came: 2 no
 * connection, 5 no reply, 6 a reply that is not HTTP, 7 a status other than 200, 8 a body that is
 * cut short or over the limit. TestHttpServer records what arrived, while RawServer plays broken
 * replies byte for byte. The service address and the CA file are global settings, so tests that
 * change them put them back to empty.
 */
#include "qpx/Config.h"
#include "qpx/MobileRequest.h"
#include "qpx/tests/TestServer.h"
#include "testsupport/TestEnv.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace qpxtest;

namespace {

class MobileRequestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    TestHttpServer server;
};

TEST_F(MobileRequestTest, PostSendsBodyUpToItsZeroByteAndHeaders)
{
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"result\":\"ok\"}", "application/json");
    });
    _tagHttpRequestError err;
    // The text already present shows that a reply is appended to the buffer and does not replace
    // it.
    QByteArray response("prefix:");
    // The length is given because the text holds a zero byte: 28 bytes before it, the zero itself
    // and 7 after it make 36. Only the first 28 may be sent.
    const QByteArray body("command=validate_user&id=abc\0ignored", 36);
    _tagHttpRequestOption opt;
    // Extra headers are separated by "\r\n"; the last one needs no line end.
    opt.headers = u"X-One: 1\r\nX-Two: 2"_s;
    ASSERT_TRUE(CallHttpRequest(&err, server.url(u"api/mobile.php?v=2"_s), &response, &body, &opt));
    EXPECT_EQ(response, QByteArray("prefix:{\"result\":\"ok\"}"));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/api/mobile.php?v=2");
    EXPECT_EQ(reqs[0].version, "HTTP/1.0");
    EXPECT_EQ(reqs[0].body, "command=validate_user&id=abc");
    EXPECT_EQ(reqs[0].header("X-One"), "1");
    EXPECT_EQ(reqs[0].header("X-Two"), "2");
    EXPECT_EQ(reqs[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(reqs[0].header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");

    QByteArray got;
    // A null body turns the request into a GET, and the options may be null too.
    ASSERT_TRUE(CallHttpRequest(&err, server.url(u"g"_s), &got, nullptr, nullptr));
    EXPECT_EQ(server.requests().at(1).method, "GET");
}

TEST_F(MobileRequestTest, OnlyStatus200Counts)
{
    // Other success codes such as 201 and 204 count as failures as well, and the body that came
    // with a refused status is not handed over.
    for (int status : {201, 204, 301, 404, 500}) {
        server.SetHandler([status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content("x", "text/plain");
        });
        _tagHttpRequestError err;
        QByteArray response;
        EXPECT_FALSE(CallHttpRequest(&err, server.url(u"s"_s), &response, nullptr, nullptr)) << status;
        EXPECT_EQ(err.step, 7) << status;
        EXPECT_EQ(err.httpStatus, status);
        EXPECT_TRUE(response.isEmpty());
    }
}

TEST_F(MobileRequestTest, UrlThatCannotBeSplitLeavesTheErrorAlone)
{
    // The first has no scheme and the others have no host.
    for (const char* url : {"no-scheme/path", "http://", "mailto:a@b", "https:///x"}) {
        _tagHttpRequestError err;
        // Values no real call would leave, to show that the record is not even reset. After such a
        // failure a caller learns nothing from it.
        err.lastError = 77;
        err.step = 99;
        err.httpStatus = 55;
        QByteArray response;
        EXPECT_FALSE(CallHttpRequest(&err, QString::fromLatin1(url), &response, nullptr, nullptr)) << url;
        EXPECT_EQ(err.lastError, 77u);
        EXPECT_EQ(err.step, 99);
        EXPECT_EQ(err.httpStatus, 55);
    }
    // No service address configured: a connection failure at once.
    qpx::SetMobileServiceAddress(QString());
    _tagHttpRequestError none;
    QByteArray response;
    const QByteArray body("command=validate_user&id=k");
    EXPECT_FALSE(CallHttpRequest(&none, qpx::MobileServiceUrl(u"validate_user"_s), &response, &body,
                                 nullptr));
    // Unlike a URL that cannot be split, an empty service address does fill in the error record.
    EXPECT_EQ(none.step, 2);
    EXPECT_EQ(server.count(), 0u);

    QString host, path, scheme;
    quint16 port = 0;
    ASSERT_TRUE(CrackRequestUrl(u"https://m.example.test/api?x=1"_s, &host, &path, &port, &scheme));
    EXPECT_EQ(host, u"m.example.test"_s);
    // The path keeps its query, and the port follows from the scheme when the URL names none.
    EXPECT_EQ(path, u"/api?x=1"_s);
    EXPECT_EQ(port, 443);
    EXPECT_EQ(scheme, u"https"_s);
    ASSERT_TRUE(CrackRequestUrl(u"http://m.example.test/"_s, &host, &path, &port, &scheme));
    EXPECT_EQ(port, 80);
}

TEST_F(MobileRequestTest, BodyLimit)
{
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(250, 'r'), "text/plain");
    });
    _tagHttpRequestError err;
    _tagHttpRequestOption opt;
    opt.maxBytes = 100;
    QByteArray response;
    // A reply larger than the cap is cut short: a failure, nothing returned.
    EXPECT_FALSE(CallHttpRequest(&err, server.url(u"l"_s), &response, nullptr, &opt));
    EXPECT_EQ(err.step, 8);
    // The status stays 200 although the call failed, so the status alone does not tell success.
    EXPECT_EQ(err.httpStatus, 200);
    EXPECT_TRUE(response.isEmpty());
    opt.maxBytes = 1000;
    EXPECT_TRUE(CallHttpRequest(&err, server.url(u"l"_s), &response, nullptr, &opt));
    // Exactly 250 bytes, which also shows that the refused reply before left nothing in the same
    // buffer.
    EXPECT_EQ(response.size(), 250);
}

TEST(MobileRequestFailures, StepByStep)
{
    struct Case {
        const char* name;
        QByteArray reply;
        // When true, the server stays silent after its bytes instead of closing, so only the
        // client's own timeout can end the call.
        bool hang;
        int step;
    } cases[] = {
        {"empty reply", "", false, 5},
        {"no reply", "", true, 5},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, 6},
        {"status 404", "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n", false, 7},
        {"body cut by the connection", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n{\"lastIn", false, 8},
        {"chunks cut by the connection", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n{\"lastIndex\":", false, 8},
        {"headers then silence", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nab", true, 8},
    };
    for (const Case& k : cases) {
        RawServer raw(k.reply, k.hang);
        ASSERT_TRUE(raw.Start());
        _tagHttpRequestError err;
        _tagHttpRequestOption opt;
        // Keeps the silent rows short; the elapsed check below would fail if the client ignored
        // this value.
        opt.timeoutSeconds = 1;
        QByteArray response;
        const QByteArray body("command=get_spendhistory");
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(CallHttpRequest(&err, raw.url(u"m"_s), &response, &body, &opt)) << k.name;
        EXPECT_EQ(err.step, k.step) << k.name;
        EXPECT_TRUE(response.isEmpty()) << k.name; // never a part of a reply
        EXPECT_LT(t.elapsed(), 8000) << k.name;
        if (k.step == 7) {
            EXPECT_EQ(err.httpStatus, 404);
        }
        // Releases a server thread that is still holding a silent connection. The destructor stops
        // it again, which does nothing once the thread is joined.
        raw.Stop();
    }
    _tagHttpRequestError err;
    QByteArray response;
    EXPECT_FALSE(CallHttpRequest(&err, u"http://127.0.0.1:%1/m"_s.arg(ClosedPort()), &response, nullptr,
                                 nullptr));
    EXPECT_EQ(err.step, 2);
    // A refused connection also carries a system error number, not just the step.
    EXPECT_NE(err.lastError, 0u);

    // A GET cut short fails as well.
    RawServer cut("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n{\"lastIn");
    ASSERT_TRUE(cut.Start());
    EXPECT_FALSE(CallHttpRequest(&err, cut.url(u"m"_s), &response, nullptr, nullptr));
    EXPECT_EQ(err.step, 8);
    EXPECT_TRUE(response.isEmpty());
}

TEST(MobileRequestHttps, SecureRequest)
{
    sorami::test::TempFolder dir;
    QString cert, key;
    ASSERT_TRUE(MakeCertificate(dir.path(), &cert, &key));
    TestHttpServer tls(cert, key);
    ASSERT_TRUE(tls.Start());
    _tagHttpRequestError err;
    QByteArray response;
    const QByteArray body("command=create_user&id=k&name=n&email=e");
    EXPECT_FALSE(CallHttpRequest(&err, tls.url(u"mobile"_s), &response, &body, nullptr));
    // The certificate is self-signed, so the handshake fails and the step is the same as for no
    // connection.
    EXPECT_EQ(err.step, 2); // not trusted
    qpx::SetCaFile(cert);
    EXPECT_TRUE(CallHttpRequest(&err, tls.url(u"mobile"_s), &response, &body, nullptr));
    // Reset before the checks, because a fatal one would leave the function with the certificate
    // still trusted for later tests.
    qpx::SetCaFile(QString());
    EXPECT_EQ(response, QByteArray("OK"));
    // One request for two calls: the refused attempt sent no request to the server.
    ASSERT_EQ(tls.count(), 1u);
    EXPECT_EQ(tls.requests()[0].body, body.toStdString());
}

} // namespace
