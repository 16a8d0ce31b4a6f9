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

using namespace sorami;
using namespace sorami::app;
using sorami::test::LoginDialogTest;

namespace {

QComboBox* Combo(CDialog& d) { return d.Item<QComboBox>(LoginId::User); }
QLineEdit* Password(CDialog& d) { return d.Item<QLineEdit>(LoginId::Password); }
QCheckBox* Remember(CDialog& d) { return d.Item<QCheckBox>(LoginId::Remember); }
void Click(CDialog& d, LoginId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }

QString IniText() { return IniReadString(GetSettingsFilePath(), QStringLiteral("User"), QStringLiteral("alice"), QString()); }

} // namespace

class DlgLoginTest : public LoginDialogTest {};

TEST_F(DlgLoginTest, ListsUsersOfBothGenerationsAndSelectsTheLastOne)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pass1")));
    ASSERT_TRUE(MakeUser(QStringLiteral("bob"), QStringLiteral("pass2")));
    // carol's file lies only in an earlier generation's folder.
    ASSERT_TRUE(MakeUser(QStringLiteral("carol"), QStringLiteral("pass3")));
    const QString old = GetDataFilePath(QStringLiteral("UserDb_5"));
    ASSERT_TRUE(QDir().mkpath(old));
    ASSERT_TRUE(QFile::rename(LedgerPath(QStringLiteral("carol")), old + QStringLiteral("/carol.db")));
    WriteIniString(QStringLiteral("LastPos"), QStringLiteral("sLastUser"), QStringLiteral("bob"));

    CDlgLogin dlg(1);
    dlg.show();
    ASSERT_EQ(Combo(dlg)->count(), 3);
    QStringList ids;
    for (int i = 0; i < 3; ++i)
        ids << Combo(dlg)->itemText(i);
    EXPECT_TRUE(ids.contains(QStringLiteral("carol")));
    EXPECT_EQ(Combo(dlg)->currentText(), QStringLiteral("bob"));
    EXPECT_EQ(dlg.entries()[ids.indexOf(QStringLiteral("carol"))].flag, 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(dlg.windowTitle().startsWith(QStringLiteral("소라미2 로그인 - ")));
    EXPECT_TRUE(dlg.Item<QLabel>(LoginId::FolderLabel)->text().startsWith(QStringLiteral("데이타폴더: ") + GetDataFilePath()));

    // The prefix search ignores letter case.
    dlg.FillUserList(QStringLiteral("CA"));
    EXPECT_EQ(Combo(dlg)->currentText(), QStringLiteral("carol"));
    Shot(&dlg, QStringLiteral("DlgLogin"));
}

TEST_F(DlgLoginTest, WrongPasswordIsRefusedAndTheFieldEmptied)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("secret")));
    CDlgLogin dlg(1);
    dlg.show();
    QTest::keyClicks(Password(dlg), QStringLiteral("wrong"));
    Click(dlg, LoginId::Login);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("비밀번호가 틀립니다.!!!"));
    EXPECT_TRUE(Password(dlg)->text().isEmpty());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(GetDB()->IsOpen());

    // An empty password is asked for, not silently ignored.
    boxes.clear();
    Click(dlg, LoginId::Login);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("비밀번호를 입력하세요."));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(GetDB()->IsOpen());
}

TEST_F(DlgLoginTest, ALedgerInUseIsNotCalledAWrongPassword)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("secret")));
    // Another copy of the program holds the ledger.
    LedgerLock other;
    ASSERT_EQ(other.Acquire(SMDao::GetUserDbPath(QStringLiteral("alice"), true)), LedgerLock::Result::Locked);
    CDlgLogin dlg(1);
    dlg.show();
    QTest::keyClicks(Password(dlg), QStringLiteral("secret"));
    Click(dlg, LoginId::Login);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("이미 열려 있습니다"))) << boxes.lastText().toStdString();
    EXPECT_EQ(Password(dlg)->text(), QStringLiteral("secret"));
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
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("secret")));
    const QString path = LedgerPath(QStringLiteral("alice"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    ASSERT_TRUE(file.resize(whole.size() / 2));
    file.close();
    CDlgLogin dlg(1);
    dlg.show();
    QTest::keyClicks(Password(dlg), QStringLiteral("secret"));
    Click(dlg, LoginId::Login);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("가계부 파일이 손상되어 열지 않았습니다.")))
        << boxes.lastText().toStdString();
    EXPECT_TRUE(boxes.lastText().contains(SMDao::GetBackupFolder()));
    EXPECT_EQ(Password(dlg)->text(), QStringLiteral("secret"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(GetDB()->IsOpen());
    EXPECT_EQ(QFileInfo(path).size(), whole.size() / 2);
}

TEST_F(DlgLoginTest, MissingIdOrPasswordIsNamed)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pass1")));
    CDlgLogin dlg(1);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    // No id chosen (the list is empty or nothing is selected): the id is
    // named first, whatever the password.
    struct Case {
        bool idChosen;
        QString password;
        QString message;
    };
    const QString noId = QStringLiteral("아이디를 선택하세요.\n\n사용자가 없으면 [새 사용자]를 눌러 만드세요.");
    const QString noPassword = QStringLiteral("비밀번호를 입력하세요.");
    const Case cases[] = {
        {false, QString(), noId},
        {false, QStringLiteral("pass1"), noId},
        {true, QString(), noPassword},
    };
    for (const Case& c : cases) {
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
    Password(dlg)->setText(QStringLiteral("pass1"));
    boxes.clear();
    Click(dlg, LoginId::Login);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dlg.result(), int(CDialog::IDOK));
    EXPECT_TRUE(GetDB()->IsOpen());
}

TEST_F(DlgLoginTest, RememberedPasswordIsStoredEncryptedAndRemovedWhenNotTicked)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("s3cret-pw")));
    {
        CDlgLogin dlg(1);
        dlg.show();
        QTest::keyClicks(Password(dlg), QStringLiteral("s3cret-pw"));
        Remember(dlg)->setChecked(true);
        Click(dlg, LoginId::Login);
        ASSERT_EQ(dlg.result(), int(CDialog::IDOK));
        EXPECT_TRUE(GetDB()->IsOpen());
        EXPECT_EQ(g_CurrentUserId, QStringLiteral("alice"));
    }
    GetDB()->Close();
    QFile ini(GetSettingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    EXPECT_FALSE(bytes.contains("s3cret-pw")); // never in the clear
    const QString stored = IniText();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(DecryptWithMachineKey(QStringLiteral("alice"), stored), QStringLiteral("s3cret-pw"));
    EXPECT_EQ(GetIniString(QStringLiteral("LastPos"), QStringLiteral("sLastUser")), QStringLiteral("alice"));

    // Logging in without the tick forgets it.
    {
        CDlgLogin dlg(0);
        dlg.show();
        EXPECT_TRUE(Password(dlg)->text().isEmpty()); // after a logout nothing is filled in
        EXPECT_FALSE(Remember(dlg)->isChecked());
        QTest::keyClicks(Password(dlg), QStringLiteral("s3cret-pw"));
        Click(dlg, LoginId::Login);
        ASSERT_EQ(dlg.result(), int(CDialog::IDOK));
    }
    EXPECT_TRUE(IniText().isEmpty());
}

TEST_F(DlgLoginTest, WithoutTheUserSecretThePasswordIsNotRememberedAndTheUserIsTold)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("s3cret-pw")));
    // A folder where the secret should be: it can be neither read nor made.
    const QString secret = GetConfigFilePath(QStringLiteral("machine.key"));
    QFile::remove(secret);
    ASSERT_TRUE(QDir().mkpath(secret));
    {
        CDlgLogin dlg(1);
        dlg.show();
        QTest::keyClicks(Password(dlg), QStringLiteral("s3cret-pw"));
        Remember(dlg)->setChecked(true);
        Click(dlg, LoginId::Login);
        ASSERT_EQ(dlg.result(), int(CDialog::IDOK)); // the login itself goes on
    }
    EXPECT_TRUE(IniText().isEmpty());
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("비밀번호를 기억하지 못했습니다.")));
    EXPECT_TRUE(boxes.lastText().contains(secret));
    QDir(secret).removeRecursively();
}

TEST_F(DlgLoginTest, ValueUnderTheOldFallbackKeyIsNeitherUsedNorKept)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pw1234")));
    // What an older build stored when it could not make the secret: the
    // key came from Sorami.ini alone.
    QByteArray m;
    for (QChar c : QStringLiteral("pw1234"))
        m.append(char(c.unicode())).append('\0');
    m.append(2, '\0');
    m.append((m.size() / 16 + 1) * 16 - m.size(), '\0');
    QByteArray cipher;
    ASSERT_TRUE(AesCryptBuffer(true, detail::FallbackKey(QStringLiteral("alice")), m, cipher));
    WriteIniString(QStringLiteral("User"), QStringLiteral("alice"), BytesToHex(cipher));
    ASSERT_TRUE(UserSecretAvailable());

    bLoginFillin.Set(0);
    CDlgLogin dlg(1);
    dlg.show();
    EXPECT_TRUE(Password(dlg)->text().isEmpty());
    EXPECT_FALSE(Remember(dlg)->isChecked());
    EXPECT_FALSE(dlg.autoLoginTimer()->isActive());
    EXPECT_TRUE(IniText().isEmpty());
}

TEST_F(DlgLoginTest, RememberedPasswordLogsInByItselfUnlessOnlyFillingIn)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pw1234")));
    WriteIniString(QStringLiteral("User"), QStringLiteral("alice"),
                   EncryptWithMachineKey(QStringLiteral("alice"), QStringLiteral("pw1234")));
    {
        bLoginFillin.Set(1);
        CDlgLogin dlg(1);
        dlg.show();
        EXPECT_EQ(Password(dlg)->text(), QStringLiteral("pw1234"));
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
        services->desktop.ctrlDown = [] { return false; };
        CDlgLogin dlg(1);
        dlg.exec(); // the timer closes it
        EXPECT_EQ(dlg.result(), int(CDialog::IDOK));
        EXPECT_TRUE(GetDB()->IsOpen());
    }
}

TEST_F(DlgLoginTest, EarlierGenerationFileIsCopiedAndKeptOnlyWhenConfirmed)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("carol"), QStringLiteral("pass3")));
    const QString old = GetDataFilePath(QStringLiteral("UserDb_5"));
    ASSERT_TRUE(QDir().mkpath(old));
    ASSERT_TRUE(QFile::rename(LedgerPath(QStringLiteral("carol")), old + QStringLiteral("/carol.db")));

    {
        CDlgLogin dlg(1);
        dlg.show();
        QTest::keyClicks(Password(dlg), QStringLiteral("pass3"));
        boxes.answer(IDNO); // "에러 메시지가 없었다면 [예]를 누르세요"
        Click(dlg, LoginId::Login);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("DB구조가 변경되어 업그레이드 작업을 수행하였습니다.")));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(GetDB()->IsOpen());
        EXPECT_FALSE(QFileInfo::exists(LedgerPath(QStringLiteral("carol"))));
        EXPECT_TRUE(QFileInfo::exists(old + QStringLiteral("/carol.db")));
    }
    {
        CDlgLogin dlg(1);
        dlg.show();
        QTest::keyClicks(Password(dlg), QStringLiteral("pass3"));
        boxes.answer(IDYES);
        Click(dlg, LoginId::Login);
        EXPECT_EQ(dlg.result(), int(CDialog::IDOK));
        EXPECT_TRUE(GetDB()->IsOpen());
        EXPECT_TRUE(QFileInfo::exists(LedgerPath(QStringLiteral("carol"))));
    }
    GetDB()->Close();
    EXPECT_EQ(Sqlite(LedgerPath(QStringLiteral("carol")), QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
}

TEST_F(DlgLoginTest, NoUserOpensTheNewUserDialogAndCreatingOneLogsIn)
{
    CDlgLogin dlg(1);
    OnNextModal(
        [](QWidget* w) {
            auto* nu = qobject_cast<CDlgNewUser*>(w);
            ASSERT_NE(nu, nullptr);
            Shot(nu, QStringLiteral("DlgNewUser"));
            nu->Item<QLineEdit>(NewUserId::Name)->setText(QStringLiteral("dave"));
            nu->Item<QLineEdit>(NewUserId::Password)->setText(QStringLiteral("pw-dave"));
            nu->Item<QLineEdit>(NewUserId::Confirm)->setText(QStringLiteral("pw-dave"));
            QTest::mouseClick(nu->Item<QPushButton>(NewUserId::Create), Qt::LeftButton);
        },
        &dlg);
    const int r = dlg.DoModal();
    EXPECT_EQ(r, int(CDialog::IDOK));
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_EQ(g_CurrentUserId, QStringLiteral("dave"));
    EXPECT_TRUE(QFileInfo::exists(LedgerPath(QStringLiteral("dave"))));
    EXPECT_EQ(test::FileMode(LedgerPath(QStringLiteral("dave"))), 0600);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("가계부 데이타 파일의 정보는")));
}

TEST_F(DlgLoginTest, CancelLeavesNothingOpen)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pass1")));
    CDlgLogin dlg(1);
    dlg.show();
    QTest::keyClicks(Password(dlg), QStringLiteral("pass1"));
    Click(dlg, LoginId::Quit);
    EXPECT_EQ(dlg.result(), int(CDialog::IDCANCEL));
    EXPECT_FALSE(GetDB()->IsOpen());
    EXPECT_TRUE(GetIniString(QStringLiteral("LastPos"), QStringLiteral("sLastUser")).isEmpty());

    // The new-user dialog cancelled leaves the login open.
    CDlgLogin again(1);
    again.show();
    OnNextModal([](QWidget* w) { QTest::mouseClick(static_cast<CDialog*>(w)->Item<QPushButton>(CDialog::IDCANCEL), Qt::LeftButton); },
                &again);
    Click(again, LoginId::NewUser);
    EXPECT_TRUE(again.isVisible());
}

TEST_F(DlgLoginTest, UnwritableDataFolderIsReported)
{
    // /proc takes no new files, not even from root.
    SetDataFolder(QStringLiteral("/proc"));
    CDlgLogin dlg(1);
    dlg.show();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.shown().first().text,
              QStringLiteral("/proc\n\n폴더는 소라미2의 데이타폴더로 지정되어 있으나 데이타저장 권한이 없습니다.\n\n"
                             "[데이타 폴더 변경]을 눌러서 파일쓰기가 가능한 폴더로 변경하시기 바랍니다."));
    EXPECT_TRUE(dlg.Item<QLabel>(LoginId::FolderLabel)->text().contains(QStringLiteral("데이타폴더에 데이타저장권한이 없습니다. 폴더를 변경하세요!")));
    Shot(&dlg, QStringLiteral("DlgLogin_unwritable"));
    dlg.hide();
}

TEST_F(DlgLoginTest, DataFolderChangeMovesTheFilesAndRefusesBadChoices)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pass1")));
    const QString before = GetDataFilePath();
    test::TempFolder target;
    QList<QString> answers{before, QStringLiteral("/proc"), target.path()};
    int asked = 0;
    shell.pickFolder = [&](QWidget*, const QString& caption, QString& folder) {
        EXPECT_EQ(caption, QStringLiteral("데이타 폴더를 지정하세요"));
        EXPECT_EQ(folder, GetDataFilePath()); // starts at the current folder
        if (asked >= answers.size())
            return false;
        folder = answers[asked++];
        return true;
    };
    CDlgLogin dlg(1);
    dlg.show();
    Click(dlg, LoginId::ChangeFolder);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("현재 지정된 폴더와 같습니다."));
    Click(dlg, LoginId::ChangeFolder);
    EXPECT_EQ(boxes.lastText(),
              QStringLiteral("/proc\n\n폴더는 데이타저장이 되지 않는 폴더이므로 파일 쓰기가 가능한 폴더로 다시 지정하세요."));
    EXPECT_EQ(GetDataFilePath(), before);

    Click(dlg, LoginId::ChangeFolder);
    EXPECT_EQ(GetDataFilePath(), target.path());
    EXPECT_TRUE(QFileInfo::exists(target.path() + QStringLiteral("/UserDb_6/alice.db")));
    ASSERT_EQ(Combo(dlg)->count(), 1);
    EXPECT_EQ(Combo(dlg)->currentText(), QStringLiteral("alice"));
    EXPECT_TRUE(dlg.Item<QLabel>(LoginId::FolderLabel)->text().contains(target.path()));
    // The cancelled picker changes nothing.
    Click(dlg, LoginId::ChangeFolder);
    EXPECT_EQ(GetDataFilePath(), target.path());
}

TEST_F(DlgLoginTest, UsbModeDisablesTheFolderButtonAndShowsIt)
{
    test::TempFolder program;
    QFile usb(program.file(QStringLiteral("USBMode.ini")));
    ASSERT_TRUE(usb.open(QIODevice::WriteOnly));
    usb.write("[Main]\nUSBMode=1\n");
    usb.close();
    SetProgramFolderForTesting(program.path());
    CDlgLogin dlg(1);
    dlg.show();
    EXPECT_FALSE(dlg.GetDlgItem(LoginId::ChangeFolder)->isEnabled());
    EXPECT_TRUE(dlg.Item<QLabel>(LoginId::FolderLabel)->text().contains(QStringLiteral("USB모드로 사용중")));
}

TEST_F(DlgLoginTest, InformingButtons)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pass1")));
    QList<QUrl> opened;
    bool openerWorks = true;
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
    EXPECT_TRUE(guide.contains(QStringLiteral("USBMode.ini")));
    EXPECT_TRUE(guide.contains(QStringLiteral("[Main]\nUSBMode=1")));
    EXPECT_TRUE(guide.contains(QStringLiteral("~/.local/share/Sorami2")));
    for (const char* windows : {"C:\\", "c:\\", "Program Files", "윈도우", "비스타"})
        EXPECT_FALSE(guide.contains(QString::fromUtf8(windows), Qt::CaseInsensitive)) << windows;
    SetProgramFolderForTesting(QString());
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
              QStringLiteral("데이타 폴더를 열 수 없습니다.\n\n") + SMDao::GetUserDbFolder(true)
                  + QStringLiteral("\n\n폴더를 여는 프로그램(파일 관리자)이 없거나 실행되지 않았습니다. 위 폴더를 직접 열어 보세요."));
    EXPECT_FALSE(GetDB()->IsOpen());
}

// The first-generation button: picker, pre-check, masked password, migration
// under a wait cursor, the new id selected. Cancel anywhere does nothing.
TEST_F(DlgLoginTest, OldLedgerButtonMigratesAndSelectsTheNewUser)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pass1")));
    sorami::test::TempFolder old;
    QList<jetfixture::Table> tables = {jetfixture::FirstGenerationTable(QStringLiteral("t_version")),
                                       jetfixture::FirstGenerationTable(QStringLiteral("t_account"))};
    tables[0].rows = {{1, QStringLiteral("11")}};
    tables[1].rows = {{1, 1, QStringLiteral("옛 지갑"), QString(), 1000.0, 0.0, QString(), QString(), QString(), 0.0,
                       0.0, 0, QString()}};
    jetfixture::Options options;
    options.password = QStringLiteral("old1");
    const QString mdb = old.path() + QStringLiteral("/bob.2008.mdb");
    ASSERT_TRUE(jetfixture::WriteJet4File(mdb, tables, options));

    QString picked;
    QStringList pickerCalls;
    ui::SetFilePicker([&](QWidget*, const QString&, const QString& folder, const QString& filter, bool save) {
        pickerCalls << folder + u'|' + filter + (save ? QStringLiteral("|save") : QString());
        return picked;
    });
    QStringList asked;
    QString typed;
    bool answer = true;
    services->desktop.askText = [&](QWidget*, const QString& title, bool masked, QString& text) {
        asked << title + (masked ? QStringLiteral("|masked") : QString());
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
                                  + ui::QtFilterFromWindows(QStringLiteral("MS Access Database (*.mdb) |*.mdb| All Files(*.*)|*.*||")));
    EXPECT_TRUE(pickerCalls[0].contains(QStringLiteral("*.mdb")));
    picked = mdb;
    answer = false;
    Click(dlg, LoginId::MoveOldDb);
    EXPECT_EQ(asked, QStringList{QStringLiteral("이전할 소라미1의 비밀번호:|masked")});
    EXPECT_EQ(boxes.count(), boxesBefore);
    EXPECT_FALSE(QFileInfo::exists(LedgerPath(QStringLiteral("bob.2008"))));

    // A file that has gone.
    picked = old.path() + QStringLiteral("/gone.mdb");
    Click(dlg, LoginId::MoveOldDb);
    EXPECT_EQ(boxes.lastText(), picked + QStringLiteral("\n\n파일이 없습니다."));

    // The right password: the new user is listed and selected.
    picked = mdb;
    answer = true;
    typed = QStringLiteral("old1");
    Click(dlg, LoginId::MoveOldDb);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("[bob.2008] 사용자의 DB가 이전되었습니다."));
    EXPECT_EQ(Combo(dlg)->currentText(), QStringLiteral("bob.2008"));
    EXPECT_EQ(Combo(dlg)->count(), 2);
    EXPECT_FALSE(GetDB()->IsOpen());
    EXPECT_TRUE(PasswordOpens(QStringLiteral("bob.2008"), QStringLiteral("old1")));

    // Again: the pre-check refuses before the password is asked.
    asked.clear();
    Click(dlg, LoginId::MoveOldDb);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("'bob.2008' 아이디가 소라미2에 이미 있습니다.")));
    ui::SetFilePicker({});
}
