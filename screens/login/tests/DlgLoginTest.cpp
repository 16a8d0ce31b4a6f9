// The login dialog on real ledger files in the private home: listing users of
// both generations, typed and remembered passwords, the earlier generation's
// copy, the data folder, and the buttons that only inform.

#include "screens/login/DlgLogin.h"
#include "DB/LedgerLock.h"
#include "screens/login/DlgNewUser.h"
#include "LoginTestFixture.h"

#include "DB/UserFiles.h"
#include "core/IniFile.h"
#include "controls/UiServices.h"
#include "testsupport/JetWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens;
using sorami::test::LoginDialogTest;

namespace {

QComboBox* Combo(CDialog& d) { return d.Item<QComboBox>(LoginId::User); }
QLineEdit* Password(CDialog& d) { return d.Item<QLineEdit>(LoginId::Password); }
QCheckBox* Remember(CDialog& d) { return d.Item<QCheckBox>(LoginId::Remember); }
// Goes through a real mouse click rather than a direct call of the handler, so a disabled button
// does nothing here either.
void Click(CDialog& d, LoginId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }

// The remembered password as stored, still encrypted. A missing entry and an emptied one both read
// as empty, which is what the tests for forgetting rely on.
QString IniText() { return IniReadString(GetSettingsFilePath(), u"User"_s, u"alice"_s, QString()); }

} // namespace

class DlgLoginTest : public LoginDialogTest {};

// Two users have files in the current folder and one only in an older folder; all three must be
// listed, with the last user of the settings preselected.
TEST_F(DlgLoginTest, ListsUsersOfBothGenerationsAndSelectsTheLastOne)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
    ASSERT_TRUE(MakeUser(u"bob"_s, u"pass2"_s));
    // carol's file lies only in an earlier generation's folder.
    ASSERT_TRUE(MakeUser(u"carol"_s, u"pass3"_s));
    const QString old = GetDataFilePath(u"UserDb_5"_s);
    ASSERT_TRUE(QDir().mkpath(old));
    // The rename moves the file, so carol can be found through the old folder alone.
    ASSERT_TRUE(QFile::rename(LedgerPath(u"carol"_s), old + u"/carol.db"_s));
    // Written before the dialog is built, so that the preselection can pick it up.
    WriteIniString(u"LastPos"_s, u"sLastUser"_s, u"bob"_s);

    CDlgLogin dlg(1);
    dlg.show();
    ASSERT_EQ(Combo(dlg)->count(), 3);
    QStringList ids;
    for (int i = 0; i < 3; ++i)
        ids << Combo(dlg)->itemText(i);
    EXPECT_TRUE(ids.contains(u"carol"_s));
    EXPECT_EQ(Combo(dlg)->currentText(), u"bob"_s);
    // entries() runs in the order of the combo box, so the row of the text is also the index of
    // the entry. Flag 1 marks a file found in an earlier folder.
    EXPECT_EQ(dlg.entries()[ids.indexOf(u"carol"_s)].flag, 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(dlg.windowTitle().startsWith(u"소라미2 로그인 - "_s));
    EXPECT_TRUE(dlg.Item<QLabel>(LoginId::FolderLabel)->text().startsWith(u"데이타폴더: "_s + GetDataFilePath()));

    // The prefix search ignores letter case.
    dlg.FillUserList(u"CA"_s);
    EXPECT_EQ(Combo(dlg)->currentText(), u"carol"_s);
    Shot(&dlg, u"DlgLogin"_s);
}

// After a wrong password the field is emptied for a new try. The next two tests check the
// opposite: when the password is not to blame, it stays.
TEST_F(DlgLoginTest, WrongPasswordIsRefusedAndTheFieldEmptied)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"secret"_s));
    CDlgLogin dlg(1);
    dlg.show();
    QTest::keyClicks(Password(dlg), u"wrong"_s);
    Click(dlg, LoginId::Login);
    EXPECT_EQ(boxes.lastText(), u"비밀번호가 틀립니다.!!!"_s);
    EXPECT_TRUE(Password(dlg)->text().isEmpty());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(GetDB()->IsOpen());

    // An empty password is asked for, not silently ignored.
    boxes.clear();
    Click(dlg, LoginId::Login);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"비밀번호를 입력하세요."_s);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(GetDB()->IsOpen());
}

// The lock has to be told apart from a password failure, or the user would go on retyping a
// password that is right.
TEST_F(DlgLoginTest, ALedgerInUseIsNotCalledAWrongPassword)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"secret"_s));
    // Another copy of the program holds the ledger.
    LedgerLock other;
    // The lock is taken on the path that SMDao gives for alice, the one the login will try to
    // open.
    ASSERT_EQ(other.Acquire(SMDao::GetUserDbPath(u"alice"_s, true)), LedgerLock::Result::Locked);
    CDlgLogin dlg(1);
    dlg.show();
    QTest::keyClicks(Password(dlg), u"secret"_s);
    Click(dlg, LoginId::Login);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(u"이미 열려 있습니다"_s)) << boxes.lastText().toStdString();
    // The typed text stays, which lets the second click below log in without any new typing.
    EXPECT_EQ(Password(dlg)->text(), u"secret"_s);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(GetDB()->IsOpen());

    // Once the other copy lets go, the same input logs in.
    other.Release();
    boxes.clear();
    Click(dlg, LoginId::Login);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_TRUE(GetDB()->IsOpen());
    GetDB()->Close();
}

TEST_F(DlgLoginTest, ADamagedLedgerIsNamedNotCalledAWrongPassword)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"secret"_s));
    const QString path = LedgerPath(u"alice"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The size is kept from before the cut, for the comparison at the end of the test.
    const QByteArray whole = file.readAll();
    // Half of the file is cut off, so its beginning is intact and the damage lies in what is
    // missing after it.
    ASSERT_TRUE(file.resize(whole.size() / 2));
    file.close();
    CDlgLogin dlg(1);
    dlg.show();
    QTest::keyClicks(Password(dlg), u"secret"_s);
    Click(dlg, LoginId::Login);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(u"가계부 파일이 손상되어 열지 않았습니다."_s))
        << boxes.lastText().toStdString();
    // The message has to lead the user to the backups, so it names their folder.
    EXPECT_TRUE(boxes.lastText().contains(SMDao::GetBackupFolder()));
    EXPECT_EQ(Password(dlg)->text(), u"secret"_s);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(GetDB()->IsOpen());
    // Still exactly half the size: the refused login neither repaired nor replaced the damaged
    // file.
    EXPECT_EQ(QFileInfo(path).size(), whole.size() / 2);
}

// Walks through the missing inputs one by one, then logs in with the same dialog to show that the
// refusals left it usable.
TEST_F(DlgLoginTest, MissingIdOrPasswordIsNamed)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
    CDlgLogin dlg(1);
    dlg.show();
    // The focus check further down needs a window that is really on screen, since Qt gives the
    // keyboard focus only to a widget in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    // No id chosen (the list is empty or nothing is selected): the id is
    // named first, whatever the password.
    struct Case {
        bool idChosen;
        QString password;
        QString message;
    };
    const QString noId = u"아이디를 선택하세요.\n\n사용자가 없으면 [새 사용자]를 눌러 만드세요."_s;
    const QString noPassword = u"비밀번호를 입력하세요."_s;
    // The order matters: the last row has an id but no password, and the focus check after the
    // loop depends on that state.
    const Case cases[] = {
        {false, QString(), noId},
        {false, u"pass1"_s, noId},
        {true, QString(), noPassword},
    };
    for (const Case& c : cases) {
        // Index -1 clears the selection of a combo box; 0 is alice, the only user.
        Combo(dlg)->setCurrentIndex(c.idChosen ? 0 : -1);
        Password(dlg)->setText(c.password);
        boxes.clear();
        Click(dlg, LoginId::Login);
        EXPECT_EQ(boxes.count(), 1) << c.message.toStdString();
        EXPECT_EQ(boxes.lastText(), c.message);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(GetDB()->IsOpen());
    }
    // The field that is missing gets the focus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Password(dlg)->hasFocus(); }, 10000));

    // Both given: the login goes ahead.
    Combo(dlg)->setCurrentIndex(0);
    Password(dlg)->setText(u"pass1"_s);
    boxes.clear();
    Click(dlg, LoginId::Login);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dlg.result(), int(CDialog::IDOK));
    EXPECT_TRUE(GetDB()->IsOpen());
}

// Two logins in a row: the first ticks the box and must store the password encrypted, the second
// leaves it unticked and must remove the stored value.
TEST_F(DlgLoginTest, RememberedPasswordIsStoredEncryptedAndRemovedWhenNotTicked)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"s3cret-pw"_s));
    {
        CDlgLogin dlg(1);
        dlg.show();
        QTest::keyClicks(Password(dlg), u"s3cret-pw"_s);
        Remember(dlg)->setChecked(true);
        Click(dlg, LoginId::Login);
        ASSERT_EQ(dlg.result(), int(CDialog::IDOK));
        EXPECT_TRUE(GetDB()->IsOpen());
        EXPECT_EQ(g_CurrentUserId, u"alice"_s);
    }
    // Closed between the two logins, so that the second one opens the ledger anew.
    GetDB()->Close();
    QFile ini(GetSettingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The raw bytes of the whole settings file are searched, so the plain text would be found
    // under any section or key, not just where the dialog is expected to write.
    const QByteArray bytes = ini.readAll();
    EXPECT_FALSE(bytes.contains("s3cret-pw")); // never in the clear
    const QString stored = IniText();
    ASSERT_FALSE(stored.isEmpty());
    // The user id takes part in the decryption, so the value has to be read back under the name it
    // was stored for.
    EXPECT_EQ(DecryptWithMachineKey(u"alice"_s, stored), u"s3cret-pw"_s);
    EXPECT_EQ(GetIniString(u"LastPos"_s, u"sLastUser"_s), u"alice"_s);

    // Logging in without the tick forgets it.
    {
        // A fillIn of 0 leaves the field empty and the box unticked even though a stored password
        // exists. The click below therefore logs in without the tick and sets off the removal.
        CDlgLogin dlg(0);
        dlg.show();
        EXPECT_TRUE(Password(dlg)->text().isEmpty()); // after a logout nothing is filled in
        EXPECT_FALSE(Remember(dlg)->isChecked());
        QTest::keyClicks(Password(dlg), u"s3cret-pw"_s);
        Click(dlg, LoginId::Login);
        ASSERT_EQ(dlg.result(), int(CDialog::IDOK));
    }
    EXPECT_TRUE(IniText().isEmpty());
}

// A failure to remember the password must not stop the login; it costs only the stored value, and
// a box says so.
TEST_F(DlgLoginTest, WithoutTheUserSecretThePasswordIsNotRememberedAndTheUserIsTold)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"s3cret-pw"_s));
    // A folder where the secret should be: it can be neither read nor made.
    const QString secret = GetConfigFilePath(u"machine.key"_s);
    // A file already there has to go first, because mkpath() cannot make a folder where a file of
    // the same name stands.
    QFile::remove(secret);
    ASSERT_TRUE(QDir().mkpath(secret));
    {
        CDlgLogin dlg(1);
        dlg.show();
        QTest::keyClicks(Password(dlg), u"s3cret-pw"_s);
        Remember(dlg)->setChecked(true);
        Click(dlg, LoginId::Login);
        ASSERT_EQ(dlg.result(), int(CDialog::IDOK)); // the login itself goes on
    }
    // Nothing may be stored, not even under some weaker key, when the secret cannot be had.
    EXPECT_TRUE(IniText().isEmpty());
    EXPECT_TRUE(boxes.lastText().startsWith(u"비밀번호를 기억하지 못했습니다."_s));
    EXPECT_TRUE(boxes.lastText().contains(secret));
    // Takes the blocking folder away again, since no secret could be made while it is there.
    QDir(secret).removeRecursively();
}

TEST_F(DlgLoginTest, ValueUnderTheOldFallbackKeyIsNeitherUsedNorKept)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pw1234"_s));
    // What an older build stored when it could not make the secret: the
    // key came from Sorami.ini alone.
    QByteArray m;
    for (QChar c : u"pw1234"_s)
        m.append(char(c.unicode())).append('\0');
    m.append(2, '\0');
    // Pads with zeros to a multiple of 16. Here 6 characters give 12 bytes, 14 with the
    // terminator, and (14 / 16 + 1) * 16 - 14 = 2 more make 16. A length already on the boundary
    // would get a whole further block.
    m.append((m.size() / 16 + 1) * 16 - m.size(), '\0');
    QByteArray cipher;
    ASSERT_TRUE(AesCryptBuffer(true, detail::FallbackKey(u"alice"_s), m, cipher));
    WriteIniString(u"User"_s, u"alice"_s, BytesToHex(cipher));
    // With the secret available, a rejected value can only be due to the key it was made with.
    ASSERT_TRUE(UserSecretAvailable());

    // With 0 a usable password would start the automatic login, so the idle timer below shows that
    // the value was turned down.
    bLoginFillin.Set(0);
    CDlgLogin dlg(1);
    dlg.show();
    EXPECT_TRUE(Password(dlg)->text().isEmpty());
    EXPECT_FALSE(Remember(dlg)->isChecked());
    EXPECT_FALSE(dlg.autoLoginTimer()->isActive());
    // Building and showing the dialog is enough to drop the old value; no login is needed for it.
    EXPECT_TRUE(IniText().isEmpty());
}

// The same stored password meets three situations: the setting that only fills in, the Ctrl key
// held, and neither of them. Only the last may log in without a click.
TEST_F(DlgLoginTest, RememberedPasswordLogsInByItselfUnlessOnlyFillingIn)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pw1234"_s));
    WriteIniString(u"User"_s, u"alice"_s,
                   EncryptWithMachineKey(u"alice"_s, u"pw1234"_s));
    {
        // Set to 1, the password is filled in and the box ticked, but the timer stays off.
        bLoginFillin.Set(1);
        CDlgLogin dlg(1);
        dlg.show();
        EXPECT_EQ(Password(dlg)->text(), u"pw1234"_s);
        EXPECT_TRUE(Remember(dlg)->isChecked());
        EXPECT_FALSE(dlg.autoLoginTimer()->isActive());
    }
    {
        bLoginFillin.Set(0);
        services->desktop.ctrlDown = [] { return true; };
        CDlgLogin dlg(1);
        dlg.show();
        EXPECT_FALSE(dlg.autoLoginTimer()->isActive()); // Ctrl held
    }
    {
        // Answered explicitly, so that the real keyboard of the machine running the test has no
        // say.
        services->desktop.ctrlDown = [] { return false; };
        CDlgLogin dlg(1);
        // The timer needs a running event loop. exec() provides one and returns only when the
        // dialog closes, so a login that never starts would hang here.
        dlg.exec(); // the timer closes it
        EXPECT_EQ(dlg.result(), int(CDialog::IDOK));
        EXPECT_TRUE(GetDB()->IsOpen());
    }
}

// Answers the upgrade question first with no, then with yes. The second half also proves that the
// refusal left the old file fit for another try.
TEST_F(DlgLoginTest, EarlierGenerationFileIsCopiedAndKeptOnlyWhenConfirmed)
{
    ASSERT_TRUE(MakeUser(u"carol"_s, u"pass3"_s));
    const QString old = GetDataFilePath(u"UserDb_5"_s);
    ASSERT_TRUE(QDir().mkpath(old));
    ASSERT_TRUE(QFile::rename(LedgerPath(u"carol"_s), old + u"/carol.db"_s));

    {
        CDlgLogin dlg(1);
        dlg.show();
        QTest::keyClicks(Password(dlg), u"pass3"_s);
        // The answer is queued before the click, because the box comes up and is answered while
        // the click is still being handled.
        boxes.answer(IDNO); // "에러 메시지가 없었다면 [예]를 누르세요"
        Click(dlg, LoginId::Login);
        EXPECT_TRUE(boxes.lastText().startsWith(u"DB구조가 변경되어 업그레이드 작업을 수행하였습니다."_s));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(GetDB()->IsOpen());
        // After a no, the copy in the current folder must be gone. If it stayed, the next login
        // would find it there instead of the untouched original.
        EXPECT_FALSE(QFileInfo::exists(LedgerPath(u"carol"_s)));
        EXPECT_TRUE(QFileInfo::exists(old + u"/carol.db"_s));
    }
    {
        CDlgLogin dlg(1);
        dlg.show();
        QTest::keyClicks(Password(dlg), u"pass3"_s);
        boxes.answer(IDYES);
        Click(dlg, LoginId::Login);
        EXPECT_EQ(dlg.result(), int(CDialog::IDOK));
        EXPECT_TRUE(GetDB()->IsOpen());
        EXPECT_TRUE(QFileInfo::exists(LedgerPath(u"carol"_s)));
    }
    GetDB()->Close();
    // SQLite's own check of the whole file answers "ok" only when it finds no damage, so the copy
    // is more than merely present.
    EXPECT_EQ(Sqlite(LedgerPath(u"carol"_s), u"pragma integrity_check"_s), u"ok"_s);
}

// With an empty user list, the login opens the new-user dialog by itself, and creating a user
// there completes the login without the password being typed again.
TEST_F(DlgLoginTest, NoUserOpensTheNewUserDialogAndCreatingOneLogsIn)
{
    CDlgLogin dlg(1);
    // Has to be set up before DoModal(), which does not return until the nested dialog has been
    // dealt with.
    OnNextModal(
        [](QWidget* w) {
            auto* nu = qobject_cast<CDlgNewUser*>(w);
            // A failing ASSERT leaves only this lambda, not the test, but it does keep the lines
            // below from using a null pointer.
            ASSERT_NE(nu, nullptr);
            Shot(nu, u"DlgNewUser"_s);
            nu->Item<QLineEdit>(NewUserId::Name)->setText(u"dave"_s);
            nu->Item<QLineEdit>(NewUserId::Password)->setText(u"pw-dave"_s);
            nu->Item<QLineEdit>(NewUserId::Confirm)->setText(u"pw-dave"_s);
            QTest::mouseClick(nu->Item<QPushButton>(NewUserId::Create), Qt::LeftButton);
        },
        &dlg);
    const int r = dlg.DoModal();
    EXPECT_EQ(r, int(CDialog::IDOK));
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_EQ(g_CurrentUserId, u"dave"_s);
    EXPECT_TRUE(QFileInfo::exists(LedgerPath(u"dave"_s)));
    // Read and write for the owner and nothing for anyone else, as an octal mode.
    EXPECT_EQ(test::FileMode(LedgerPath(u"dave"_s)), 0600);
    EXPECT_TRUE(boxes.lastText().startsWith(u"가계부 데이타 파일의 정보는"_s));
}

// Covers both ways of backing out: quitting the login itself, and cancelling the new-user dialog
// opened from it.
TEST_F(DlgLoginTest, CancelLeavesNothingOpen)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
    CDlgLogin dlg(1);
    dlg.show();
    QTest::keyClicks(Password(dlg), u"pass1"_s);
    Click(dlg, LoginId::Quit);
    EXPECT_EQ(dlg.result(), int(CDialog::IDCANCEL));
    EXPECT_FALSE(GetDB()->IsOpen());
    // The last user is recorded by a login that succeeded, not by one that was only typed in.
    EXPECT_TRUE(GetIniString(u"LastPos"_s, u"sLastUser"_s).isEmpty());

    // The new-user dialog cancelled leaves the login open.
    CDlgLogin again(1);
    again.show();
    // The handler needs no more than the Cancel button, so a cast to the common base class will
    // do.
    OnNextModal([](QWidget* w) { QTest::mouseClick(static_cast<CDialog*>(w)->Item<QPushButton>(CDialog::IDCANCEL), Qt::LeftButton); },
                &again);
    Click(again, LoginId::NewUser);
    EXPECT_TRUE(again.isVisible());
}

TEST_F(DlgLoginTest, UnwritableDataFolderIsReported)
{
    // /proc takes no new files, not even from root.
    SetDataFolder(u"/proc"_s);
    CDlgLogin dlg(1);
    dlg.show();
    // Other boxes may follow the first, so the count has only a lower bound and the text is taken
    // from the first box instead of the last.
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.shown().first().text,
              u"/proc\n\n폴더는 소라미2의 데이타폴더로 지정되어 있으나 데이타저장 권한이 없습니다.\n\n"
                             "[데이타 폴더 변경]을 눌러서 파일쓰기가 가능한 폴더로 변경하시기 바랍니다."_s);
    EXPECT_TRUE(dlg.Item<QLabel>(LoginId::FolderLabel)->text().contains(u"데이타폴더에 데이타저장권한이 없습니다. 폴더를 변경하세요!"_s));
    Shot(&dlg, u"DlgLogin_unwritable"_s);
    dlg.hide();
}

// One dialog goes through four clicks: the folder already in use, an unwritable one, a good one,
// and a cancelled picker.
TEST_F(DlgLoginTest, DataFolderChangeMovesTheFilesAndRefusesBadChoices)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
    const QString before = GetDataFilePath();
    test::TempFolder target;
    // Handed out one per click, in this order; once they are used up, the picker reports a cancel.
    QList<QString> answers{before, u"/proc"_s, target.path()};
    int asked = 0;
    shell.pickFolder = [&](QWidget*, const QString& caption, QString& folder) {
        EXPECT_EQ(caption, u"데이타 폴더를 지정하세요"_s);
        EXPECT_EQ(folder, GetDataFilePath()); // starts at the current folder
        if (asked >= answers.size())
            return false;
        folder = answers[asked++];
        return true;
    };
    CDlgLogin dlg(1);
    dlg.show();
    Click(dlg, LoginId::ChangeFolder);
    EXPECT_EQ(boxes.lastText(), u"현재 지정된 폴더와 같습니다."_s);
    Click(dlg, LoginId::ChangeFolder);
    EXPECT_EQ(boxes.lastText(),
              u"/proc\n\n폴더는 데이타저장이 되지 않는 폴더이므로 파일 쓰기가 가능한 폴더로 다시 지정하세요."_s);
    // Both refusals must leave the setting alone. Only the third answer may change it.
    EXPECT_EQ(GetDataFilePath(), before);

    Click(dlg, LoginId::ChangeFolder);
    EXPECT_EQ(GetDataFilePath(), target.path());
    // The ledger moves with its subfolder, so it is looked for under UserDb_6 of the new folder
    // and not directly in it.
    EXPECT_TRUE(QFileInfo::exists(target.path() + u"/UserDb_6/alice.db"_s));
    ASSERT_EQ(Combo(dlg)->count(), 1);
    EXPECT_EQ(Combo(dlg)->currentText(), u"alice"_s);
    EXPECT_TRUE(dlg.Item<QLabel>(LoginId::FolderLabel)->text().contains(target.path()));
    // The cancelled picker changes nothing.
    Click(dlg, LoginId::ChangeFolder);
    EXPECT_EQ(GetDataFilePath(), target.path());
}

TEST_F(DlgLoginTest, UsbModeDisablesTheFolderButtonAndShowsIt)
{
    test::TempFolder program;
    QFile usb(program.file(u"USBMode.ini"_s));
    ASSERT_TRUE(usb.open(QIODevice::WriteOnly));
    usb.write("[Main]\nUSBMode=1\n");
    usb.close();
    // The program folder is redirected before the dialog is built, so that the dialog finds the
    // USBMode.ini just written.
    SetProgramFolderForTesting(program.path());
    CDlgLogin dlg(1);
    dlg.show();
    EXPECT_FALSE(dlg.GetDlgItem(LoginId::ChangeFolder)->isEnabled());
    EXPECT_TRUE(dlg.Item<QLabel>(LoginId::FolderLabel)->text().contains(u"USB모드로 사용중"_s));
}

TEST_F(DlgLoginTest, InformingButtons)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
    QList<QUrl> opened;
    bool openerWorks = true;
    // Both variables are captured by reference, so clearing openerWorks later makes this same
    // function report a failure.
    shell.openUrl = [&](const QUrl& url) {
        opened.append(url);
        return openerWorks;
    };
    CDlgLogin dlg(1);
    dlg.show();
    // The USB guide speaks of this system: the program's real folder, the
    // USBMode.ini to put beside it, the data kept beside it; no Windows
    // folders.
    test::TempFolder program;
    SetProgramFolderForTesting(program.path());
    Click(dlg, LoginId::UsbGuide);
    const QString guide = boxes.lastText();
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_ICONINFORMATION));
    EXPECT_TRUE(guide.contains(program.path())) << guide.toStdString();
    EXPECT_TRUE(guide.contains(u"USBMode.ini"_s));
    EXPECT_TRUE(guide.contains(u"[Main]\nUSBMode=1"_s));
    EXPECT_TRUE(guide.contains(u"~/.local/share/Sorami2"_s));
    for (const char* windows : {"C:\\", "c:\\", "Program Files", "윈도우", "비스타"})
        EXPECT_FALSE(guide.contains(QString::fromUtf8(windows), Qt::CaseInsensitive)) << windows;
    SetProgramFolderForTesting(QString());
    // The guide has already raised a box, so the checks below compare against this count and not
    // against zero.
    const int shown = boxes.count();
    Click(dlg, LoginId::OpenFolder);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), SMDao::GetUserDbFolder(true));
    EXPECT_EQ(boxes.count(), shown);
    // No program opens folders: the user is told which folder to open.
    openerWorks = false;
    Click(dlg, LoginId::OpenFolder);
    ASSERT_EQ(boxes.count(), shown + 1);
    EXPECT_EQ(boxes.lastText(),
              u"데이타 폴더를 열 수 없습니다.\n\n"_s + SMDao::GetUserDbFolder(true)
                  + u"\n\n폴더를 여는 프로그램(파일 관리자)이 없거나 실행되지 않았습니다. 위 폴더를 직접 열어 보세요."_s);
    EXPECT_FALSE(GetDB()->IsOpen());
}

// The first-generation button: picker, pre-check, masked password, migration
// under a wait cursor, the new id selected. Cancel anywhere does nothing.
TEST_F(DlgLoginTest, OldLedgerButtonMigratesAndSelectsTheNewUser)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
    sorami::test::TempFolder old;
    // The smallest old ledger this test needs: one version row and one account row, written as a
    // real password-protected Jet 4 file.
    QList<jetfixture::Table> tables = {jetfixture::FirstGenerationTable(u"t_version"_s),
                                       jetfixture::FirstGenerationTable(u"t_account"_s)};
    tables[0].rows = {{1, u"11"_s}};
    tables[1].rows = {{1, 1, u"옛 지갑"_s, QString(), 1000.0, 0.0, QString(), QString(), QString(), 0.0,
                       0.0, 0, QString()}};
    jetfixture::Options options;
    options.password = u"old1"_s;
    // The name has two dots on purpose. Only the last suffix is dropped, so the new user id
    // becomes "bob.2008" and not "bob".
    const QString mdb = old.path() + u"/bob.2008.mdb"_s;
    ASSERT_TRUE(jetfixture::WriteJet4File(mdb, tables, options));

    QString picked;
    QStringList pickerCalls;
    // The picker returns whatever picked holds at that moment, so the test steers each click by
    // changing the variable. It starts empty, which stands for a cancel.
    ui::SetFilePicker([&](QWidget*, const QString&, const QString& folder, const QString& filter, bool save) {
        // Each call is noted as folder and filter, with a suffix for a save dialog. The comparison
        // below has no suffix, so it also proves that a file to open was asked for.
        pickerCalls << folder + u'|' + filter + (save ? u"|save"_s : QString());
        return picked;
    });
    QStringList asked;
    QString typed;
    bool answer = true;
    services->desktop.askText = [&](QWidget*, const QString& title, bool masked, QString& text) {
        asked << title + (masked ? u"|masked"_s : QString());
        EXPECT_TRUE(text.isEmpty());
        text = typed;
        return answer;
    };

    CDlgLogin dlg(0);
    dlg.show();
    const int boxesBefore = boxes.count();

    // Cancel at the picker, then at the password: nothing.
    Click(dlg, LoginId::MoveOldDb);
    ASSERT_EQ(pickerCalls.size(), 1);
    EXPECT_EQ(pickerCalls[0], QDir::homePath() + u'|'
                                  + ui::QtFilterFromWindows(u"MS Access Database (*.mdb) |*.mdb| All Files(*.*)|*.*||"_s));
    EXPECT_TRUE(pickerCalls[0].contains(u"*.mdb"_s));
    picked = mdb;
    answer = false;
    Click(dlg, LoginId::MoveOldDb);
    // One entry after two clicks: the cancelled picker ended the first attempt before any password
    // was asked for.
    EXPECT_EQ(asked, QStringList{u"이전할 소라미1의 비밀번호:|masked"_s});
    EXPECT_EQ(boxes.count(), boxesBefore);
    EXPECT_FALSE(QFileInfo::exists(LedgerPath(u"bob.2008"_s)));

    // A file that has gone.
    picked = old.path() + u"/gone.mdb"_s;
    Click(dlg, LoginId::MoveOldDb);
    EXPECT_EQ(boxes.lastText(), picked + u"\n\n파일이 없습니다."_s);

    // The right password: the new user is listed and selected.
    picked = mdb;
    answer = true;
    typed = u"old1"_s;
    Click(dlg, LoginId::MoveOldDb);
    EXPECT_EQ(boxes.lastText(), u"[bob.2008] 사용자의 DB가 이전되었습니다."_s);
    EXPECT_EQ(Combo(dlg)->currentText(), u"bob.2008"_s);
    // alice and the migrated user; the cancelled and failed attempts before have added no entries.
    EXPECT_EQ(Combo(dlg)->count(), 2);
    EXPECT_FALSE(GetDB()->IsOpen());
    // The password of the old file carries over to the new ledger, so the user has no new one to
    // learn.
    EXPECT_TRUE(PasswordOpens(u"bob.2008"_s, u"old1"_s));

    // Again: the pre-check refuses before the password is asked.
    asked.clear();
    Click(dlg, LoginId::MoveOldDb);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(boxes.lastText().startsWith(u"'bob.2008' 아이디가 소라미2에 이미 있습니다."_s));
    // The picker is shared by the whole process and refers to local variables of this test, so it
    // must be removed before they go out of scope.
    ui::SetFilePicker({});
}
