#pragma once
// Writing a whole file so that a failure (full disk, file-size limit, I/O
// error) never replaces the old file, and telling the user when a file
// could not be saved.
//
// Files the user asks for (exports, memo files, the category file, a
// printout to a file) go through SaveWholeFile:
//
//     SaveError why;
//     if (!SaveWholeFile(path, bytes, &why))
//         ShowMessageBox(SaveFailedText(path, why), ...);
//
// The program's own settings files keep their save file, written with
// WriteFully:
//
//     QSaveFile f(path);
//     if (!f.open(QIODevice::WriteOnly))
//         return false;
//     int err = 0;
//     if (!WriteFully(f, bytes, &err) || !f.commit()) {   // WriteFully cancels on failure
//         TellSaveFailed(path, err);
//         return false;
//     }
//     NoteSaved(path);
//
// QSaveFile buffers what is written and (in the Qt versions we build with)
// commits even when pushing that buffer out failed, which left empty files
// on a full disk; WriteFully pushes the data out and syncs it itself and
// cancels the save file when anything fails.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

using namespace Qt::Literals::StringLiterals;

class QSaveFile;

namespace sorami {

// Why a file could not be saved.
struct SaveError {
    int systemError = 0; // errno of the failure, 0 when unknown
    QString reason;      // words for the user; empty when systemError says it

    // The reason, or the system's words for systemError.
    QString text() const;
};

// Writes bytes into an open save file, flushes it and syncs it to the disk.
// On failure the save file is cancelled (commit() then fails and the old
// file stays as it was), *systemError gets the errno of the failure (0 when
// unknown) and false is returned.
bool WriteFully(QSaveFile& file, const QByteArray& bytes, int* systemError = nullptr);

// ENOSPC, EDQUOT or EFBIG: the disk (or the user's share of it) is full.
bool IsDiskFullError(int systemError);

// What the user is told when the disk is full.
QString DiskFullMessage();

// Tells the user (message-box service, caption "소라미2") that path could
// not be saved: the disk-full text for a full disk, else the reason. Shown
// once per file until a save of that file succeeds again; from a thread
// other than the application's, the box is posted to the application's thread.
void TellSaveFailed(const QString& path, int systemError, const QString& reason = QString());
// A save of path succeeded: its next failure is told again.
void NoteSaved(const QString& path);

// What the user is told when path could not be saved: the disk-full text
// and the path for a full disk, else headline, the path and the reason.
QString SaveFailedText(const QString& path, const SaveError& error,
                       const QString& headline = u"파일을 저장하지 못했습니다."_s);

// Whether a file the user asked for can be saved at path, asked before the
// work of making it (a printout, say): false, with the reason in *error,
// when the name is not valid, its folder is missing or cannot be written,
// or a folder or a read-only file stands at the name (a file the user made
// read-only is not replaced, as a file manager would not).
bool CanSaveAt(const QString& path, SaveError* error = nullptr);

// Saves a file the user asked for (an export, a memo file, a printout)
// whole or not at all. The bytes go to a new file in the target's folder,
// made with the permission bits the target will have, locked while it is
// written, flushed and synced and then renamed over the target: on any
// failure the old file stays byte for byte and nothing is left beside it.
// What saves cut off by a kill or a crash left beside the target (files
// no running save holds) is removed first.
// The target's name is replaced as it stands: a symbolic link there is
// replaced by the file, and what it pointed to is not touched. An existing
// file keeps its permission bits; a new one gets 0666 less the umask. What
// CanSaveAt refuses is refused. Asking before replacing a file is the
// caller's business.
bool SaveWholeFile(const QString& path, const QByteArray& bytes, SaveError* error = nullptr);

// Work files: what a piece of work writes beside its target before it
// renames it into place (a save, a copy of a ledger). CreateWorkFile makes
// one in folder, named prefix and random letters and digits, with O_EXCL
// (a name planted in the folder, a link among them, is never followed) and
// the permission bits mode (less the umask), and holds it (a lock) until
// the returned descriptor is closed; -1 with errno on failure.
// RemoveStaleWorkFiles removes the work files of folder with that prefix
// that no running work holds: those of work cut off by a kill, a crash or
// a power cut (with what a database left beside them); only the user's own,
// and nothing where locks cannot be taken.
int CreateWorkFile(const QString& folder, const char* prefix, mode_t mode, QByteArray* name);
void RemoveStaleWorkFiles(const QString& folder, const char* prefix);

// A file in memory that a library can write by name (a PDF engine, a
// workbook writer) when it does not report its own write errors: what it
// wrote is then taken with Contents() and saved with SaveWholeFile, which
// checks every write.
class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // False when no such file could be made (error() says why).
    bool isValid() const { return m_fd >= 0; }
    // A name that opens this file (opening it for writing with truncation
    // empties it).
    QString path() const;
    // Everything written so far; false (with error()) when it cannot be read.
    bool Contents(QByteArray* bytes);
    const SaveError& error() const { return m_error; }

private:
    int m_fd = -1;
    SaveError m_error;
};

} // namespace sorami
