#pragma once
// Internal: the one libcurl sequence behind every request, download and
// upload of the library. Not for use outside qpx/.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace qpx::detail {

struct Transfer {
    QString url;           // full http or https URL
    QByteArray agent;
    QByteArray referrer;   // sent when not empty
    bool post = false;
    QByteArray body;       // POST body, unless reader is set
    qint64 streamSize = -1;
    std::function<size_t(char*, size_t)> reader; // streamed POST body of streamSize bytes
    QList<QByteArray> headers;                    // "Name: value"
    int timeoutSeconds = 0;                       // 0: DefaultTimeoutSeconds()
    bool totalLimit = true;                       // also cap the whole transfer's time (5 x timeout)
    int totalSeconds = 0;                         // > 0: the whole transfer's time cap, whatever totalLimit says
    long pieceBytes = 4096;                       // largest piece handed to onData
    bool attemptConnect = false;                  // connect on its own first
    // Body pieces; return false to stop reading here (not a failure).
    std::function<bool(const char*, size_t, long status)> onData;
    std::function<void(const QByteArray& line)> onHeaderLine;
    std::function<bool()> cancelled;
};

struct Outcome {
    enum Stage {
        Done,            // whole response read
        AttemptFailed,   // attemptConnect's own connection failed
        ConnectFailed,   // no connection (also: bad URL, name not found, TLS refused)
        SendFailed,      // connected, but no response came
        NoStatus,        // a reply came that is not HTTP
        BodyFailed,      // status read, body ended early
        Stopped,         // onData asked to stop
        Cancelled,       // cancelled() said so
    };
    Stage stage = ConnectFailed;
    int curlCode = 0;
    long status = 0;
    qint64 contentLength = -1;
};

Outcome Perform(const Transfer& t);

} // namespace qpx::detail
