#pragma once
// Where the user's files live.
//
// The data folder holds Sorami.ini, the ledger folders (UserDb_6, ...) and by
// default the backups: the program's folder in USB mode (USBMode.ini beside
// the program with [Main] USBMode=1), else the folder stored as "dataPath" in
// the registry store when it exists, else ~/.local/share/Sorami2 (created
// 0700). Paths are joined with "/"; a name given to the *Path functions is
// appended as a path part.
//
// The config folder (~/.config/Sorami2, 0700) holds the registry store and
// the per-user secret of the remembered passwords.

#include <QString>

namespace sorami {

// The data folder, or the data folder + "/" + name. Worked out on every call
// from the folder chosen as "dataPath" as this process first read it or last
// set it (SetDataFolder): a change another copy of the program makes to the
// setting is not followed until this one starts again.
QString GetDataFilePath(const QString& name = QString());
// USB mode: true with folder = the program's folder when USBMode.ini beside
// the program has [Main] USBMode=1; otherwise false, folder untouched.
bool GetUsbModeFolder(QString& folder);
bool IsUsbMode();
// ~/.local/share/Sorami2 (the user's application-data location), created.
QString GetDefaultDataFolder();
// Stores the folder as "dataPath" (no check); this process uses it from now on.
void SetDataFolder(const QString& folder);
// The program's folder (no trailing "/"), or the folder + "/" + name. Empty
// when the program's path cannot be found.
QString GetProgramFilePath(const QString& name = QString());
// True when the file starts with the 6 bytes "SQLite".
bool IsSQLiteFile(const QString& path);

// The settings file: GetDataFilePath("Sorami.ini").
QString GetSettingsFilePath();

// The config folder (created 0700) and a file in it.
QString GetConfigFolder();
QString GetConfigFilePath(const QString& name);

// Creates a folder (and its parents) and makes it private to the user
// (0700). True when the folder exists afterwards.
bool MakePrivateFolder(const QString& path);

// The default backup folder: the data folder's "BackupDb_6", worked out on
// the first call and kept for the rest of the process (the default of the
// setting backupFolder; SMDao::GetDefaultBackupFolder gives the same).
QString GetDefaultBackupFolderPath();

// Tests: put the program's folder elsewhere (empty: the real one again),
// forget the kept default backup folder, and forget every folder this process
// keeps (the chosen data folder too, read again from the store on next use).
void SetProgramFolderForTesting(const QString& folder);
void ResetDefaultBackupFolderForTesting();
void ResetFoldersForTesting();

} // namespace sorami
