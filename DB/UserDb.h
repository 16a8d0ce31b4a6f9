#pragma once
// Opening and creating a user's ledger file. The work is done by the SMDao
// members _Open, CreateUserDb, OpenUserDb, CheckPassword and ChangePassword
// (declared in DB/SMDao.h, defined in DB/UserDb.cpp); this header adds the
// checks of a user id that they and the login dialogs share.
//
// A user id is the ledger file's name (<id>.db) and the name of the user's
// section in Sorami.ini, so it must be safe as both. Ids that differ only in
// letter case name the same user.

#include <QString>

namespace UserDb {

// Whether the id can be a user id. When not, reason (if given) receives the
// message for the user. Refused: an empty id, blanks at either end, "." and
// "..", path separators, control characters, "[", "]", "=", and ids too long
// for a file name.
bool IsValidUserId(const QString& userId, QString* reason = nullptr);

// The current generation's ledger file of the user: the file whose name
// matches "<id>.db" ignoring letter case when one exists in the folder, else
// the path the file would have (SMDao::GetUserDbPath).
QString FindUserDbPath(const QString& userId);

// Deletes a ledger file with its journal and WAL files.
void RemoveLedgerFiles(const QString& path);

// The message shown when a user's file cannot be made because the file
// exists already (the path is put in front of it).
QString FileExistsMessage();

} // namespace UserDb
