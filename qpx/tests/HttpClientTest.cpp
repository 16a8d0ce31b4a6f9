#include "qpx/Config.h"
#include "qpx/HttpClient.h"
#include "qpx/MobileRequest.h"
#include "qpx/tests/TestServer.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace qpxtest;

namespace {

// gtest builds a new fixture for each TEST_F, so the request log starts empty and tests can assert
// exact request counts.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Five seconds bounds each client that doesn't set its own timeoutSeconds. If the server
        // fails to start, the fatal assertion below makes gtest skip the test body but still run
        // TearDown.
        qpx::SetDefaultTimeoutSeconds(5);
        ASSERT_TRUE(server.Start());
    }
    // The default timeout belongs to the process, not to the fixture, so it must be put back for
    // the tests that follow.
    void TearDown() override { qpx::SetDefaultTimeoutSeconds(qpx::kDefaultTimeoutSeconds); }
    TestHttpServer server;
};

// The map's order decides the body's order: upper-case B (0x42) sorts before a (0x61) and b,
// whatever the order of insertion. Keys and values are joined with = and &, so those characters
// inside a value must be escaped or the receiver would split the field.
TEST_F(HttpClientTest, FormPostSendsFieldsInKeyOrderEncoded)
{
    // The query string stays in the path member and is sent unchanged in the request line, even
    // for a POST.
    qpx::HttpClient c(server.url(u"qpx/logging.php?proj=SM2"_s));
    EXPECT_EQ(c.host, u"127.0.0.1"_s);
    EXPECT_EQ(c.path, u"/qpx/logging.php?proj=SM2"_s);
    EXPECT_EQ(c.port, server.port());
    qpx::FieldMap fields;
    fields[u"b"_s] = u"a b&c"_s;
    // One Korean syllable is three bytes in UTF-8, EA B0 80, and each byte becomes its own escape:
    // %EA%B0%80.
    fields[u"a"_s] = u"가"_s;
    fields[u"B"_s] = u"x=y/z"_s;
    const qpx::FieldMap headers{{u"CLICKSTAT"_s, u"ItsClickStatistics"_s}};
    ASSERT_TRUE(c.Request(&fields, &headers)) << c.error.name.toStdString();
    EXPECT_EQ(c.status, 200u);
    EXPECT_EQ(c.body, QByteArray("OK"));
    // The reply's status line says HTTP/1.1 although the request goes out as HTTP/1.0, so
    // rawHeaders holds the server's own version and not the client's.
    EXPECT_TRUE(c.rawHeaders.startsWith(u"HTTP/1.1 200"_s)) << c.rawHeaders.toStdString();
    EXPECT_TRUE(c.rawHeaders.contains(u"\r\nContent-Type: text/plain\r\n"_s));

    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const Recorded& r = reqs[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/qpx/logging.php?proj=SM2");
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(r.body, "B=x%3Dy%2Fz&a=%EA%B0%80&b=a+b%26c");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.header("CLICKSTAT"), "ItsClickStatistics");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
}

// The pointer chooses the method, not the number of fields: a non-null but empty map is a POST
// with a form content type and an empty body, while null is a GET without a content type.
TEST_F(HttpClientTest, EmptyParamsStillPostAndNoParamsGet)
{
    qpx::HttpClient c(server.url(u"a"_s));
    const qpx::FieldMap empty;
    ASSERT_TRUE(c.Request(&empty, nullptr));
    ASSERT_TRUE(c.Request(nullptr, nullptr));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].body, "");
    EXPECT_EQ(reqs[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(reqs[1].method, "GET");
    EXPECT_EQ(reqs[1].body, "");
    EXPECT_FALSE(reqs[1].headers.count("Content-Type"));
}

TEST_F(HttpClientTest, StatusOutside2xxFailsWithCode8)
{
    // The cases sit on both edges of the accepted range: 299 passes and 300 fails.
    struct Case {
        int status;
        bool ok;
    } cases[] = {{200, true}, {204, true}, {299, true}, {300, false}, {404, false}, {500, false}};
    for (const Case& k : cases) {
        // The handler holds k by reference. That works because Request returns only after the
        // reply has come, within the same turn of the loop.
        server.SetHandler([&](const httplib::Request&, httplib::Response& res) {
            res.status = k.status;
            res.set_content("body", "text/plain");
        });
        qpx::HttpClient c(server.url(u"s"_s));
        EXPECT_EQ(c.Request(nullptr, nullptr), k.ok) << k.status;
        EXPECT_EQ(c.status, quint32(k.status));
        if (!k.ok) {
            EXPECT_EQ(c.error.code, 8);
            EXPECT_EQ(c.error.name, u"ErrorNot2XX_OK"_s);
            EXPECT_EQ(c.error.status, quint32(k.status));
            // The server did send a body with the error status; the client drops it, so a caller
            // can't mistake an error page for a result.
            EXPECT_TRUE(c.body.isEmpty());
        }
    }
}

// One client object is used three times, for success, failure and success again, to show that
// nothing from an earlier request shows through in a later one.
TEST_F(HttpClientTest, SecondRequestClearsTheFirstOutcome)
{
    int n = 0;
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) {
        if (n++ == 0) {
            res.status = 200;
            res.set_content("first body", "text/plain");
        } else {
            res.status = 404;
        }
    });
    qpx::HttpClient c(server.url(u"x"_s));
    ASSERT_TRUE(c.Request(nullptr, nullptr));
    EXPECT_EQ(c.body, QByteArray("first body"));
    // After the 404 the body and the raw headers are both empty, but status keeps the 404, so
    // status and error are what a caller can read after a failure.
    EXPECT_FALSE(c.Request(nullptr, nullptr));
    EXPECT_TRUE(c.body.isEmpty());
    EXPECT_TRUE(c.rawHeaders.isEmpty());
    EXPECT_EQ(c.status, 404u);
    EXPECT_EQ(c.error.code, 8);
    // A null handler brings back the server's built-in reply, which is why the last body is OK.
    server.SetHandler(nullptr);
    ASSERT_TRUE(c.Request(nullptr, nullptr));
    EXPECT_EQ(c.error.code, 0);
    EXPECT_TRUE(c.error.name.isEmpty());
    EXPECT_EQ(c.body, QByteArray("OK"));
}

TEST_F(HttpClientTest, ConnectionFailuresAreCode2)
{
    // ClosedPort supplies a port where the connection is expected to fail, so the error comes from
    // connecting and not from a reply.
    qpx::HttpClient c(u"http://127.0.0.1:%1/x"_s.arg(ClosedPort()));
    EXPECT_FALSE(c.Request(nullptr, nullptr));
    EXPECT_EQ(c.error.code, 2);
    EXPECT_EQ(c.error.name, u"ErrorConnect"_s);
    EXPECT_NE(c.error.lastError, 0);

    // No server address configured: nothing is sent, at once.
    qpx::SetServerBaseAddress(QString());
    QElapsedTimer t;
    t.start();
    // ServerUrl must be called after the base address has been cleared above, since its result is
    // what leaves the client without a host.
    qpx::HttpClient none(qpx::ServerUrl(u"qpx/logging.php?proj=SM2"_s));
    const qpx::FieldMap f{{u"a"_s, u"1"_s}};
    EXPECT_FALSE(none.Request(&f, nullptr));
    EXPECT_EQ(none.error.code, 2);
    // One second is well under the five-second timeout, so a client that waited for a peer would
    // fail here.
    EXPECT_LT(t.elapsed(), 1000);
    // An address that can't be used, be it another scheme, free text or a missing host, leaves
    // host empty. The constructor doesn't report it; the failure appears at Request, with the same
    // code 2 as a refused connection.
    for (const char* bad : {"", "ftp://127.0.0.1/x", "not a url", "http:///nohost"}) {
        qpx::HttpClient b(QString::fromLatin1(bad));
        EXPECT_TRUE(b.host.isEmpty()) << bad;
        EXPECT_FALSE(b.Request(nullptr, nullptr));
        EXPECT_EQ(b.error.code, 2) << bad;
    }
    // The fixture's server was running all along, so a zero count shows that none of these
    // requests strayed to it.
    EXPECT_EQ(server.count(), 0u);
}

// The limit counts encoded characters, not input bytes, so a value full of escapes is cut at about
// a third of the length a plain one may have.
TEST(HttpClientEncoding, UrlEncodeCutsAt4095Characters)
{
    EXPECT_EQ(qpx::UrlEncode("a b&c"), QByteArray("a+b%26c"));
    EXPECT_EQ(qpx::UrlEncode(u"가"_s.toUtf8()), QByteArray("%EA%B0%80"));
    // Punctuation that many encoders leave alone is escaped here too, with upper-case hex digits;
    // of the special cases tested, just the space has a short form, the plus sign.
    EXPECT_EQ(qpx::UrlEncode("-_.~*"), QByteArray("%2D%5F%2E%7E%2A"));
    const QByteArray longValue = "a" + QByteArray(2000, '\xEA'); // 6001 encoded characters
    // The leading a shifts the escapes so that the cut can't fall between two of them: 1 + 1364 *
    // 3 = 4093 characters, and the two left over hold %E.
    const QByteArray enc = qpx::UrlEncode(longValue);
    EXPECT_EQ(enc.size(), 4095);
    EXPECT_TRUE(enc.endsWith("%E")); // cut inside an escape
    EXPECT_EQ(qpx::UrlEncode(QByteArray(5000, 'a')).size(), 4095);
}

TEST(HttpClientEncoding, Base64)
{
    EXPECT_EQ(qpx::Base64Encode("foobar", 6, false), u"Zm9vYmFy"_s);
    EXPECT_EQ(qpx::Base64Encode("fo", 2, false), u"Zm8="_s);
    const QByteArray data(100, 'x');
    // 100 bytes make 34 groups of three, the last one padded, so 136 characters: one line of 76
    // and one of 60. Empty parts are skipped in the split so that a line break at the end doesn't
    // count as a line.
    const QString wrapped = qpx::Base64Encode(data.constData(), int(data.size()), true);
    const QStringList lines = wrapped.split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(lines.join(QString()).toLatin1()), data);
}

// 3000 syllables are 9000 bytes and would be 27000 encoded characters. The value is cut to 4095
// and the request still succeeds; the key and its equals sign, two characters, are not part of
// that limit.
TEST_F(HttpClientTest, LongValueArrivesCut)
{
    qpx::HttpClient c(server.url(u"p"_s));
    const qpx::FieldMap f{{u"v"_s, QString(3000, u'가')}};
    ASSERT_TRUE(c.Request(&f, nullptr));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].body.size(), 2u + 4095u);
}

TEST_F(HttpClientTest, BodyLimitStopsReadingButSucceeds)
{
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(100000, 'z'), "application/octet-stream");
    });
    qpx::HttpClient c(server.url(u"big"_s));
    // Reaching maxBodyBytes is not an error: Request returns true with a shortened body, so a
    // caller must not take success as proof that the body is whole. DownloadFile treats its own
    // limit differently and fails.
    c.maxBodyBytes = 5000;
    ASSERT_TRUE(c.Request(nullptr, nullptr));
    // The kept size stays strictly below the limit and its exact value is left open; the next
    // check compares with a string of whatever length was kept.
    EXPECT_LT(c.body.size(), 5000);
    EXPECT_EQ(c.body, QByteArray(c.body.size(), 'z'));
    qpx::HttpClient all(server.url(u"big"_s));
    ASSERT_TRUE(all.Request(nullptr, nullptr));
    EXPECT_EQ(all.body.size(), 100000);
}

// Replies that are not what a server should send: the Part's failure, never a
// crash or a hang.
TEST(HttpClientBadReplies, EachGivesItsFailure)
{
    // This test has no fixture, so it sets the default timeout itself and restores it at the end.
    qpx::SetDefaultTimeoutSeconds(5);
    struct Case {
        const char* name;
        QByteArray reply;
        bool hang;
        bool post;
        bool ok;
        int code;
        QByteArray body;
    } cases[] = {
        {"empty reply to a GET", "", false, false, false, 6, {}},
        {"empty reply to a POST", "", false, true, false, 5, {}},
        {"not HTTP", "hello there\r\n\r\n", false, false, false, 7, {}},
        {"garbage status line", "HTTP/1.0 abc\r\n\r\n", false, false, false, 7, {}},
        {"truncated body", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", false, false, true, 0,
         "0123456789"},
        {"wrong content type", "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n\x89PNG", false, true, true, 0,
         "\x89PNG"},
        {"no reply at all (GET)", "", true, false, false, 6, {}},
        {"no reply at all (POST)", "", true, true, false, 5, {}},
        {"headers then silence", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nab", true, false, true, 0, "ab"},
    };
    // The same silence gives code 6 for a GET and 5 for a POST, whether the server closes or just
    // stays quiet. Once a valid header block has come, a body that ends early or stalls counts as
    // success and keeps the bytes received, for example 10 of a declared 100.
    for (const Case& k : cases) {
        RawServer raw(k.reply, k.hang);
        ASSERT_TRUE(raw.Start());
        qpx::HttpClient c(raw.url(u"r"_s));
        // The cases that hang have to wait this timeout out, so it is kept at one second. The 8000
        // ms bound below leaves room for a slow machine while still catching a client that never
        // gives up.
        c.timeoutSeconds = 1;
        const qpx::FieldMap f{{u"k"_s, u"v"_s}};
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(c.Request(k.post ? &f : nullptr, nullptr), k.ok) << k.name;
        EXPECT_LT(t.elapsed(), 8000) << k.name;
        EXPECT_EQ(c.error.code, k.code) << k.name << " " << c.error.name.toStdString();
        EXPECT_EQ(c.body, k.body) << k.name;
        raw.Stop();
    }
    qpx::SetDefaultTimeoutSeconds(qpx::kDefaultTimeoutSeconds);
}

TEST(HttpClientHttps, RequestOverTls)
{
    sorami::test::TempFolder dir;
    QString cert, key;
    ASSERT_TRUE(MakeCertificate(dir.path(), &cert, &key));
    TestHttpServer tls(cert, key);
    ASSERT_TRUE(tls.Start());
    // No CA file is set yet, so the test's own certificate isn't accepted. That is reported as
    // code 2, just like a failed connection.
    qpx::HttpClient untrusted(tls.url(u"secure?x=1"_s));
    EXPECT_TRUE(untrusted.secure);
    EXPECT_FALSE(untrusted.Request(nullptr, nullptr));
    EXPECT_EQ(untrusted.error.code, 2);

    // The server's own certificate serves as the CA file, which is enough for the second client to
    // accept it.
    qpx::SetCaFile(cert);
    qpx::HttpClient c(tls.url(u"secure?x=1"_s));
    const qpx::FieldMap f{{u"a"_s, u"1"_s}};
    EXPECT_TRUE(c.Request(&f, nullptr)) << c.error.name.toStdString();
    // Cleared before the fatal assertions below, which would leave the test early and keep this CA
    // file in force for later tests.
    qpx::SetCaFile(QString());
    const auto reqs = tls.requests();
    // The refused client isn't in the log: it gave up during the TLS handshake, before it sent a
    // request.
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].target, "/secure?x=1");
    EXPECT_EQ(reqs[0].body, "a=1");
}

// An https address never follows a redirect onto plain http (a man in the
// middle would otherwise read and answer in the clear); https to https and
// http to http still follow.
TEST(HttpClientHttps, RedirectFromHttpsToHttpIsRefused)
{
    qpx::SetDefaultTimeoutSeconds(5);
    sorami::test::TempFolder dir;
    QString cert, key;
    ASSERT_TRUE(MakeCertificate(dir.path(), &cert, &key));
    TestHttpServer plain;
    ASSERT_TRUE(plain.Start());
    plain.SetHandler([](const httplib::Request&, httplib::Response& res) { res.set_content("clear", "text/plain"); });
    TestHttpServer tls(cert, key);
    ASSERT_TRUE(tls.Start());
    // The path picks the redirect: /down leads to the plain server, /same to another path on this
    // TLS server, and any other path is answered directly, so the chain ends after one hop.
    tls.SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/down")
            res.set_redirect(S(plain.url(u"clear"_s)));
        else if (req.path == "/same")
            res.set_redirect(S(tls.url(u"final"_s)));
        else
            res.set_content("secure", "text/plain");
    });
    plain.SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/hop")
            res.set_redirect(S(plain.url(u"clear"_s)));
        else
            res.set_content("clear", "text/plain");
    });
    qpx::SetCaFile(cert);

    qpx::HttpClient get(tls.url(u"down"_s));
    EXPECT_FALSE(get.Request(nullptr, nullptr));
    // The redirect reply itself becomes the result, so the caller sees an ordinary status outside
    // 2xx and no separate code for a refused redirect.
    EXPECT_EQ(get.error.code, qpx::HttpClient::ErrorNot2XX_OK);
    EXPECT_TRUE(get.body.isEmpty());

    const QString path = dir.file(u"dl.bin"_s);
    // The downloader and CallHttpRequest are separate ways in, so each is checked against the same
    // redirect. The latter reports through step, not code.
    EXPECT_FALSE(qpx::DownloadFile(tls.url(u"down"_s), nullptr, path, nullptr));
    EXPECT_FALSE(QFile::exists(path));

    _tagHttpRequestError err;
    QByteArray response;
    EXPECT_FALSE(CallHttpRequest(&err, tls.url(u"down"_s), &response, nullptr, nullptr));
    EXPECT_EQ(err.step, 7);
    EXPECT_TRUE(response.isEmpty());
    // This count has to be read before the http to http case below, which does reach the plain
    // server.
    EXPECT_EQ(plain.count(), 0u); // nothing ever reached the plain server

    qpx::HttpClient same(tls.url(u"same"_s));
    EXPECT_TRUE(same.Request(nullptr, nullptr)) << same.error.name.toStdString();
    EXPECT_EQ(same.body, QByteArray("secure"));
    EXPECT_TRUE(qpx::DownloadFile(tls.url(u"same"_s), nullptr, path, nullptr));
    qpx::SetCaFile(QString());

    qpx::HttpClient hop(plain.url(u"hop"_s));
    EXPECT_TRUE(hop.Request(nullptr, nullptr)) << hop.error.name.toStdString();
    EXPECT_EQ(hop.body, QByteArray("clear"));
    qpx::SetDefaultTimeoutSeconds(qpx::kDefaultTimeoutSeconds);
}

// --- downloads --------------------------------------------------------------

class RecordingProgress : public qpx::IProgress {
public:
    void SetRange(qint64 total) override { ranges.push_back(total); }
    void SetPos(qint64 pos) override
    {
        positions.push_back(pos);
        // A negative cancelAt or a null flag turns cancelling off. The flag is raised from inside
        // the progress call, so the downloader can notice it only after SetPos returns.
        if (cancelAt >= 0 && pos >= cancelAt && cancel)
            cancel->store(true);
    }
    std::vector<qint64> ranges, positions;
    qint64 cancelAt = -1;
    std::atomic<bool>* cancel = nullptr;
};

TEST_F(HttpClientTest, DownloadWritesFileAndReportsProgress)
{
    std::string content;
    // The letters cycle with a period of 26, so a block that is lost, repeated or out of place
    // shows up in the comparison unless it shifts the data by a multiple of 26.
    for (int i = 0; i < 50000; ++i)
        content += char('a' + i % 26);
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) {
        res.set_content(content, "application/octet-stream");
    });
    sorami::test::TempFolder dir;
    const QString path = dir.file(u"out.bin"_s);
    RecordingProgress progress;
    std::atomic<bool> cancel{false};
    ASSERT_TRUE(qpx::DownloadFile(server.url(u"dl/setup.exe?x=1"_s), &progress, path, &cancel));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), content);
    // The total is announced once, and positions run from 0 to the full 50000 without going back.
    // A progress display can rely on seeing both ends.
    ASSERT_EQ(progress.ranges.size(), 1u);
    EXPECT_EQ(progress.ranges[0], 50000);
    ASSERT_GE(progress.positions.size(), 2u);
    EXPECT_EQ(progress.positions.front(), 0);
    EXPECT_EQ(progress.positions.back(), 50000);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].target, "/dl/setup.exe?x=1");
}

TEST_F(HttpClientTest, DownloadCancelDeletesTheFile)
{
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) {
        // The body is large so that it takes many reads and the cancel comes while most of it is
        // still outstanding.
        res.set_content(std::string(2'000'000, 'q'), "application/octet-stream");
    });
    sorami::test::TempFolder dir;
    const QString path = dir.file(u"out.bin"_s);
    std::atomic<bool> cancel{false};
    RecordingProgress progress;
    progress.cancel = &cancel;
    // The report at position 0 must not trigger the cancel; 1 means the first report after data
    // has arrived.
    progress.cancelAt = 1;
    EXPECT_FALSE(qpx::DownloadFile(server.url(u"big"_s), &progress, path, &cancel));
    EXPECT_FALSE(QFile::exists(path));
    // A last position below the total shows that the transfer really stopped, and wasn't merely
    // thrown away after it had finished.
    EXPECT_LT(progress.positions.back(), 2'000'000);
}

TEST_F(HttpClientTest, DownloadFailuresLeaveNoFile)
{
    sorami::test::TempFolder dir;
    const QString path = dir.file(u"out.bin"_s);
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("missing", "text/plain");
    });
    // The 404 carries a body, which must not end up in the file.
    EXPECT_FALSE(qpx::DownloadFile(server.url(u"nothing"_s), nullptr, path, nullptr));
    EXPECT_FALSE(QFile::exists(path));

    // A transfer that stops short of its length is a failure.
    RawServer shortReply("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(500, 'x'));
    ASSERT_TRUE(shortReply.Start());
    // 500 of 1000 declared bytes is a failure here, unlike HttpClient::Request, which returns true
    // for a truncated body.
    EXPECT_FALSE(qpx::DownloadFile(shortReply.url(u"s"_s), nullptr, path, nullptr));
    EXPECT_FALSE(QFile::exists(path));

    EXPECT_FALSE(qpx::DownloadFile(u"http://127.0.0.1:%1/x"_s.arg(ClosedPort()), nullptr, path,
                                   nullptr));
    EXPECT_FALSE(QFile::exists(path));

    // A body larger than allowed.
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(10000, 'b'), "text/plain");
    });
    // The last argument caps the size: a 10000 byte body against 5000 fails and leaves no file,
    // where maxBodyBytes would keep a shortened body.
    EXPECT_FALSE(qpx::DownloadFile(server.url(u"b"_s), nullptr, path, nullptr, 5000));
    EXPECT_FALSE(QFile::exists(path));
    // An empty body is an empty file.
    server.SetHandler([](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    EXPECT_TRUE(qpx::DownloadFile(server.url(u"e"_s), nullptr, path, nullptr));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(HttpClientTest, DownloadToTempFileGoesToAPrivateFolderOfItsOwn)
{
    const QString temp = QDir::tempPath();
    // The name is the last part of the URL's path, with the colon replaced by an underscore. When
    // the path ends in a slash there is no such part, and the name falls back to download.
    EXPECT_EQ(qpx::DownloadFileName(server.url(u"dl/a:b.exe"_s)), u"a_b.exe"_s);
    EXPECT_EQ(qpx::DownloadFileName(server.url(u"dl/"_s)), u"download"_s);

    // Another user's link at the name a download would have had in the
    // shared temporary folder is neither followed nor written.
    sorami::test::TempFolder dir;
    const QString victim = dir.file(u"victim"_s);
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep");
    }
    // The link gets the plain name directly under the temporary folder and points at victim, so a
    // download written to that path would overwrite the word keep.
    ASSERT_TRUE(QFile::link(victim, temp + u"/setup.exe"_s));

    QString first, second;
    ASSERT_TRUE(qpx::DownloadToTempFile(nullptr, server.url(u"dl/setup.exe"_s), &first));
    ASSERT_TRUE(qpx::DownloadToTempFile(nullptr, server.url(u"dl/setup.exe"_s), &second));
    for (const QString& out : {first, second}) {
        const QFileInfo fi(out);
        EXPECT_EQ(fi.fileName(), u"setup.exe"_s);
        EXPECT_FALSE(fi.isSymLink());
        // The file's folder sits exactly one level below the temporary folder, and mode 0700 lets
        // no other user list it or create anything in it.
        EXPECT_EQ(QFileInfo(fi.absolutePath()).absolutePath(), QFileInfo(temp).absoluteFilePath());
        EXPECT_EQ(sorami::test::FileMode(fi.absolutePath()), 0700) << out.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("OK"));
    }
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath()); // a new folder each time
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("keep"));
    QFile::remove(temp + u"/setup.exe"_s);

    // Removing a download takes its folder with it; a failed download
    // leaves no folder behind.
    const QStringList before = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    qpx::RemoveTempDownload(first);
    qpx::RemoveTempDownload(second);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath()));
    // The list was taken while both download folders still existed, so two fewer means that both
    // are gone.
    EXPECT_EQ(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before.size() - 2);
    server.SetHandler([](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    QString none;
    EXPECT_FALSE(qpx::DownloadToTempFile(nullptr, server.url(u"dl/setup.exe"_s), &none));
    // The output path stays empty on failure, so a caller has nothing to remove; the unchanged
    // count below shows that the folder is gone too.
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before.size() - 2);
}

// --- multipart upload -------------------------------------------------------

TEST_F(HttpClientTest, MultipartUploadIsAValidForm)
{
    sorami::test::TempFolder dir;
    const QString path = dir.file(u"crash.dmp"_s);
    QByteArray content;
    // The bytes run from 0 to 250 and so include zero, carriage return and line feed, which the
    // file part must carry unchanged. A period of 251 also doesn't line up with buffer sizes that
    // are powers of two.
    for (int i = 0; i < 30000; ++i)
        content.append(char(i % 251));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const qpx::FieldMap fields{{u"proj"_s, u"SM2"_s},
                               {u"note"_s, u"메모"_s}};
    qpx::_Error err;
    // No file name is passed, so the form carries the name from the path, crash.dmp. The part is
    // labelled image/jpeg even for this file, so the type doesn't follow the extension.
    ASSERT_TRUE(qpx::UploadFileMultipart(fields, u"127.0.0.1"_s, u"/qpx/upload_dump.php"_s,
                                         quint16(server.port()), path, u"UPLOADFILE"_s, QString(), false,
                                         &err))
        << err.name.toStdString();
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const Recorded& r = reqs[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/qpx/upload_dump.php");
    EXPECT_EQ(r.header("User-Agent"), "qpxAgent 1.0");
    EXPECT_EQ(r.header("Accept"), "*/*");
    EXPECT_EQ(r.header("Content-Type"), "multipart/form-data; boundary=----SmFormBoundaryQ7m2Xc9LpT4vR8bN");
    ASSERT_TRUE(r.files.count("UPLOADFILE"));
    const auto& file = r.files.find("UPLOADFILE")->second;
    EXPECT_EQ(file.filename, "crash.dmp");
    EXPECT_EQ(file.content_type, "image/jpeg");
    EXPECT_EQ(QByteArray::fromStdString(file.content), content);
    ASSERT_TRUE(r.files.count("proj"));
    EXPECT_EQ(r.files.find("proj")->second.content, "SM2");
    EXPECT_EQ(r.files.find("note")->second.content, "메모");
}

TEST(HttpClientUpload, ExactBytesOnTheWire)
{
    RawServer raw("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(raw.Start());
    sorami::test::TempFolder dir;
    const QString path = dir.file(u"f.bin"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("DATA");
    }
    // The fields are given as b, a but are expected on the wire as a, b, because the map sorts
    // them; the file part comes after all of them.
    const qpx::FieldMap fields{{u"b"_s, u"2"_s}, {u"a"_s, u"1"_s}};
    ASSERT_TRUE(qpx::UploadFileMultipart(fields, u"127.0.0.1"_s, u"/up"_s,
                                         quint16(raw.port()), path, u"FILE"_s,
                                         u"given.jpg"_s));
    const QByteArray req = raw.lastRequest();
    // Skips the four bytes of the blank line that ends the headers, leaving just the body.
    const QByteArray body = req.mid(req.indexOf("\r\n\r\n") + 4);
    // The boundary in the Content-Type header starts with four dashes. Each delimiter in the body
    // puts two more in front, making six, and the closing one also has two behind it.
    const QByteArray expected = "------SmFormBoundaryQ7m2Xc9LpT4vR8bN\r\n"
                                "Content-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
                                "------SmFormBoundaryQ7m2Xc9LpT4vR8bN\r\n"
                                "Content-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n"
                                "------SmFormBoundaryQ7m2Xc9LpT4vR8bN\r\n"
                                "Content-Disposition: form-data; name=\"FILE\"; filename=\"given.jpg\"\r\n"
                                "Content-Type: image/jpeg\r\n\r\n"
                                "DATA"
                                "\r\n------SmFormBoundaryQ7m2Xc9LpT4vR8bN--\r\n";
    EXPECT_EQ(body, expected);
    EXPECT_TRUE(req.startsWith("POST /up HTTP/1.0\r\n"));
    // The declared length covers everything from the first delimiter to the line break after the
    // last one.
    EXPECT_TRUE(req.contains(QByteArray("\r\nContent-Length: ") + QByteArray::number(expected.size()) + "\r\n"));
}

TEST_F(HttpClientTest, UploadFailures)
{
    qpx::_Error err;
    // The file is opened before anything is sent, so a missing one gives code 9 and the server
    // sees no request.
    EXPECT_FALSE(qpx::UploadFileMultipart({}, u"127.0.0.1"_s, u"/up"_s,
                                          quint16(server.port()), u"/no/such/file"_s,
                                          u"F"_s, QString(), false, &err));
    EXPECT_EQ(err.code, 9);
    EXPECT_EQ(server.count(), 0u);

    sorami::test::TempFolder dir;
    const QString path = dir.file(u"f.bin"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    // Closing writes out the buffered byte, so the uploader, which opens the path itself, finds
    // the complete file.
    f.close();
    // 300 is the first status past the accepted range, so uploads follow the same 2xx rule as
    // HttpClient::Request.
    server.SetHandler([](const httplib::Request&, httplib::Response& res) { res.status = 300; });
    EXPECT_FALSE(qpx::UploadFileMultipart({}, u"127.0.0.1"_s, u"/up"_s,
                                          quint16(server.port()), path, u"F"_s, QString(), false, &err));
    EXPECT_EQ(err.code, 8);
    EXPECT_EQ(err.status, 300u);
    // The same error object is passed again, and the code of the new failure replaces the 8 left
    // by the previous one.
    EXPECT_FALSE(qpx::UploadFileMultipart({}, u"127.0.0.1"_s, u"/up"_s,
                                          quint16(ClosedPort()), path, u"F"_s, QString(), false, &err));
    EXPECT_EQ(err.code, 2);
}

} // namespace
