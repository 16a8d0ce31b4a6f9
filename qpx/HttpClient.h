#pragma once
// The web layer of the qpx library: one request object (GET or form POST),
// the download of a URL into a file with progress and cancel, the upload of
// a file as a multipart form, and the text conversions these need.
//
// Everything is synchronous on the caller's thread; nothing is shared
// between calls, so separate threads may use separate objects at once.
// Both http and https URLs are served. Every request has a time-out
// (timeoutSeconds, or DefaultTimeoutSeconds() when that is 0).

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace qpx {

// Form fields and request headers: ordered by key (ordinal, case-sensitive),
// which is also their order on the wire.
using ClickStatParam = std::map<QString, QString>;
using FieldMap = ClickStatParam;

class HttpClient {
public:
    // Why the last request failed. lastError holds the transfer library's
    // error number of the failing step (0 when the step had none).
    struct _Error {
        int code = 0;
        QString name;
        int lastError = 0;
        quint32 status = 0;
    };
    enum ErrorCode {
        ErrorOpen = 1,
        ErrorConnect = 2,
        ErrorAttempConnect = 3, // only with attemptConnect set (installer plug-in)
        ErrorOpenRequest = 4,
        ErrorSendRequestPost = 5,
        ErrorSendRequestGet = 6,
        ErrorQueryInfo = 7,
        ErrorNot2XX_OK = 8,
    };
    static QString ErrorName(int code);

    explicit HttpClient(const QString& url);
    virtual ~HttpClient();

    // Splits url into host, path (with its query) and port; false when it is
    // not an http or https URL with a host.
    static bool CrackUrl(const QString& url, QString* host, QString* path, quint16* port,
                         bool* secure = nullptr);

    // With params (even empty) a form POST, else a GET; headers may be null.
    // True when a 2xx response was read; otherwise false with error filled.
    bool Request(const FieldMap* params, const FieldMap* headers);

    QString agent = u"Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"_s;
    QString referrer;
    QString host;
    QString path;
    quint16 port = 0;
    int timeoutSeconds = 0;
    int maxBodyBytes = 0;
    QByteArray body;
    QString rawHeaders;
    quint32 status = 0;
    _Error error;
    bool secure = false; // https
    // Installer plug-in only: try the connection on its own first; a failure
    // ends the request with code 3 and nothing is sent.
    bool attemptConnect = false;
};

// The multipart upload's failure record (codes 1, 2, 4, 7, 8, 9).
struct _Error {
    int code = 0;
    QString name;
    int lastError = 0;
    quint32 status = 0;
};

// Receives the progress of a download: the content length once (when the
// server gives one), then the running byte count after every piece.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetRange(qint64 total) = 0;
    virtual void SetPos(qint64 pos) = 0;
};

// GET of url into the file path. The file is created only after a 2xx
// status. False when the request fails, the status is not 2xx, the file
// cannot be written, the transfer stops short of the announced length, or
// cancel is set (checked between pieces and while waiting; the file is then
// deleted). The body is bounded by the size the server declared, by maxBytes
// (when >= 0) and by the room on the file's disk less kDownloadDiskReserve:
// the download stops (and fails) as soon as it would pass any of them, and a
// declared size beyond them fails before the file is made. totalSeconds > 0
// caps the time of the whole transfer.
bool DownloadFile(const QString& url, IProgress* progress, const QString& path,
                  const std::atomic<bool>* cancel, qint64 maxBytes = -1, int totalSeconds = 0);
// What a download leaves free on the disk that takes it.
inline constexpr qint64 kDownloadDiskReserve = 4 * 1024 * 1024;

// Downloads url into a new private folder (mode 0700, a name nobody can
// guess ahead) in the temporary folder, under the last part of the URL path
// (unsafe characters replaced by "_"), with DownloadFile's bounds. outPath
// receives the full path on success; on failure nothing is left behind.
bool DownloadToTempFile(IProgress* progress, const QString& url, QString* outPath, qint64 maxBytes = -1,
                        const std::atomic<bool>* cancel = nullptr, int totalSeconds = 0);
// The file name DownloadToTempFile gives the download of url.
QString DownloadFileName(const QString& url);
// A new private folder for one download; empty when none can be made.
QString MakePrivateDownloadFolder();
// Removes a file DownloadToTempFile made, and its folder once empty.
void RemoveTempDownload(const QString& path);

// Posts filePath and the text fields as one multipart/form-data form.
// An empty fileName sends the file's own name. False, and nothing sent,
// when filePath does not exist.
bool UploadFileMultipart(const FieldMap& fields, const QString& host, const QString& path,
                         quint16 port, const QString& filePath, const QString& fieldName,
                         const QString& fileName, bool secure = false, _Error* errorOut = nullptr);

// Text conversions.
QByteArray ToUtf8(const QString& text);
// Form encoding of the bytes of in: letters and digits stay, a space becomes
// "+", everything else "%XX". The result holds at most 4095 characters.
QByteArray UrlEncode(const QByteArray& in);
// The form body: key=value pairs joined by "&", in key order.
QByteArray FormText(const FieldMap& fields);
// Base64 (RFC 4648, padded); with lineBreaks, lines of 76 characters ended by CR LF.
QString Base64Encode(const void* data, int length, bool lineBreaks);

// Agent of the multipart upload.
inline constexpr const char* kUploadAgent = "qpxAgent 1.0";
inline constexpr const char* kMultipartBoundary = "----SmFormBoundaryQ7m2Xc9LpT4vR8bN";

} // namespace qpx
