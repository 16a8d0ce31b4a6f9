#pragma once
// Request helper of the mobile-entry client: one HTTP or HTTPS request whose
// response body comes back as bytes. Independent of qpx::HttpClient: its own
// agent, only status 200 counts, larger reading pieces. Synchronous on the
// caller's thread; nothing is kept between calls.

#include <QByteArray>
#include <QString>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

struct _tagHttpRequestOption {
    int timeoutSeconds = 60;
    int totalSeconds = 0; // > 0: the whole request's time cap
    const std::atomic<bool>* cancel = nullptr; // set by another thread: the request stops (step 5)
    int maxBytes = 0; // a body larger than this fails the request; 0 = the in-memory ceiling
    QString referrer;
    QString userAgent = u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"_s;
    QString headers; // extra request headers, each line ended by CR LF
};

// Why a request failed. step: 1 opening, 2 connecting, 4 opening the request,
// 5 sending, 6 reading the status, 7 status not 200, 8 reading the body (cut
// short by the connection, or larger than maxBytes or the in-memory ceiling). lastError is the
// transfer library's error number of the failing step.
struct _tagHttpRequestError {
    quint32 lastError = 0;
    int step = 0;
    int httpStatus = 0;
};

// With body (not null) a form POST of body's bytes up to its first zero byte,
// otherwise a GET. True when status 200 came back and the whole body was
// read; the body is then appended to response (never a part of it). False when the URL cannot be split (error untouched) or a
// step fails (error filled). An empty URL (no service address configured)
// sends nothing and fails at once as step 2, the connection.
bool CallHttpRequest(_tagHttpRequestError* error, const QString& url, QByteArray* response,
                     const QByteArray* body, const _tagHttpRequestOption* options);

// Splits an http or https URL; path keeps its query. scheme is "http" or "https".
bool CrackRequestUrl(const QString& url, QString* host, QString* path, quint16* port, QString* scheme);
