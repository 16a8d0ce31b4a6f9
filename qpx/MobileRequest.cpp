/*
 * Runs one blocking request and turns its outcome into a step number. CallHttpRequest splits the
 * URL with CrackRequestUrl, builds a Transfer from the parts and the options, and collects the
 * body in a local buffer through the onData callback. Only after the stage and status have been
 * judged does that buffer reach the caller, so a failed request leaves response as it was.
 */
#include "qpx/MobileRequest.h"

#include "qpx/Config.h"
#include "qpx/HttpClient.h"
#include "qpx/HttpTransfer.h"

#include <QDebug>

using namespace Qt::Literals::StringLiterals;

bool CrackRequestUrl(const QString& url, QString* host, QString* path, quint16* port, QString* scheme)
{
    bool secure = false;
    if (!qpx::HttpClient::CrackUrl(url, host, path, port, &secure))
        return false;
    if (scheme)
        *scheme = secure ? u"https"_s : u"http"_s;
    return true;
}

bool CallHttpRequest(_tagHttpRequestError* error, const QString& url, QByteArray* response,
                     const QByteArray* body, const _tagHttpRequestOption* options)
{
    QString host, path, scheme;
    quint16 port = 80;
    if (url.trimmed().isEmpty()) {
        // No service address configured: nothing is sent, and the caller
        // sees the failure of a connection that could not be made.
        if (error) {
            error->lastError = 0;
            error->step = 2;
            error->httpStatus = 0;
        }
        return false;
    }
    if (!CrackRequestUrl(url, &host, &path, &port, &scheme))
        return false;
    const _tagHttpRequestOption defaults;
    const _tagHttpRequestOption& opt = options ? *options : defaults;

    qpx::detail::Transfer t;
    // A host holding a colon is an IPv6 address and needs brackets, or its colons would run into
    // the port: "::1" with port 8080 becomes "[::1]:8080".
    const QString h = host.contains(u':') ? u'[' + host + u']' : host;
    t.url = scheme + u"://"_s + h + u':' + QString::number(port) + path;
    t.agent = opt.userAgent.toUtf8();
    t.referrer = opt.referrer.toUtf8();
    t.timeoutSeconds = opt.timeoutSeconds > 0 ? opt.timeoutSeconds : 0;
    t.totalSeconds = opt.totalSeconds > 0 ? opt.totalSeconds : 0;
    // The pointer is captured, not the flag's value, so a later change is seen; the flag must
    // outlive the request.
    if (opt.cancel)
        t.cancelled = [cancel = opt.cancel] { return cancel->load(); };
    t.pieceBytes = 10240;
    for (const QString& line : opt.headers.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        QByteArray l = line.toUtf8();
        l.replace('\r', "").replace('\n', "");
        if (!l.trimmed().isEmpty())
            t.headers << l;
    }
    // A null body means GET; an empty one still makes a POST.
    if (body) {
        t.post = true;
        const qsizetype zero = body->indexOf('\0');
        t.body = zero >= 0 ? body->left(zero) : *body;
        t.headers << QByteArray("Content-Type: application/x-www-form-urlencoded");
    }
    QByteArray received;
    const qint64 limit = opt.maxBytes > 0 ? qint64(opt.maxBytes) : qpx::kMaxInMemoryBody;
    t.onData = [&received, limit](const char* data, size_t n, long status) {
        if (status != 200)
            return false;
        // Checked before appending, so received never grows past limit; a body of exactly limit
        // bytes passes.
        if (qint64(received.size()) + qint64(n) > limit)
            return false;
        received.append(data, qsizetype(n));
        return true;
    };

    const qpx::detail::Outcome o = qpx::detail::Perform(t);
    int step = 0;
    switch (o.stage) {
    case qpx::detail::Outcome::AttemptFailed:
    case qpx::detail::Outcome::ConnectFailed: step = 2; break;
    case qpx::detail::Outcome::SendFailed:
    case qpx::detail::Outcome::Cancelled: step = 5; break;
    case qpx::detail::Outcome::NoStatus: step = 6; break;
    // The status is judged before the stage: a 404 whose body onData refused is step 7, not 8.
    // Step 8 is left for a 200 whose body did not arrive whole.
    default:
        if (o.status == 0)
            step = 6;
        else if (o.status != 200)
            step = 7;
        else if (o.stage != qpx::detail::Outcome::Done)
            step = 8; // the body was cut short (by the connection or the size cap)
        break;
    }
    if (step != 0) {
        const quint32 last = step == 7 ? 0 : quint32(o.curlCode);
        if (error) {
            error->lastError = last;
            error->step = step;
            error->httpStatus = int(o.status);
        }
        qDebug().noquote() << QString::asprintf(
            "CallHttpRequest Exception: wininetError0x%x(%d), detailCode:%d, httpResponse:%d", last, int(last), step,
            int(o.status));
        return false;
    }
    if (response)
        response->append(received);
    return true;
}
