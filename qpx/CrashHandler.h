#pragma once
// The crash handler. Installed once at start-up; on SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT or an uncaught exception it writes a dump file (signal,
// address, call stack, loaded modules) into the Desktop folder (or the
// temporary folder) and runs the program again with kCrashUploadArgument;
// that second process uploads the dump, sends the crash report and tells the
// user. The signal handler itself makes only async-signal-safe calls.
//
// The program's main() calls HandleCrashUploadArgument first thing (after
// creating the application object, before anything else) and ends at once
// when it returns true.

#include <QDateTime>
#include <QString>
#include <functional>

namespace qpx {

inline constexpr const char* kCrashUploadArgument = "--qpx-crash-upload";

// Stores the settings, picks the dump folder and installs the handlers.
// False, and nothing installed, when product or version is empty. dumpUrl
// and logUrl may be empty (then nothing is uploaded / reported).
bool InstallCrashHandler(const QString& product, const QString& project, const QString& version,
                         const QString& dumpUrl, const QString& logUrl);
// Sets the folder for dump files (used when it exists at installation).
void SetCrashDumpFolder(const QString& folder);

// Shows the final message to the user: text and caption.
using CrashMessageBox = std::function<void(const QString& text, const QString& caption)>;

// When argv carries kCrashUploadArgument: uploads the dump it names, sends
// the report, deletes the dump after a successful upload, shows the message
// through showBox and returns true (the program then ends). Otherwise false.
bool HandleCrashUploadArgument(int argc, char** argv, const CrashMessageBox& showBox);

// The pieces, for the upload process and the tests.
QString CrashDumpFileName(const QString& project, const QString& version, quint32 code, quint64 address,
                          const QString& module, const QDateTime& local);
QString CrashText(const QString& module, quint32 code, quint64 address);
QString AddCallStackHeader(const QString& text);

struct CrashUploadOutcome {
    bool uploaded = false;
    bool reported = false;
    QString boxText;
    QString caption;
};
// Does the work of the upload process for one dump file.
CrashUploadOutcome UploadCrashDump(const QString& dumpPath, const QString& product, const QString& version,
                                   const QString& dumpUrl, const QString& logUrl, const QString& module);

} // namespace qpx
