// Command flows of the main frame: co-user selection, the data-folder
// change, the due-transaction command, the phone import's first steps.

#include "ShellFixture.h"

#include "app/Panel.h"
#include "screens/tests/ServiceScope.h"

#include "DB/AccountDao.h"
#include "DB/ItemFile.h"
#include "DB/TransferDao.h"
#include "DB/UsersDao.h"
#include "controls/UiServices.h"
#include "qpx/Config.h"
#include "core/IniFile.h"
#include "core/DataFolder.h"
#include "core/Registry.h"
#include "testsupport/ChildProcess.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

TEST_F(ShellTest, CoUserSelectionWithOneCoUserPointsToTheManagement)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    int managed = 0;
    app::ShellRegistry().FindCommand(32826)->handler = [&](screens::ShellContext&) { ++managed; };
    boxes.answer(IDOK);
    f->action(32836)->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(u"함께 쓰는 사용자가 1명만 등록되어 있습니다."_s));
    QCoreApplication::processEvents();
    EXPECT_EQ(managed, 1);

    // With a second co-user the popup offers both; picking one sets it.
    int key = 0;
    ASSERT_TRUE(UsersDao::InsertUser(u"엄마"_s, key));
    QStringList offered;
    shell.popupMenu = [&](QWidget*, const QStringList& texts) {
        offered = texts;
        return 1;
    };
    boxes.clear();
    f->action(32836)->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.value(1), u"엄마"_s);
    EXPECT_EQ(g_CurrentCoUser, key);
    EXPECT_TRUE(f->windowTitle().endsWith(u"  (엄마)"_s));
}

TEST_F(ShellTest, PhoneImportWithoutMobileKeysAsksToRegisterOne)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    boxes.answer(IDCANCEL);
    f->action(32820)->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(u"[사용자 > 함께쓰기 관리]에서 모바일 키를 등록하고"_s));
}

TEST_F(ShellTest, DueCommandWithNothingDueSaysSo)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->timer(101)->isActive() && !f->timer(102)->isActive(); }, 10000)); // timer 102 found nothing and opened nothing
    QApplication::processEvents();
    EXPECT_EQ(boxes.count(), 0);
    f->action(32824)->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"오늘 날짜로 자동거래 건이 존재하지 않습니다."_s);
}

TEST_F(ShellTest, DataFolderChangeRefusesTheSameOrAnUnwritableFolderAndMovesOnYes)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    const QString oldFolder = GetDataFilePath();
    QString pick;
    shell.pickFolder = [&](QWidget*, const QString& caption, QString& folder) {
        EXPECT_EQ(caption, u"데이타 폴더를 지정하세요"_s);
        EXPECT_EQ(folder, oldFolder);
        if (pick.isEmpty())
            return false;
        folder = pick;
        return true;
    };

    // Cancel, and the same folder again: nothing happens.
    f->action(32831)->trigger();
    pick = oldFolder;
    f->action(32831)->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(GetDB()->IsOpen());

    // A folder that cannot be written.
    pick = u"/proc/sorami-nowhere"_s;
    f->action(32831)->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().endsWith(u"폴더는 데이타저장이 되지 않는 폴더이므로 파일 쓰기가 가능한 폴더로 다시 지정하세요."_s));

    // No to the confirmation: nothing changes.
    TempFolder target;
    pick = target.path();
    boxes.clear();
    boxes.answer(IDNO);
    f->action(32831)->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(u"데이타폴더를\n"_s));
    EXPECT_TRUE(GetDB()->IsOpen());

    // Yes: the ledger is closed, the files move, the user logs in again.
    boxes.clear();
    boxes.answer(IDYES);
    loginAnswer = [&](int fillIn) { return OpenLedger(userId); };
    f->action(32831)->trigger();
    EXPECT_EQ(GetAppRegString(u"dataPath"_s, QString()), target.path());
    EXPECT_EQ(loginCalls.last(), 0);
    EXPECT_TRUE(QFile::exists(target.path() + u"/UserDb_6/"_s + userId + u".db"_s));
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_TRUE(GetDB()->GetPath().startsWith(target.path())) << GetDB()->GetPath().toStdString();
    f->close();
    app::TheApp().ExitInstance();
    SetDataFolder(QString());
}

// A target that lies inside the data folder or holds it is refused while
// the user is still logged in: nothing is asked, nothing closes.
TEST_F(ShellTest, DataFolderChangeRefusesANestedTargetBeforeAnythingCloses)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    const QString oldFolder = GetDataFilePath();
    const QString ledger = GetDB()->GetPath();
    const QString inside = oldFolder + u"/inside"_s;
    ASSERT_TRUE(QDir().mkpath(inside));
    for (const QString& target : {inside, QFileInfo(oldFolder).absolutePath()}) {
        SCOPED_TRACE(target.toStdString());
        shell.pickFolder = [&](QWidget*, const QString&, QString& folder) {
            folder = target;
            return true;
        };
        boxes.clear();
        const qsizetype logins = loginCalls.size();
        f->action(32831)->trigger();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(u"같은 폴더이거나 한 폴더가 다른 폴더 안에 있습니다."_s))
            << boxes.lastText().toStdString();
        EXPECT_TRUE(GetDB()->IsOpen());
        EXPECT_EQ(GetDB()->GetPath(), ledger);
        EXPECT_EQ(loginCalls.size(), logins);
        EXPECT_EQ(GetDataFilePath(), oldFolder);
    }
    QDir(inside).removeRecursively();
}

// A move that stops part-way (a copy fails and the user does not go on)
// leaves the setting as it was and shows the login again, which opens the
// ledger in the old folder.
TEST_F(ShellTest, DataFolderChangeThatFailsShowsTheLoginAgain)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    const QString oldFolder = GetDataFilePath();
    const QString ledger = GetDB()->GetPath();
    TempFolder target;
    // A file where the ledger folder should be made: no ledger can be copied.
    QFile blocker(target.file(u"UserDb_6"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    shell.pickFolder = [&](QWidget*, const QString&, QString& folder) {
        folder = target.path();
        return true;
    };
    boxes.clear();
    boxes.setDefaultAnswer(IDYES);
    boxes.answer(IDYES); // move?
    boxes.answer(IDNO);  // a copy failed: go on?
    const qsizetype logins = loginCalls.size();
    f->action(32831)->trigger();
    EXPECT_EQ(loginCalls.size(), logins + 1);
    EXPECT_EQ(loginCalls.last(), 0);
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_EQ(GetDB()->GetPath(), ledger);
    EXPECT_EQ(GetDataFilePath(), oldFolder);
    EXPECT_TRUE(QFile::exists(ledger));
}

// While another copy of the program holds one of the ledgers of the data
// folder, the move is refused with the in-use message before anything
// closes; once the other copy lets go, it goes through.
TEST_F(ShellTest, DataFolderChangeIsRefusedWhileAnotherCopyHoldsALedger)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    const QString ledger = GetDB()->GetPath();
    const QString otherId = userId + u"_other"_s;
    const QString held = SMDao::GetUserDbPath(otherId, true);
    ChildAtWork other([&] {
        SMDao copy;
        if (copy.CreateUserDb(otherId, HashPassword(u"1234"_s), true))
            PauseInChild(u"open"_s);
    });
    ASSERT_EQ(other.WaitForPause(), u"open"_s);
    TempFolder target;
    shell.pickFolder = [&](QWidget*, const QString&, QString& folder) {
        folder = target.path();
        return true;
    };
    boxes.clear();
    boxes.setDefaultAnswer(IDYES);
    const qsizetype logins = loginCalls.size();
    f->action(32831)->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), LedgerInUseMessage(held));
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_EQ(GetDB()->GetPath(), ledger);
    EXPECT_EQ(loginCalls.size(), logins);
    EXPECT_TRUE(QDir(target.path()).isEmpty());

    other.Resume();
    EXPECT_EQ(other.Finish(), u"exit 0"_s);
    boxes.clear();
    loginAnswer = [&](int) { return OpenLedger(userId); };
    f->action(32831)->trigger();
    EXPECT_EQ(GetDataFilePath(), target.path());
    EXPECT_TRUE(QFile::exists(target.path() + u"/UserDb_6/"_s + otherId + u".db"_s));
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_TRUE(GetDB()->GetPath().startsWith(target.path()));
    f->close();
    app::TheApp().ExitInstance();
    SetDataFolder(QString());
}

TEST_F(ShellTest, UpdateHistoryIsShippedAndFound)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    QList<QUrl> opened;
    bool openerWorks = true;
    shell.openUrl = [&](const QUrl& url) {
        opened.append(url);
        return openerWorks;
    };

    // The built program has its notes beside it: Korean text.
    const QString beside = QCoreApplication::applicationDirPath() + u"/UpdateHistory.txt"_s;
    QFile shipped(beside);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << beside.toStdString();
    EXPECT_TRUE(QString::fromUtf8(shipped.readAll()).contains(u"소라미2 업데이트 내역"_s));
    f->action(32817)->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.last().toLocalFile(), beside);
    EXPECT_EQ(boxes.count(), 0);

    // An installed program finds them in its data folder (share/sorami2).
    TempFolder install;
    ASSERT_TRUE(QDir().mkpath(install.file(u"bin"_s)));
    ASSERT_TRUE(QDir().mkpath(install.file(u"share/sorami2"_s)));
    ASSERT_TRUE(QFile::copy(beside, install.file(u"share/sorami2/UpdateHistory.txt"_s)));
    SetProgramFolderForTesting(install.file(u"bin"_s));
    f->action(32817)->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QFileInfo(opened.last().toLocalFile()).canonicalFilePath(),
              QFileInfo(install.file(u"share/sorami2/UpdateHistory.txt"_s)).canonicalFilePath());
    EXPECT_EQ(boxes.count(), 0);

    // No opener for the file: the user is told, with the file.
    openerWorks = false;
    f->action(32817)->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(u"업데이트 내역 파일을 열 수 없습니다.\n\n"_s)) << boxes.lastText().toStdString();
    EXPECT_TRUE(boxes.lastText().contains(u"UpdateHistory.txt"_s));

    // No file at all: the user is told, and nothing is opened.
    openerWorks = true;
    QFile::remove(install.file(u"share/sorami2/UpdateHistory.txt"_s));
    boxes.clear();
    opened.clear();
    f->action(32817)->trigger();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"업데이트 내역 파일(UpdateHistory.txt)을 찾을 수 없습니다.\n\n프로그램을 다시 설치하면 함께 설치됩니다."_s);
}

TEST_F(ShellTest, DataFolderOpenFailureIsReported)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    QList<QUrl> opened;
    bool openerWorks = true;
    shell.openUrl = [&](const QUrl& url) {
        opened.append(url);
        return openerWorks;
    };
    const QString folder = SMDao::GetUserDbFolder(true);
    f->action(32827)->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.last().toLocalFile(), folder);
    EXPECT_EQ(boxes.count(), 0);

    openerWorks = false;
    f->action(32827)->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(),
              u"데이타 폴더를 열 수 없습니다.\n\n"_s + folder
                  + u"\n\n폴더를 여는 프로그램(파일 관리자)이 없거나 실행되지 않았습니다. 위 폴더를 직접 열어 보세요."_s);
}

TEST_F(ShellTest, WriteCommandsRunTheEntryLoopAndReloadThePanel)
{
    app::CMainFrame* f = nullptr;
    app::CEmptyPanelPage* page = StartWithCountingPage(f);
    ASSERT_NE(page, nullptr);
    const int refreshes = page->refreshCount();

    // What a save in the entry dialog does: the dialog, modal, writes a
    // transaction; the data layer's notice reloads the panel once the loop
    // has ended.
    QList<AccountChoice> accounts;
    AccountDao::LoadAccountChoices(false, accounts);
    ASSERT_FALSE(accounts.isEmpty());
    const auto save = [&] {
        QDialog dialog(f);
        dialog.setModal(true);
        dialog.show();
        _tagTransfer t;
        t.year = 2026;
        t.month = 4;
        t.day = 10;
        t.type = Code(TransferType::Expense);
        t.property = Code(TransferProperty::Expense);
        t.from = accounts.first().key;
        t.money = 1000;
        EXPECT_TRUE(TransferDao::InsertTransfer(t));
        dialog.hide();
    };

    // Two saves with "저장후 다시 입력", then a close: three dialogs, each
    // new one with the date and category of the save before.
    QList<screens::TransferEntryRequest> seen;
    test::ServiceScope services;
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        seen << r;
        if (seen.size() == 3) {
            r.goOn = false;
            return false;
        }
        save();
        r.year = 2026;
        r.month = 4;
        r.day = 10 + int(seen.size());
        r.item = 40 + int(seen.size());
        r.goOn = true;
        return true;
    };
    f->OnCommand(32840);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].type, TransferType::Expense);
    EXPECT_EQ(seen[0].key, -1);
    EXPECT_EQ(seen[0].item, -1);
    EXPECT_EQ(seen[1].day, 11);
    EXPECT_EQ(seen[1].item, 41);
    EXPECT_EQ(seen[2].day, 12);
    EXPECT_EQ(seen[2].item, 42);
    EXPECT_EQ(seen[2].key, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->refreshCount() >= refreshes + 1; }));
    EXPECT_EQ(page->refreshCount(), refreshes + 1);

    // "저 장" ends the loop after one save; the types follow the commands.
    seen.clear();
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        seen << r;
        save();
        r.goOn = false;
        return true;
    };
    f->OnCommand(32842);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->refreshCount() >= refreshes + 2; }));
    f->OnCommand(32844);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].type, TransferType::Income);
    EXPECT_EQ(seen[1].type, TransferType::Transfer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->refreshCount() >= refreshes + 3; }));
    EXPECT_EQ(page->refreshCount(), refreshes + 3);
}

// The category file's commands: the import takes the picked file and
// reloads the panel shown; the export tells what it writes, then writes the
// categories to the picked file. A cancelled picker changes nothing.
TEST_F(ShellTest, CategoryFileCommandsImportAndExportThroughThePicker)
{
    // A page that counts its reloads stands in for the categories.
    app::CMainFrame* f = nullptr;
    app::CEmptyPanelPage* page = StartWithCountingPage(f, PanelId::Items);
    ASSERT_NE(page, nullptr);
    const int refreshes = page->refreshCount();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A category file as the program writes it: UTF-16 with its mark.
    const QString tree = u"[지출]\n식비\n\t외식\n[수입]\n급여\n\t월급\n"_s;
    const QString in = dir.filePath(u"가져올 항목.txt"_s);
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char*>(tree.utf16()), tree.size() * 2);
        file.write(bytes);
    }
    QString picked;
    QList<bool> saving;
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool save) {
        saving << save;
        return picked;
    });

    // Cancelled: no question, nothing reloads.
    boxes.clear();
    f->action(32807)->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(page->refreshCount(), refreshes);

    // The file replaces the categories; the panel reloads.
    picked = in;
    boxes.answer(IDYES);
    f->action(32807)->trigger();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].text, ItemDao::ImportReplaceQuestion());
    EXPECT_EQ(boxes.lastText(), ItemDao::ImportDoneText());
    EXPECT_EQ(page->refreshCount(), refreshes + 1);

    // The export: its text first, then the file.
    const QString out = dir.filePath(u"내보낸 항목.txt"_s);
    picked = out;
    boxes.clear();
    f->action(32806)->trigger();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].text, ItemDao::ExportIntroText());
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString written = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(written.contains(tree)) << written.toStdString();
    EXPECT_EQ(saving, (QList<bool>{false, false, true}));
    ui::SetFilePicker({});
}

// The help and the feedback board are pages of the product's web server:
// opened in the browser when a server is set, else the user is told.
TEST_F(ShellTest, HelpAndFeedbackOpenTheirServerPagesOrSayNoServerIsSet)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    QList<QUrl> opened;
    shell.openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    const struct {
        int id;
        QString path;
    } cases[] = {{32801, u"sorami/help/index.htm"_s}, {32793, u"sm2/board/?id=12"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        qpx::SetServerBaseAddress(QString());
        boxes.clear();
        opened.clear();
        f->action(c.id)->trigger();
        EXPECT_EQ(boxes.lastText(), u"웹 서버 주소가 설정되어 있지 않습니다."_s);
        EXPECT_TRUE(opened.isEmpty());

        qpx::SetServerBaseAddress(u"http://127.0.0.1:9/base/"_s);
        boxes.clear();
        f->action(c.id)->trigger();
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(opened, (QList<QUrl>{QUrl(u"http://127.0.0.1:9/base/"_s + c.path)}));
    }
    qpx::SetServerBaseAddress(QString());
}
