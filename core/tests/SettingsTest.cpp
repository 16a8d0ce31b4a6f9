/*
 * Checks the global setting variables and the ini functions beneath them. A variable reads its key
 * from the settings file on the first Get and answers from memory after that, while Set changes
 * both, so several tests write to the file directly to tell the two sources apart. Per-user
 * variables also follow the section chosen at login, and the file itself follows the data folder.
 * Since the variables are global, a value left in memory would carry over to the next test without
 * a reset.
 */
#include "core/DataFolder.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

TEST(Settings, FreshFolderGivesEveryDefault)
{
    struct Case {
        CIntVariable* v;
        const char* section;
        const char* key;
        int def;
    };
    // __SECTION__ is the section that per-user variables have before a login sets one.
    const Case cases[] = {
        {&bOneInstance, "Main", "bOneInstance", 1},         {&Money4Digit, "Main", "Money4Digit", 0},
        {&bBasisDay, "Main", "bBasisDay", 1},               {&bRunAutoupdate, "Main", "bRunAutoupdate", 1},
        {&iCalMode, "__SECTION__", "iCalMode", 0},          {&iJango1, "__SECTION__", "iJango1", -1},
        {&iJango2, "__SECTION__", "iJango2", -1},           {&bAppendSum, "__SECTION__", "bAppendSum", 1},
        {&bBackupMDB, "Main", "bBackupMDB", 1},             {&bTransMoneyFocus, "Main", "bTransMoneyFocus", 0},
        {&bUseItemAutocomp, "Main", "bUseItemAutocomp", 1}, {&bLoginFillin, "Main", "bLoginFillin", 0},
        {&bDollorDot, "Main", "bDollorDot", 0},             {&bAllowZero, "Main", "bAllowZero", 0},
        {&lastIncomeAccount, "", "lastIncomeAccount", -1},  {&lastPayAccount, "", "lastPayAccount", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v->Section(), QString::fromLatin1(c.section)) << c.key;
        EXPECT_EQ(c.v->Key(), QString::fromLatin1(c.key));
        EXPECT_EQ(c.v->Get(), c.def) << c.key;
    }
    EXPECT_EQ(backupFolder.Get(), GetDataFilePath("BackupDb_6"));
    // No server is configured until the user sets one: nothing is sent.
    EXPECT_EQ(serverAddress.Key(), "serverAddress");
    EXPECT_EQ(serverAddress.Get(), "");
    EXPECT_EQ(mobileAddress.Key(), "mobileAddress");
    EXPECT_EQ(mobileAddress.Get(), "");
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath())) << "reading creates nothing";

    // The first Set creates the file with its section and key.
    bBasisDay.Set(25);
    EXPECT_EQ(IniReadString(GetSettingsFilePath(), "Main", "bBasisDay"), "25");
    EXPECT_EQ(bBasisDay.Get(), 25);
}

TEST(Settings, ReadOnceThenFromMemory)
{
    WriteIniInt("Main", "Money4Digit", 1);
    EXPECT_EQ(Money4Digit.Get(), 1);
    WriteIniInt("Main", "Money4Digit", 0); // behind the variable's back
    EXPECT_EQ(Money4Digit.Get(), 1);
    // Load makes the variable read the file again; Get alone would keep answering 1.
    Money4Digit.Load();
    EXPECT_EQ(Money4Digit.Get(), 0);
}

TEST(Settings, IsOnOnlyForOne)
{
    // A stored 2 or -1 is off as well, so IsOn is not a test for nonzero.
    for (int stored : {2, -1, 0}) {
        WriteIniInt("Main", "bAllowZero", stored);
        bAllowZero.Load();
        EXPECT_FALSE(bAllowZero.IsOn()) << stored;
    }
    bAllowZero.Set(1);
    EXPECT_TRUE(bAllowZero.IsOn());
}

TEST(Settings, StringVariableKeepsDefaultForEmptyKey)
{
    CStringVariable v("Main", "someText", "기본");
    WriteIniString("Main", "someText", "");
    EXPECT_EQ(v.Get(), u"기본"_s);
    v.Set("새 값");
    // A second variable on the same key has nothing in memory yet, so it shows what Set wrote to
    // the file.
    CStringVariable w("Main", "someText", "x");
    EXPECT_EQ(w.Get(), u"새 값"_s);
    // Values are read up to 2047 characters.
    v.Set(QString(3000, u'a'));
    CStringVariable z("Main", "someText", "x");
    EXPECT_EQ(z.Get().size(), 2047);
}

TEST(Settings, PerUserSectionsFollowTheLogin)
{
    // Changing the section makes the variable forget its value and read anew: -1 for A, 17 once
    // set, -1 again for B, then 17 from A's section.
    SetUserSettingsSection("userA");
    EXPECT_EQ(iJango1.Get(), -1);
    iJango1.Set(17);
    EXPECT_EQ(IniReadInt(GetSettingsFilePath(), "userA", "iJango1", 0), 17);
    SetUserSettingsSection("userB");
    EXPECT_EQ(iJango1.Get(), -1) << "user B sees B's own value, not A's";
    iJango1.Set(5);
    SetUserSettingsSection("userA");
    EXPECT_EQ(iJango1.Get(), 17);
    // The same section again keeps the value in memory.
    WriteIniInt("userA", "iJango1", 99);
    // A reload here would give the 99 just written to the file.
    SetUserSettingsSection("userA");
    EXPECT_EQ(iJango1.Get(), 17);
}

TEST(Settings, SettingsFollowTheDataFolder)
{
    test::TempFolder other;
    WriteIniString("Main", "x", "first");
    SetDataFolder(other.path());
    EXPECT_EQ(GetSettingsFilePath(), other.file("Sorami.ini"));
    EXPECT_EQ(GetIniString("Main", "x", "none"), "none");
    WriteIniString("Main", "x", "second");
    EXPECT_EQ(IniReadString(other.file("Sorami.ini"), "Main", "x"), "second");
    // No folder name means the default folder again, whose file still holds the first value.
    SetDataFolder(QString());
    EXPECT_EQ(GetIniString("Main", "x"), "first");
}

TEST(Settings, GetIniStringCutsAt4095)
{
    const QString big(5000, u'z');
    WriteIniString("import", "preset", big);
    EXPECT_EQ(GetIniString("import", "preset").size(), 4095);
    // The limit lies in GetIniString and not in the file: reading through the section object
    // returns all 5000 characters.
    EXPECT_EQ(CIniSection("import", GetSettingsFilePath()).GetString("preset"), big);
    EXPECT_TRUE(DeleteIniKey("import", "preset"));
    EXPECT_EQ(GetIniString("import", "preset", "gone"), "gone");
}

TEST(Settings, EngineFileEditedByHandReadsBack)
{
    bBasisDay.Set(25);
    backupFolder.Set("/백업");
    SetUserSettingsSection("hong");
    iJango1.Set(3);
    // The user edits the file on Windows: a comment, other case, CRLF, and
    // saves it as UTF-16LE with a mark.
    QFile f(GetSettingsFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // The line ends come last, so that the break added by the first replace becomes CRLF too. The
    // blanks around the equals sign and after 10 must not disturb the value.
    text.replace("[Main]", "; edited\n[MAIN]").replace("bBasisDay=25", "BBASISDAY = 10 ").replace("\n", "\r\n");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("\xFF\xFE", 2);
    // Written in the machine's byte order, two bytes per unit, so the mark above fits a
    // little-endian machine.
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.close();

    // Without this reset the reads below would answer from memory and prove nothing about the
    // edited file.
    ResetAllSettingsForTesting();
    // Written as hong above: section names match regardless of case.
    SetUserSettingsSection("HONG");
    EXPECT_EQ(bBasisDay.Get(), 10);
    EXPECT_EQ(backupFolder.Get(), u"/백업"_s);
    EXPECT_EQ(iJango1.Get(), 3);
    // The next write keeps the edit and goes back to UTF-8.
    bAllowZero.Set(1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    // Starting with the semicolon also shows that the UTF-16 mark is gone.
    EXPECT_TRUE(after.startsWith("; edited\r\n[MAIN]\r\n")) << after.left(40).toStdString();
    EXPECT_TRUE(after.contains("bAllowZero=1\r\n"));
}
