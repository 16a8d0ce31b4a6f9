#pragma once
// Bringing over a first-generation ledger (.mdb): the pre-check, the
// migration and the user id both take from the file name. Widget-free; boxes
// go through the message-box service.

#include <QString>

// The user id of an old file: its name without folder, up to its last ".".
QString MdbUserId(const QString& mdbPath);

// The pre-check: the id must be a valid user id, no ledger of that id may
// exist (whatever the letter case) and the file must not be an SQLite file.
// Shows the reason and returns false otherwise. Nothing is changed.
bool CanMigrateMdb(const QString& mdbPath);

// Checks the file and the password, creates the new ledger under a temporary
// name, copies the ten tables in one transaction and renames it to <id>.db.
// True after the success message; on false every file it made is gone and
// the current user id and settings section are as before.
bool MigrateMdb(const QString& mdbPath, const QString& password);

// The temporary file the ledger of the id is built in (the user list ignores
// it; a leftover of a killed run is deleted by the next attempt).
QString MigrationBuildPath(const QString& userId);
