#pragma once
#include <QByteArray>
#include <QString>
#include <type_traits>

namespace qpx {
// One error report as a form POST to url, sent on the caller's thread and
// waited for. Success and failure look the same to the caller. The fields go
// on the wire in key order (file, line, module, msg, tag, text, version),
// each value UTF-8 and form-encoded, with the "CLICKSTAT" marker header.
void SendLog(const QString& url, const QString& module, const QString& version, const QString& file,
             int line, const QString& tag, const QString& msg, const QString& text);

// The program's version text ("version" of every report) and the
// environment text ("tag" of every report but the crash report; set once by
// the start-up).
extern QString g_AppVersion;
extern QString g_EnvironmentText;

// Cuts text to 511 characters and, with newline, adds a line feed when the
// text is not empty and does not end in one.
QString FormatLineText(bool newline, QString text);

namespace detail {
inline QByteArray FormatArg(const QString& s) { return s.toUtf8(); }
inline const char* FormatPtr(const QByteArray& b) { return b.constData(); }
template <class T>
inline T FormatArg(T v)
{
    static_assert(std::is_arithmetic_v<T> || std::is_pointer_v<T>, "FormatLine takes numbers, C texts and QString");
    return v;
}
template <class T>
inline T FormatPtr(T v) { return v; }
} // namespace detail

// printf-style formatting (QString::asprintf meanings; a QString argument
// goes with %s). The result holds at most 511 characters.
template <class... Args>
QString FormatLine(bool newline, const char* format, const Args&... args)
{
    return FormatLineText(newline,
                          QString::asprintf(format, detail::FormatPtr(detail::FormatArg(args))...));
}
} // namespace qpx
