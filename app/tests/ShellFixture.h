#pragma once
// Shared set-up of the shell tests: a scripted login, scripted message
// boxes, and a started program whose main frame the test drives.

#include "app/ChildView.h"
#include "app/FrameContext.h"
#include "app/MainFrame.h"
#include "app/Panel.h"
#include "app/ShellRegistry.h"
#include "app/SoramiApp.h"
#include "screens/tests/ScriptedShellContext.h"
#include "DB/AccountDao.h"
#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "core/Crypto.h"
#include "core/DataFolder.h"
#include "core/IniFile.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTimer>
#include <QList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

using screens::PanelId;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::ReleaseSingleInstance();
        // As in a fresh process: no ledger open, nobody logged in.
        GetDB()->Close();
        g_CurrentUserId.clear();
        // Each test keeps books of its own.
        static int sequence = 0;
        userId = u"tester%1"_s.arg(++sequence);
        app::ResetShellRegistry();
        app::ShellRegistry().login = [this](int fillIn) {
            loginCalls.append(fillIn);
            return loginAnswer ? loginAnswer(fillIn) : OpenLedger(userId);
        };
        app::TheApp().installCrashHandler = false;
    }

    void TearDown() override
    {
        // Close what the test left, as the program would at exit.
        if (app::CMainFrame* f = app::TheApp().mainFrame())
            f->close();
        app::TheApp().ExitInstance();
        app::ResetShellRegistry();
        app::ReleaseSingleInstance();
    }

    // Starts the program as main() does; the frame is shown.
    app::CMainFrame* Start()
    {
        if (!app::TheApp().InitInstance())
            return nullptr;
        app::CMainFrame* f = app::TheApp().mainFrame();
        if (f) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        }
        return f;
    }

    // Starts the program with its timers stopped; null when it did not start.
    app::CMainFrame* StartQuiet()
    {
        app::CMainFrame* f = Start();
        if (f) {
            f->timer(101)->stop();
            f->timer(102)->stop();
        }
        return f;
    }

    // The key of the ledger's first account (-1 when it has none).
    static int FirstAccount()
    {
        QList<AccountChoice> choices;
        AccountDao::LoadAccountChoices(false, choices);
        return choices.isEmpty() ? -1 : choices.first().key;
    }

    // An expense of today from the account, filed under the low category.
    static _tagTransfer TodaysExpense(int account, double money, int low = -1, const QString& memo = QString())
    {
        const QDate today = QDate::currentDate();
        _tagTransfer t;
        t.year = today.year();
        t.month = today.month();
        t.day = today.day();
        t.type = Code(TransferType::Expense);
        t.property = Code(TransferProperty::Expense);
        t.from = account;
        t.item = low;
        t.money = money;
        t.memo = memo;
        return t;
    }

    // Starts the program with no panel shown and no timers running; the
    // screen of the panel given is left out, so that its page is the shell's
    // own page that counts its reloads. Null when it did not start.
    app::CMainFrame* StartWithoutPanel(PanelId leftOut)
    {
        IniWriteString(GetSettingsFilePath(), u"LastPos"_s, u"iLastPanel"_s, u"-1"_s);
        app::ShellRegistry().RemovePanel(leftOut);
        return StartQuiet();
    }

    // Starts the program with the panel shown as a page that counts its
    // reloads (see StartWithoutPanel); null when it did not start.
    app::CEmptyPanelPage* StartWithCountingPage(app::CMainFrame*& f, PanelId panel = PanelId::TransList)
    {
        f = StartWithoutPanel(panel);
        if (!f || !f->view()->ShowPanel(panel))
            return nullptr;
        return static_cast<app::CEmptyPanelPage*>(f->view()->panel(panel)->GetWnd());
    }

    // Logs in as the user, creating the user's ledger file the first time;
    // the boxes that creating a file shows are not the test's concern.
    bool OpenLedger(const QString& userId)
    {
        const QString password = u"1234"_s;
        bool ok;
        if (QFile::exists(SMDao::GetUserDbPath(userId, true)))
            ok = GetDB()->OpenUserDb(userId, HashUserPassword(userId + password), HashPassword(password));
        else
            ok = GetDB()->CreateUserDb(userId, HashPassword(password), false);
        boxes.clear();
        return ok;
    }

    QString userId;
    ScriptedMessageBox boxes;
    // The shell's context with scripted pickers and menus.
    ScriptedShellContext<app::CFrameContext> shell;
    QList<int> loginCalls;
    std::function<bool(int)> loginAnswer;
};

} // namespace sorami::test
