#pragma once
// Writing a whole file so that a failure (full disk, file-size limit, I/O
// error) never replaces the old file, and telling the user when a file of
// the program could not be saved.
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

class QSaveFile;

namespace sorami {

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

} // namespace sorami
