/*
 * Performs HTTP requests, file downloads and multipart uploads on top of detail::Perform: each
 * operation fills a Transfer with a URL, limits and callbacks, runs it, then turns the returned
 * stage and status into a result. CrackUrl splits a URL into host, path, port and scheme, and
 * UrlFrom joins them again just before sending. An HttpClient keeps the parts cracked by its
 * constructor, and each Request overwrites status, body, error and rawHeaders, so read them before
 * the next call. The download functions build on one another: DownloadToTempFile makes a private
 * folder, lets DownloadFile fill it, and RemoveTempDownload later clears both.
 */
#include "qpx/HttpClient.h"

#include "qpx/Config.h"
#include "qpx/HttpTransfer.h"

#include <curl/curl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace qpx {

namespace {

// Upper bound on the output of UrlEncode, counted in encoded characters and not input bytes: a
// value made only of escaped bytes reaches it after 1365 of them, since each takes three
// characters.
constexpr int kMaxEncoded = 4095;

// Header values never carry line breaks onto the wire.
QByteArray HeaderLine(const QString& key, const QString& value)
{
    QByteArray k = key.toUtf8();
    QByteArray v = value.toUtf8();
    // The key also loses colons, because the first colon on a header line ends the name. A value
    // of "a\r\nB: c" becomes "aB: c" and so stays one header.
    k.replace('\r', "").replace('\n', "").replace(':', "");
    v.replace('\r', "").replace('\n', "");
    return k + ": " + v;
}

// Inverse of CrackUrl. QUrl hands back an IPv6 host without brackets, so a host containing a colon
// gets them again: "::1" with port 8080 is written as "[::1]:8080", which keeps the port apart
// from the address. The port is written even when it is the scheme's default.
QString UrlFrom(bool secure, const QString& host, quint16 port, const QString& path)
{
    QString h = host.contains(u':') ? u'[' + host + u']' : host;
    QString p = path.isEmpty() ? u"/"_s : path;
    if (!p.startsWith(u'/'))
        p.prepend(u'/');
    return (secure ? u"https://"_s : u"http://"_s) + h + u':'
           + QString::number(port) + p;
}

} // namespace

QString HttpClient::ErrorName(int code)
{
    switch (code) {
    case ErrorOpen: return u"ErrorOpen"_s;
    case ErrorConnect: return u"ErrorConnect"_s;
    case ErrorAttempConnect: return u"ErrorAttempConnect"_s;
    case ErrorOpenRequest: return u"ErrorOpenRequest"_s;
    case ErrorSendRequestPost: return u"ErrorSendRequestPost"_s;
    case ErrorSendRequestGet: return u"ErrorSendRequestGet"_s;
    case ErrorQueryInfo: return u"ErrorQueryInfo"_s;
    case ErrorNot2XX_OK: return u"ErrorNot2XX_OK"_s;
    // UploadFileMultipart passes this code as a plain 9 when the local file is missing or cannot
    // be opened. A code with no case here gives a null string.
    case 9: return u"ErrorFileOpen"_s;
    default: return {};
    }
}

HttpClient::HttpClient(const QString& url)
    : attemptConnect(AttemptConnectFirst())
{
    // A URL that cannot be cracked does not make construction fail. It leaves an empty host and
    // port 0, which Request recognises and answers with ErrorConnect before anything is sent.
    if (!CrackUrl(url, &host, &path, &port, &secure)) {
        host.clear();
        path.clear();
        port = 0;
        secure = false;
    }
}

HttpClient::~HttpClient() = default;

// Writes the outputs only after every check has passed, so on false the caller's variables keep
// their old values. Any output pointer may be null; DownloadToTempFile passes nulls to use this
// purely as a validity test.
bool HttpClient::CrackUrl(const QString& url, QString* hostOut, QString* pathOut, quint16* portOut,
                          bool* secureOut)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return false;
    const QString h = u.host(QUrl::FullyEncoded);
    if (h.isEmpty() || h.size() > 256)
        return false;
    QString p = u.path(QUrl::FullyEncoded);
    if (p.isEmpty())
        p = u"/"_s;
    // The query travels as part of the path, so UrlFrom needs no separate argument for it, and it
    // counts towards the length limit below. A fragment is dropped, as it is not sent to servers.
    if (u.hasQuery())
        p += u'?' + u.query(QUrl::FullyEncoded);
    if (p.size() > 2084)
        return false;
    const bool sec = scheme == u"https";
    // Without an explicit port the scheme decides: 443 for https, 80 for http. An explicit port 0
    // is refused, which lets port 0 mean "no usable URL" elsewhere.
    const int pt = u.port(sec ? 443 : 80);
    if (pt <= 0 || pt > 65535)
        return false;
    if (hostOut)
        *hostOut = h;
    if (pathOut)
        *pathOut = p;
    if (portOut)
        *portOut = quint16(pt);
    if (secureOut)
        *secureOut = sec;
    return true;
}

// Sends a POST when params is non-null, even if the map is empty, and a GET otherwise. Results of
// the previous call are cleared first, so a failure never shows an old body or old headers.
bool HttpClient::Request(const FieldMap* params, const FieldMap* headers)
{
    status = 0;
    body.clear();
    error = _Error{};
    rawHeaders.clear();
    const bool isPost = params != nullptr;

    // Common exit for failures. It copies the status member into the error, so status must be
    // assigned before this is called. Body and headers are dropped, while status itself stays
    // readable.
    auto fail = [this](int code, int lastError) {
        error.code = code;
        error.name = ErrorName(code);
        error.lastError = lastError;
        error.status = status;
        body.clear();
        rawHeaders.clear();
        return false;
    };

    // No host (an empty server address included): nothing is sent.
    if (host.isEmpty() || port == 0)
        return fail(ErrorConnect, 0);

    detail::Transfer t;
    t.url = UrlFrom(secure, host, port, path);
    t.agent = agent.toUtf8();
    t.referrer = referrer.toUtf8();
    t.timeoutSeconds = timeoutSeconds;
    t.post = isPost;
    t.attemptConnect = attemptConnect;
    t.pieceBytes = 4096;
    if (headers)
        for (const auto& [k, v] : *headers)
            t.headers << HeaderLine(k, v);
    if (isPost) {
        t.headers << QByteArray("Content-Type: application/x-www-form-urlencoded");
        t.body = FormText(*params);
    }
    QByteArray headerText;
    t.onHeaderLine = [&headerText](const QByteArray& line) {
        // Only the final response's headers are kept (after redirects).
        if (line.startsWith("HTTP/"))
            headerText.clear();
        headerText += line;
    };
    // The body must stay strictly below this limit. With a limit of 10 and 8 bytes held, a piece
    // of 2 is refused whole, because 8 + 2 reaches 10. A maxBodyBytes of zero or less selects
    // kMaxInMemoryBody.
    const qint64 limit = maxBodyBytes > 0 ? qint64(maxBodyBytes) : kMaxInMemoryBody;
    t.onData = [this, limit](const char* data, size_t n, long st) {
        if (st < 200 || st > 299)
            return false; // the status fails the request; its body is not kept
        if (qint64(body.size()) + qint64(n) >= limit)
            return false;
        body.append(data, qsizetype(n));
        return true;
    };

    const detail::Outcome o = detail::Perform(t);
    status = quint32(o.status);
    switch (o.stage) {
    case detail::Outcome::AttemptFailed: return fail(ErrorAttempConnect, o.curlCode);
    case detail::Outcome::ConnectFailed: return fail(ErrorConnect, o.curlCode);
    case detail::Outcome::SendFailed:
    case detail::Outcome::Cancelled:
        return fail(isPost ? ErrorSendRequestPost : ErrorSendRequestGet, o.curlCode);
    case detail::Outcome::NoStatus: return fail(ErrorQueryInfo, o.curlCode);
    // These stages are judged by the status checks below. onData stops the transfer itself on a
    // non-2xx status, so a 404 with a body has to get past this switch to be reported as
    // ErrorNot2XX_OK.
    case detail::Outcome::Done:
    case detail::Outcome::BodyFailed:
    case detail::Outcome::Stopped:
        break;
    }
    if (status == 0)
        return fail(ErrorQueryInfo, o.curlCode);
    if (status < 200 || status > 299)
        return fail(ErrorNot2XX_OK, 0);
    rawHeaders = QString::fromLatin1(headerText);
    return true;
}

// ---------------------------------------------------------------------------

QByteArray ToUtf8(const QString& text) { return text.toUtf8(); }

// Encodes for form bodies: ASCII letters and digits pass through, a space becomes '+', and every
// other byte becomes '%' with two upper-case hex digits. It works on bytes, so the UTF-8 letter é
// (C3 A9) gives "%C3%A9".
QByteArray UrlEncode(const QByteArray& in)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(std::min<qsizetype>(kMaxEncoded, in.size() * 3));
    for (char ch : in) {
        if (out.size() >= kMaxEncoded)
            break;
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out.append(char(c));
        } else if (c == ' ') {
            out.append('+');
        } else {
            // Stops as soon as 4095 characters are written, even inside an escape.
            const char esc[3] = {'%', hex[c >> 4], hex[c & 15]};
            for (char e : esc) {
                if (out.size() >= kMaxEncoded)
                    break;
                out.append(e);
            }
        }
    }
    return out;
}

// Joins pairs in the map's iteration order. Fields a = "1 2" and b = "x&y" give "a=1+2&b=x%26y";
// encoding the value keeps its '&' from being read as the start of another field.
QByteArray FormText(const FieldMap& fields)
{
    QByteArray out;
    bool first = true;
    for (const auto& [k, v] : fields) {
        if (!first)
            out.append('&');
        first = false;
        out.append(k.toUtf8());
        out.append('=');
        out.append(UrlEncode(v.toUtf8()));
    }
    return out;
}

QString Base64Encode(const void* data, int length, bool lineBreaks)
{
    if (!data || length <= 0)
        return {};
    const QByteArray b64 = QByteArray(static_cast<const char*>(data), length).toBase64();
    if (!lineBreaks)
        return QString::fromLatin1(b64);
    QByteArray out;
    // Every line ends in CRLF, the last one included. For 60 input bytes the Base64 text has 80
    // characters, giving lines of 76 and 4 and a result of 84 characters.
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out.append(b64.mid(i, 76));
        out.append("\r\n");
    }
    return QString::fromLatin1(out);
}

// ---------------------------------------------------------------------------

bool DownloadFile(const QString& url, IProgress* progress, const QString& path,
                  const std::atomic<bool>* cancel, qint64 maxBytes, int totalSeconds)
{
    QString host, p;
    quint16 port = 0;
    bool secure = false;
    if (!HttpClient::CrackUrl(url, &host, &p, &port, &secure))
        return false;
    if (cancel && cancel->load())
        return false;

    QFile file(path);
    bool fileFailed = false;
    qint64 total = 0;
    // The disk that takes the file keeps some room for everyone else, however
    // much a server sends.
    qint64 room = -1;
    {
        const QStorageInfo disk(QFileInfo(path).absolutePath());
        if (disk.isValid() && disk.isReady())
            room = std::max<qint64>(0, disk.bytesAvailable() - kDownloadDiskReserve);
    }
    // The range is announced once the headers are complete.
    qint64 announced = -1;
    long headerStatus = 0;
    // The most the body may hold: what the server declared, the caller's
    // ceiling and the room on the disk, whichever is least (-1: no bound).
    const auto bound = [&]() {
        // Negative values are skipped as "no bound", but zero counts as a real one. With announced
        // = 1000, maxBytes = 500 and room = -1 the result is 500, and the first piece is refused
        // because 1000 exceeds it.
        qint64 b = -1;
        for (qint64 v : {announced, maxBytes, room})
            if (v >= 0)
                b = b < 0 ? v : std::min(b, v);
        return b;
    };

    detail::Transfer t;
    t.url = UrlFrom(secure, host, port, p);
    t.agent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
    t.pieceBytes = 10240;
    t.totalLimit = false; // large files; a stalled peer still times out
    t.totalSeconds = totalSeconds;
    if (cancel)
        t.cancelled = [cancel] { return cancel->load(); };
    t.onData = [&](const char* data, size_t n, long st) {
        if (st < 200 || st > 299)
            return false;
        const qint64 most = bound();
        if ((most >= 0 && total + qint64(n) > most) || (announced >= 0 && announced > most)) {
            // Past what was declared, larger than any file of this kind can
            // be, or more than the disk can spare: stop (a declared size
            // that cannot fit stops before the file is made).
            fileFailed = true;
            return false;
        }
        // The file is opened only when the first acceptable piece arrives. A refused connection or
        // an error status therefore leaves a file already at this path untouched.
        if (!file.isOpen()) {
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                fileFailed = true;
                return false;
            }
        }
        if (file.write(data, qint64(n)) != qint64(n)) {
            fileFailed = true;
            return false;
        }
        total += qint64(n);
        if (progress)
            progress->SetPos(total);
        return true;
    };
    t.onHeaderLine = [&](const QByteArray& line) {
        if (line.startsWith("HTTP/")) {
            // A new status line starts another response, for example after a redirect, so the
            // length declared by the previous one must not carry over. For "HTTP/1.1 200 OK" the
            // second word gives 200.
            announced = -1;
            const QList<QByteArray> parts = line.simplified().split(' ');
            headerStatus = parts.size() > 1 ? parts[1].toLong() : 0;
        } else if (line.toLower().startsWith("content-length:")) {
            bool ok = false;
            // 15 is the length of "content-length:". A value that is not a number or is negative
            // is ignored, leaving the size unknown.
            const qint64 v = line.mid(15).trimmed().toLongLong(&ok);
            if (ok && v >= 0)
                announced = v;
        } else if (line == "\r\n" || line == "\n") {
            if (progress && headerStatus >= 200 && headerStatus <= 299 && announced >= 0) {
                progress->SetRange(announced);
                progress->SetPos(0);
            }
        }
    };

    const detail::Outcome o = detail::Perform(t);
    const bool ok2xx = o.status >= 200 && o.status <= 299;
    const bool complete = o.stage == detail::Outcome::Done;
    if (ok2xx && complete && !fileFailed && !file.isOpen()) {
        // An empty body still makes the (empty) file.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fileFailed = true;
    }
    // Remembered before close(), since isOpen() is false afterwards. It also guards the removal
    // below: only a file opened by this call is deleted. The flush comes first so that a late
    // write error, such as a full disk, still counts as failure.
    const bool created = file.isOpen();
    if (created) {
        if (!file.flush())
            fileFailed = true;
        file.close();
    }
    // The flag is read again after the transfer, so a cancel that arrives once the last byte is in
    // still fails the download and removes the file.
    const bool cancelled = (cancel && cancel->load()) || o.stage == detail::Outcome::Cancelled;
    const bool success = created && ok2xx && complete && !fileFailed && !cancelled;
    if (!success && created)
        QFile::remove(path); // a cancelled or short download leaves nothing behind
    return success;
}

namespace {
QString SanitizedName(QString name)
{
    static const QString bad = u"\\/:*?<>|\""_s;
    for (QChar& ch : name)
        if (bad.contains(ch))
            ch = u'_';
    return name;
}

// Takes the file name from the URL path, without the query. Decoding comes before the split, so an
// encoded slash counts as a separator too: "/x/a%2Fb.zip" gives "b.zip". A path ending in a slash
// below the root, or a name of "." or "..", falls back to "download", so the result stays inside
// the folder it is joined to.
QString DownloadName(const QString& url)
{
    const QUrl u(url.trimmed());
    QString p = u.path(QUrl::FullyDecoded);
    const int slash = p.lastIndexOf(u'/');
    QString name = slash > 0 ? p.mid(slash + 1) : p;
    name = SanitizedName(name);
    if (name.isEmpty() || name == u"." || name == u"..")
        name = u"download"_s;
    return name;
}

// Shared by MakePrivateDownloadFolder and RemoveTempDownload: the second recognises folders made
// by the first through this prefix, so both must keep using the same one.
constexpr const char* kDownloadFolderPrefix = "sorami-download-";
} // namespace

QString DownloadFileName(const QString& url) { return DownloadName(url); }

QString MakePrivateDownloadFolder()
{
    // mkdtemp: a new folder (never an existing one or a link), mode 0700,
    // with a name nobody can guess ahead.
    QByteArray tmpl = QFile::encodeName(QDir(QDir::tempPath()).filePath(QString::fromLatin1(kDownloadFolderPrefix)))
                      + "XXXXXX";
    // mkdtemp replaces the six X characters in the buffer itself, which is why tmpl is a writable
    // array and is decoded afterwards as the real folder name.
    if (!::mkdtemp(tmpl.data()))
        return {};
    return QFile::decodeName(tmpl);
}

// On success the caller owns the file and its folder, and passes the path to RemoveTempDownload
// when finished. The URL is checked first so that a bad one creates no folder.
bool DownloadToTempFile(IProgress* progress, const QString& url, QString* outPath, qint64 maxBytes,
                        const std::atomic<bool>* cancel, int totalSeconds)
{
    if (!HttpClient::CrackUrl(url, nullptr, nullptr, nullptr))
        return false;
    const QString folder = MakePrivateDownloadFolder();
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(DownloadName(url));
    if (!DownloadFile(url, progress, path, cancel, maxBytes, totalSeconds)) {
        // rmdir removes only an empty folder, which works here because DownloadFile deletes its
        // own partial file before returning false.
        QDir().rmdir(folder);
        return false;
    }
    if (outPath)
        *outPath = path;
    return true;
}

void RemoveTempDownload(const QString& path)
{
    const QFileInfo fi(path);
    QFile::remove(path);
    // The prefix check protects other folders: given a path outside a private download folder,
    // only the file is removed.
    if (fi.dir().dirName().startsWith(QLatin1String(kDownloadFolderPrefix)))
        QDir().rmdir(fi.absolutePath()); // only when empty
}

// ---------------------------------------------------------------------------

bool UploadFileMultipart(const FieldMap& fields, const QString& host, const QString& path,
                         quint16 port, const QString& filePath, const QString& fieldName,
                         const QString& fileName, bool secure, _Error* errorOut)
{
    _Error err;
    // Fills the error on success as well, with code 0, so errorOut is written on every return
    // path. The return value is true only for code 0.
    auto finish = [&](int code, int lastError, quint32 st) {
        err.code = code;
        err.name = HttpClient::ErrorName(code);
        err.lastError = lastError;
        err.status = st;
        if (errorOut)
            *errorOut = err;
        return code == 0;
    };
    const QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.exists() || !info.isFile())
        return finish(9, 0, 0);
    if (host.isEmpty() || port == 0)
        return finish(HttpClient::ErrorConnect, 0, 0);
    const QString name = fileName.isEmpty() ? info.fileName() : fileName;
    const QByteArray boundaryLine = QByteArray("--") + kMultipartBoundary;

    QByteArray head;
    for (const auto& [k, v] : fields) {
        head += boundaryLine + "\r\n";
        head += "Content-Disposition: form-data; name=\"" + ToUtf8(k) + "\"\r\n";
        head += "\r\n";
        head += ToUtf8(v) + "\r\n";
    }
    head += boundaryLine + "\r\n";
    head += "Content-Disposition: form-data; name=\"" + ToUtf8(fieldName) + "\"; filename=\"" + ToUtf8(name)
            + "\"\r\n";
    head += "Content-Type: image/jpeg\r\n";
    head += "\r\n";
    // The leading CRLF belongs to the boundary and not to the file's content. The extra "--" after
    // the boundary marks the end of the whole form.
    const QByteArray tail = "\r\n" + boundaryLine + "--\r\n";

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return finish(9, 0, 0);
    const qint64 fileSize = file.size();
    // The exact length promised to the server, fixed before sending. The reader must deliver just
    // this many bytes, so head and tail may not change after this point.
    const qint64 total = head.size() + fileSize + tail.size();

    qint64 pos = 0; // position in head + file + tail
    detail::Transfer t;
    t.url = UrlFrom(secure, host, port, path);
    t.agent = kUploadAgent;
    t.post = true;
    t.streamSize = total;
    t.totalLimit = false;
    t.headers << QByteArray("Accept: */*")
              << QByteArray("Content-Type: multipart/form-data; boundary=") + kMultipartBoundary;
    // Serves head, file and tail as one stream, with pos choosing the source. With a head of 200,
    // a file of 10000 and a tail of 40, positions 200 to 10199 come from the file and 10200 to
    // 10239 from the tail. One call may cross these borders. If the file grows meanwhile, the
    // extra bytes are not sent.
    t.reader = [&](char* buf, size_t want) -> size_t {
        size_t done = 0;
        while (done < want && pos < total) {
            if (pos < head.size()) {
                const qint64 n = std::min<qint64>(qint64(want - done), head.size() - pos);
                memcpy(buf + done, head.constData() + pos, size_t(n));
                pos += n;
                done += size_t(n);
            } else if (pos < head.size() + fileSize) {
                const qint64 n = std::min<qint64>({qint64(want - done), head.size() + fileSize - pos, 8192});
                const qint64 got = file.read(buf + done, n);
                if (got <= 0) {
                    // The file shrank: the promised length cannot be kept.
                    return CURL_READFUNC_ABORT;
                }
                pos += got;
                done += size_t(got);
            } else {
                const qint64 off = pos - head.size() - fileSize;
                const qint64 n = std::min<qint64>(qint64(want - done), tail.size() - off);
                memcpy(buf + done, tail.constData() + off, size_t(n));
                pos += n;
                done += size_t(n);
            }
        }
        return done;
    };
    // The response body is not needed, but returning true lets the transfer run on to its end.
    t.onData = [](const char*, size_t, long) { return true; };
    const detail::Outcome o = detail::Perform(t);
    file.close();
    switch (o.stage) {
    case detail::Outcome::AttemptFailed:
    case detail::Outcome::ConnectFailed: return finish(HttpClient::ErrorConnect, o.curlCode, 0);
    case detail::Outcome::SendFailed:
    case detail::Outcome::Cancelled:
    case detail::Outcome::NoStatus:
        // If the server answered before the sending broke off, its status tells more than the
        // transport error. A 413 sent early is thus reported as ErrorNot2XX_OK with status 413,
        // while no status at all gives ErrorQueryInfo.
        if (o.status == 0)
            return finish(HttpClient::ErrorQueryInfo, o.curlCode, 0);
        break;
    default: break;
    }
    if (o.status < 200 || o.status > 299)
        return finish(o.status == 0 ? HttpClient::ErrorQueryInfo : HttpClient::ErrorNot2XX_OK, o.curlCode,
                      quint32(o.status));
    return finish(0, 0, quint32(o.status));
}

} // namespace qpx
