/*
 * Runs one HTTP exchange on a fresh libcurl handle and turns the way it ended into an Outcome
 * stage. Perform sets the options, blocks in curl_easy_perform, and meanwhile the static callbacks
 * pass body, headers and upload data between curl and the Transfer's std::functions. They share a
 * Ctx on Perform's stack, whose flags record why a callback broke the transfer off, since curl's
 * error code alone doesn't tell. The stage is then chosen from those flags, the HTTP status and
 * the number of connections, in an order that matters.
 */
#include "qpx/HttpTransfer.h"

#include "qpx/Config.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace qpx::detail {
namespace {

// Lives for one Perform call and borrows both the Transfer and the curl handle; curl holds its
// address as callback user data, so it must stay in place until curl_easy_perform returns.
struct Ctx {
    const Transfer* t = nullptr;
    CURL* curl = nullptr;
    bool stopped = false;
    bool cancelled = false;
    qint64 sent = 0;
};

// Returning a count other than n makes curl abort with a write error. Both a cancel and an onData
// refusal use this, and the flag set beforehand lets Perform tell them apart.
size_t OnWrite(char* ptr, size_t size, size_t nmemb, void* user)
{
    auto* c = static_cast<Ctx*>(user);
    const size_t n = size * nmemb;
    if (c->t->cancelled && c->t->cancelled()) {
        c->cancelled = true;
        return 0;
    }
    // Looked up here so that onData can judge a piece by its HTTP status before using it, for
    // instance to keep an error page out of a file.
    long status = 0;
    curl_easy_getinfo(c->curl, CURLINFO_RESPONSE_CODE, &status);
    if (c->t->onData) {
        // Hand the data on in pieces no larger than asked for.
        size_t off = 0;
        while (off < n) {
            // With pieceBytes at 4096, a block of 10000 bytes goes out as 4096, 4096 and 1808.
            // pieceBytes must be positive, or off would not advance.
            const size_t piece = std::min<size_t>(n - off, size_t(c->t->pieceBytes));
            if (!c->t->onData(ptr + off, piece, status)) {
                c->stopped = true;
                return 0;
            }
            off += piece;
            if (c->t->cancelled && c->t->cancelled()) {
                c->cancelled = true;
                return 0;
            }
        }
    }
    return n;
}

// When redirects are followed, curl delivers the header lines of each response in the chain,
// status lines included, so onHeaderLine sees more than the final response's headers.
size_t OnHeader(char* ptr, size_t size, size_t nmemb, void* user)
{
    auto* c = static_cast<Ctx*>(user);
    const size_t n = size * nmemb;
    if (c->t->onHeaderLine)
        c->t->onHeaderLine(QByteArray(ptr, qsizetype(n)));
    return n;
}

size_t OnRead(char* buffer, size_t size, size_t nitems, void* user)
{
    auto* c = static_cast<Ctx*>(user);
    const size_t want = size * nitems;
    size_t got = c->t->reader ? c->t->reader(buffer, want) : 0;
    c->sent += qint64(got);
    return got;
}

// curl calls this while waiting as well as while data moves, so a cancel takes effect even when
// the peer is silent. A non-zero result aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* c = static_cast<Ctx*>(user);
    if (c->t->cancelled && c->t->cancelled()) {
        c->cancelled = true;
        return 1;
    }
    return 0;
}

// Covers failures in the URL, name lookup, connection and TLS setup. A time-out is left out
// because it can also strike after connecting; Perform decides that case by the connection count.
bool IsConnectFailure(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_LOGIN_DENIED:
        return true;
    default:
        return false;
    }
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void SetCommon(CURL* c, const Transfer& t, int timeout)
{
    // Keeps curl from using signals for its time-outs, which would be unsafe with requests running
    // on several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(timeout));
    // An empty CaFile() leaves curl's built-in certificate store in force.
    const QString ca = CaFile();
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.toLocal8Bit().constData());
    // The proxy comes from the environment, as the system's configuration;
    // the machine itself is always reached directly.
    QByteArray noProxy = qgetenv("no_proxy");
    if (noProxy.isEmpty())
        noProxy = qgetenv("NO_PROXY");
    noProxy = noProxy.isEmpty() ? QByteArray("127.0.0.1,localhost,::1") : noProxy + ",127.0.0.1,localhost,::1";
    curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.constData()); // copied by curl
}

} // namespace

Outcome Perform(const Transfer& t)
{
    InitNetwork();
    Outcome out;
    const int timeout = t.timeoutSeconds > 0 ? t.timeoutSeconds : DefaultTimeoutSeconds();
    const QByteArray url = t.url.toUtf8();

    if (t.attemptConnect) {
        std::unique_ptr<CURL, EasyDeleter> probe(curl_easy_init());
        if (!probe) {
            out.stage = Outcome::AttemptFailed;
            return out;
        }
        curl_easy_setopt(probe.get(), CURLOPT_URL, url.constData());
        SetCommon(probe.get(), t, timeout);
        // Connects, including the TLS handshake for https, but sends no request. The probe's
        // handle is closed at the end of this block, so the real request opens its own connection.
        curl_easy_setopt(probe.get(), CURLOPT_CONNECT_ONLY, 1L);
        const CURLcode rc = curl_easy_perform(probe.get());
        if (rc != CURLE_OK) {
            out.stage = Outcome::AttemptFailed;
            out.curlCode = rc;
            return out;
        }
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        out.stage = Outcome::ConnectFailed;
        return out;
    }
    CURL* c = easy.get();
    Ctx ctx;
    ctx.t = &t;
    ctx.curl = c;

    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    SetCommon(c, t, timeout);
    // HTTP/1.0 has no chunked coding, so a response body ends at its Content-Length or when the
    // server closes the connection.
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(c, CURLOPT_USERAGENT, t.agent.constData());
    if (!t.referrer.isEmpty())
        curl_easy_setopt(c, CURLOPT_REFERER, t.referrer.constData());
    // A stalled peer ends the transfer: no byte for `timeout` seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(timeout));
    // totalSeconds wins over totalLimit. With a timeout of 30 and only totalLimit set, the cap is
    // 150 seconds; with neither, a transfer may run as long as bytes keep coming.
    if (t.totalSeconds > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT, long(t.totalSeconds));
    else if (t.totalLimit)
        curl_easy_setopt(c, CURLOPT_TIMEOUT, long(timeout) * 5);
    // A redirected POST is not resent elsewhere: it ends as Done with the 3xx status, which the
    // caller has to check.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, t.post ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // A secure request stays secure: an https address never follows a
    // redirect to plain http (curl then ends with the redirect's status).
    const bool secure = t.url.startsWith(u"https:"_s, Qt::CaseInsensitive);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, std::max(1024L, t.pieceBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &ctx);
    if (t.cancelled) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ctx);
    }

    // curl keeps only the pointer to this list, so it must live until curl_easy_perform has
    // returned.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    {
        curl_slist* list = nullptr;
        for (const QByteArray& h : t.headers)
            list = curl_slist_append(list, h.constData());
        // curl's own Expect header would delay large posts.
        list = curl_slist_append(list, "Expect:");
        headers.reset(list);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    if (t.post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        if (t.reader) {
            curl_easy_setopt(c, CURLOPT_READFUNCTION, &OnRead);
            curl_easy_setopt(c, CURLOPT_READDATA, &ctx);
            // This size is announced as Content-Length, so reader has to supply exactly streamSize
            // bytes.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.streamSize));
        } else {
            // The explicit size lets the body contain zero bytes. CURLOPT_POSTFIELDS does not
            // copy, so t.body must stay unchanged during the transfer.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.body.size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, t.body.constData());
        }
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(c);
    out.curlCode = rc;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
    curl_off_t len = -1;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK)
        out.contentLength = len;

    // The flags come before the status test: a cancel or stop in the middle of a 200 response also
    // leaves an error code and a status above 0, and would otherwise count as BodyFailed.
    if (ctx.cancelled) {
        out.stage = Outcome::Cancelled;
    } else if (rc == CURLE_OK) {
        out.stage = Outcome::Done;
    } else if (ctx.stopped) {
        out.stage = Outcome::Stopped;
    } else if (out.status > 0) {
        out.stage = Outcome::BodyFailed;
    } else {
        // No status arrived, so the connection count separates the stages: a time-out with 0
        // connections is ConnectFailed, with 1 it is SendFailed.
        long connects = 0;
        curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &connects);
        const bool connected = connects > 0;
        if (!connected && (IsConnectFailure(rc) || rc == CURLE_OPERATION_TIMEDOUT))
            out.stage = Outcome::ConnectFailed;
        else if (connected && IsConnectFailure(rc) && rc != CURLE_UNSUPPORTED_PROTOCOL)
            out.stage = Outcome::ConnectFailed; // TLS refused after the TCP connection
        else if (rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_HTTP2
                 || rc == CURLE_HTTP2_STREAM)
            out.stage = Outcome::NoStatus;
        else
            out.stage = Outcome::SendFailed;
    }
    return out;
}

} // namespace qpx::detail
