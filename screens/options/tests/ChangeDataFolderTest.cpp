// Command 32831 (데이타 폴더 변경하기) from the folder picker to the folder
// setting: the data folder changes only when every ledger has reached the
// new folder; a full disk is told as such and a new folder that holds the
// old ledgers themselves (through a link) is refused before the logout.

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/tests/ScriptedShellContext.h"

#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace sorami::screens {
void RegisterOptionScreens(ScreenRegistry& registry);
}

namespace {

// The shell's logout and login around the move, counted.
struct MoveShell : test::ScriptedShellContext<> {
    void LogOutThenLogIn(const std::function<void()>& whileOut) override
    {
        ++logouts;
        whileOut();
    }
    int logouts = 0;
};

// A real ledger of some 400 KiB, made by the sqlite3 tool.
void MakeLedger(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess sqlite;
    sqlite.start(u"sqlite3"_s, {path, u"create table t (a); insert into t select hex(randomblob(200)) from "
                                      "(with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                                      "select i from n);"_s});
    ASSERT_TRUE(sqlite.waitForFinished(30000) && sqlite.exitCode() == 0);
}

} // namespace

TEST(ChangeDataFolder, SwitchesOnlyWhenEveryLedgerReachedTheNewFolder)
{
    test::SmallDisk disk(256);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    struct Case {
        const char* what;
        std::function<QString(const QString& old)> target; // makes the new folder
        bool confirmAsked;
        bool switched;
        QString lastBox; // what the last box says (a part of it)
    };
    const Case cases[] = {
        {"a full disk",
         [&](const QString&) {
             disk.Fill();
             return disk.path();
         },
         true, false, u"디스크 공간이 부족합니다."_s},
        {"the old ledger folder linked into the new one",
         [](const QString& old) {
             const QString t = test::TestHome() + u"/linked"_s;
             QDir().mkpath(t);
             QFile::link(old + u"/UserDb_6"_s, t + u"/UserDb_6"_s);
             return t;
         },
         false, false, u"와 같은 파일입니다."_s},
        {"a folder with room", [](const QString&) { return test::TestHome() + u"/roomy"_s; }, true, true,
         u"로 변경합니다."_s},
    };
    screens::ScreenRegistry registry;
    screens::RegisterOptionScreens(registry);
    const screens::CommandRow* row = registry.FindCommand(screens::cmd::ChangeDataFolder);
    ASSERT_NE(row, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString old = GetDataFilePath();
        const QString ledger = old + u"/UserDb_6/a.db"_s;
        if (!QFileInfo::exists(ledger))
            MakeLedger(ledger);
        const QString target = c.target(old);
        QDir().mkpath(target);
        MoveShell shell;
        shell.pickFolder = [&](QWidget*, const QString&, QString& folder) {
            folder = target;
            return true;
        };
        test::ScriptedMessageBox boxes;
        boxes.setDefaultAnswer(IDYES);
        row->handler(shell);
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.shown().first().text.contains(u"로 변경합니다."_s), c.confirmAsked);
        EXPECT_TRUE(boxes.lastText().contains(c.lastBox)) << boxes.lastText().toStdString();
        EXPECT_EQ(shell.logouts, c.confirmAsked ? 1 : 0);
        EXPECT_EQ(GetDataFilePath(), c.switched ? target : old);
        if (c.switched) {
            EXPECT_TRUE(QFileInfo(target + u"/UserDb_6/a.db"_s).isFile());
        } else {
            EXPECT_TRUE(QFileInfo(ledger).isFile());
        }
        if (disk.path() == target)
            disk.Unfill();
    }
}
