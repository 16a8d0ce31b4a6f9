#pragma once
// The files of the data folder as a whole: the login list (this and earlier
// generations' ledger folders), the copy of an earlier generation's file, the
// backup at exit and the move of the data folder. Where each file lies is
// SMDao::GetUserDbFolder / GetUserDbPath / GetBackupFolder (DB/SMDao.h).
//
//     QList<_tagUserDbFile> users;
//     ListUserDbFiles(users);                       // login combo entries
//     if (entry.flag == 1) CopyOldUserDb(entry);    // before opening it
//     BackupUserDb();                               // at exit
//     MoveDataFolderFiles(oldFolder, newFolder);    // ledger closed first
//
// Every copy of a ledger goes through SQLite's online backup from an open
// connection on the source (a hot journal is rolled back first; a writer in
// another process cannot tear the copy), is checked with PRAGMA quick_check
// and only then renamed into place: a failed copy leaves the target as it was.

#include <QList>
#include <QString>
#include <QStringList>

// One entry of the login list.
struct _tagUserDbFile {
    QString userId;
    // 0: the file is in the current generation's folder (UserDb_6);
    // 1: it exists only in the newest earlier generation's folder.
    int flag = 0;
};

// Appends the login list: every "*.db" of UserDb_6 (created if missing) with
// flag 0, then every "*.db" of the newest earlier folder whose id is not yet
// listed (exact comparison) with flag 1.
void ListUserDbFiles(QList<_tagUserDbFile>& list);

// The last logged-in user ([LastPos] sLastUser of Sorami.ini), and the index
// the login combo selects for it: the first item equal to it, else 0.
QString GetLastUserId();
int LastUserIndex(const QStringList& items);

// Copies the entry's file from the earlier generation's folder into UserDb_6
// (replacing a file of that name) and returns the destination path, whether
// or not the copy succeeded.
QString CopyOldUserDb(const _tagUserDbFile& entry);

// The exit-time backup: 0 when backups are off (bBackupMDB 0); otherwise
// closes the ledger, copies the user's file to <backup folder>/<id>_YYYYMMDD.db
// (today; replacing that day's copy) and, only once that copy has passed its
// check, prunes the user's older copies; returns 1. A failed copy is
// reported and shown, and deletes nothing.
int BackupUserDb();

// Whether the data folder may move from oldFolder to newFolder, asked
// before anything is closed: not when the folders are the same or one lies
// inside the other, nor while another copy of the program holds one of the
// ledgers of oldFolder (the one this process has open does not count).
// False after a box saying why.
bool CanMoveDataFolder(const QString& oldFolder, const QString& newFolder);

// Copies Sorami.ini, the ledger files and the backups from oldFolder into
// newFolder (asking before replacing a file), then renames the copied
// sources to "<name>.(YYYYMMDD_HHMM).backup". True when the move is complete.
// Refused (false, with a box) as CanMoveDataFolder refuses, and also while
// this process has one of the ledgers open; the ledgers' locks are held
// for the whole move, so no copy of the program opens one meanwhile.
bool MoveDataFolderFiles(const QString& oldFolder, const QString& newFolder);

// Where the ledger of userId is copied before the program repairs it: the
// backup folder, "<id>_고치기전_YYYYMMDD_HHMMSS.db" of now (never the name of
// an exit-time backup, so pruning them leaves it alone).
QString RepairCopyPath(const QString& userId);
// Copies the ledger at path to target (its folder made when missing) as
// every ledger copy is made (checked, then renamed into place). Safe on a
// thread of its own. False with the reason in error.
bool KeepLedgerCopy(const QString& path, const QString& target, QString* error);

// Whether name is an exit-time backup of userId: exactly "<id>_YYYYMMDD.db".
bool IsBackupFileOf(const QString& name, const QString& userId);
