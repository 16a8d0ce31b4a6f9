#pragma once
#include <QString>

namespace qpx {
// One error report as a form POST to url, sent on the caller's thread and
// waited for. Success and failure look the same to the caller.
void SendLog(const QString& url, const QString& module, const QString& version, const QString& file,
             int line, const QString& tag, const QString& msg, const QString& text);
} // namespace qpx
