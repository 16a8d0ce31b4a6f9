/*
 * Checks how the data folder is chosen: the program's own folder in USB mode, else the folder
 * stored as dataPath, else a private default under the user's data that is created when needed.
 * File paths such as that of Sorami.ini follow from this choice. The choice is held by the process
 * as well as in the setting, so tests that call SetDataFolder finish by passing an empty string,
 * which keeps their temporary folder from leaking into later tests.
 */
#include "core/DataFolder.h"
#include "core/IniFile.h"
#include "core/Registry.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;

namespace {
// Overrides the program folder for one scope. Declare it after the TempFolder it points to: it is
// then destroyed first, and the override is cleared even when an ASSERT leaves the test early.
struct ProgramFolder {
    explicit ProgramFolder(const QString& p) { SetProgramFolderForTesting(p); }
    ~ProgramFolder() { SetProgramFolderForTesting(QString()); }
};
} // namespace

TEST(DataFolder, DefaultIsPrivateFolderUnderUserData)
{
    const QString def = GetDefaultDataFolder();
    EXPECT_EQ(def, test::TestHome() + "/.local/share/Sorami2");
    EXPECT_TRUE(QFileInfo(def).isDir());
    EXPECT_EQ(test::FileMode(def), 0700);
    EXPECT_EQ(GetDataFilePath(), def);
    EXPECT_EQ(GetDataFilePath("Sorami.ini"), def + "/Sorami.ini");
    EXPECT_EQ(GetSettingsFilePath(), def + "/Sorami.ini");
    EXPECT_EQ(test::FileMode(GetConfigFolder()), 0700);
}

TEST(DataFolder, ChosenFolderThenFallbackWhenItVanishes)
{
    test::TempFolder chosen;
    SetDataFolder(chosen.path() + "/");
    EXPECT_EQ(GetAppRegString("dataPath", ""), chosen.path() + "/");
    EXPECT_EQ(GetDataFilePath("UserDb_6"), chosen.path() + "/UserDb_6");

    SetDataFolder(chosen.path() + "/does-not-exist");
    // With the chosen folder absent and the default deleted as well, the lookup has to fall back
    // and also make the default again.
    QDir(GetDefaultDataFolder()).removeRecursively();
    EXPECT_EQ(GetDataFilePath(), test::TestHome() + "/.local/share/Sorami2");
    EXPECT_TRUE(QFileInfo(GetDataFilePath()).isDir()) << "the default folder is created";
    SetDataFolder(QString());
}

// Another copy of the program that changes the setting does not move this
// one's files from under it; this one's own change is followed at once.
TEST(DataFolder, AChangeByAnotherCopyIsNotFollowed)
{
    test::TempFolder mine;
    test::TempFolder theirs;
    SetDataFolder(mine.path());
    EXPECT_EQ(GetDataFilePath(), mine.path());
    // The child process shares the stored setting but not this process's memory, so it follows its
    // own change while the parent keeps the folder it already uses.
    EXPECT_EQ(test::RunInChild([&] {
                  SetDataFolder(theirs.path());
                  return GetDataFilePath();
              }),
              theirs.path());
    EXPECT_EQ(GetAppRegString("dataPath", ""), theirs.path()) << "the other copy changed the setting";
    EXPECT_EQ(GetDataFilePath(), mine.path());
    EXPECT_EQ(GetSettingsFilePath(), mine.path() + "/Sorami.ini");

    SetDataFolder(theirs.path());
    EXPECT_EQ(GetDataFilePath(), theirs.path());
    SetDataFolder(QString());
}

TEST(DataFolder, UsbModeOnlyForOne)
{
    test::TempFolder program;
    test::TempFolder chosen;
    ProgramFolder pf(program.path());
    SetDataFolder(chosen.path());
    EXPECT_EQ(GetProgramFilePath(), program.path());
    EXPECT_EQ(GetProgramFilePath("UpdateHistory.txt"), program.path() + "/UpdateHistory.txt");

    // A marker value, to show that the output is left alone when the call returns false.
    QString folder = u"untouched"_s;
    EXPECT_FALSE(GetUsbModeFolder(folder));
    EXPECT_EQ(folder, "untouched");

    ASSERT_TRUE(IniWriteString(program.file("USBMode.ini"), "Main", "USBMode", "2"));
    EXPECT_FALSE(IsUsbMode());
    EXPECT_EQ(GetDataFilePath(), chosen.path());

    // The lower-case names must match the Main/USBMode entry written above whatever their case, so
    // its 2 gives way to 1.
    ASSERT_TRUE(IniWriteString(program.file("USBMode.ini"), "main", "usbmode", "1"));
    EXPECT_TRUE(IsUsbMode());
    EXPECT_TRUE(GetUsbModeFolder(folder));
    EXPECT_EQ(folder, program.path());
    EXPECT_EQ(GetDataFilePath("Sorami.ini"), program.path() + "/Sorami.ini") << "whatever dataPath says";
    SetDataFolder(QString());
}

TEST(DataFolder, ProgramFolderIsTheExecutablesFolder)
{
    EXPECT_EQ(GetProgramFilePath(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(GetProgramFilePath().endsWith('/'));
}

TEST(DataFolder, SqliteFileCheck)
{
    test::TempFolder dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return dir.file(name);
    };
    // The length is explicit because the signature's 16th byte is a NUL, which a plain C string
    // would drop.
    EXPECT_TRUE(IsSQLiteFile(write("a.db", QByteArray("SQLite format 3\0", 16))));
    EXPECT_FALSE(IsSQLiteFile(write("b.mdb", QByteArray("\x00\x01\x00\x00Standard Jet DB", 19))));
    EXPECT_FALSE(IsSQLiteFile(write("c", "SQLit")));
    EXPECT_FALSE(IsSQLiteFile(write("d", "sqlite format 3")));
    EXPECT_FALSE(IsSQLiteFile(dir.file("missing")));
}

TEST(DataFolder, DefaultBackupFolderIsKept)
{
    // The backup path is kept from its first use, so any earlier one is cleared here, and this one
    // is cleared at the end.
    ResetDefaultBackupFolderForTesting();
    const QString first = GetDefaultBackupFolderPath();
    EXPECT_EQ(first, GetDataFilePath("BackupDb_6"));
    test::TempFolder other;
    SetDataFolder(other.path());
    EXPECT_EQ(GetDefaultBackupFolderPath(), first);
    SetDataFolder(QString());
    ResetDefaultBackupFolderForTesting();
}
