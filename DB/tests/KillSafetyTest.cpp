// Saves killed outright (kill -9) at every step of their commit: the import
// save of several transactions and the batch of due scheduled rows. After
// each kill the ledger passes the sqlite3 tool's integrity check, holds
// exactly the data of before the save or of after it, and the program logs
// in to it again.

#include "DB/AutoDao.h"
#include "DB/SMDao.h"
#include "DB/TransferBatch.h"
#include "DB/UsersDao.h"
#include "DB/tests/DbTestUtil.h"
#include "core/DataFolder.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"
#include "testsupport/WriteCounter.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

using namespace Qt::StringLiterals;

namespace {

const QString kForm = u"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"_s;
const QString kUser = u"kim"_s;

class KillSafetyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sorami::SetDataFolder(m_folder.path());
        GetDB()->Close();
        ASSERT_TRUE(GetDB()->CreateUserDb(kUser, kForm, true));
        m_path = GetDB()->GetPath();
        for (const QString& sql :
             {u"insert into t_acctype (at_key, at_name, at_type, at_order) values (1, '현금', 1, 0), (2, '카드', 2, 1)"_s,
              u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney) values "
              "(10, 1, '지갑', 100000, 0), (11, 2, '신용카드', 0, 0)"_s,
              u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_flag, it_name) values "
              "(1, -1, 0, 0, 0, '생활'), (5, 1, 0, 0, 0, '관리비')"_s})
            ASSERT_TRUE(ExecDML(sql));
        int key = 0;
        ASSERT_TRUE(UsersDao::InsertUser(u"엄마"_s, key));
    }
    void TearDown() override
    {
        GetDB()->Close();
        sorami::SetDataFolder(QString());
    }

    // The whole content of the ledger, as the sqlite3 tool dumps it.
    QString Dump() const { return dbtest::Sqlite3(m_path, {u".dump"_s}); }

    // Runs save on the ledger in a child process that logs in first; with
    // k > 0 the child is killed just before SQLite's k-th file step, or
    // right after the save when it made fewer steps. True when it was
    // killed; false when k is 0 (steps then holds how many file steps the
    // whole save made).
    bool RunKilledAt(int k, const std::function<bool()>& save, int* steps = nullptr)
    {
        sorami::test::ChildAtWork child([&] {
            sorami::test::CountFileWrites(k, [](int) { sorami::test::PauseInChild(u"step"_s); });
            if (!GetDB()->OpenUserDb(kUser, QString(), kForm) || !save()) {
                sorami::test::PauseInChild(u"failed"_s);
                return;
            }
            if (k > 0)
                sorami::test::PauseInChild(u"step"_s);
            GetDB()->Close();
            sorami::test::PauseInChild(u"done %1"_s.arg(sorami::test::FileWritesSoFar()));
        });
        const QString word = child.WaitForPause();
        if (word == u"step"_s) {
            child.Kill();
            return true;
        }
        EXPECT_TRUE(word.startsWith(u"done "_s)) << word.toStdString();
        if (steps)
            *steps = word.mid(5).toInt();
        child.Resume();
        EXPECT_EQ(child.Finish(), u"exit 0"_s);
        return false;
    }

    // Kills the save at each of its file steps in turn, each time on the
    // ledger as it was before, and judges what is left.
    void ExpectWholeAfterEveryKill(const std::function<bool()>& save)
    {
        GetDB()->Close();
        const QByteArray base = dbtest::ReadBytes(m_path);
        const QString before = Dump();
        int steps = 0;
        ASSERT_FALSE(RunKilledAt(0, save, &steps));
        const QString after = Dump();
        ASSERT_NE(after, before) << "the save changed nothing";
        ASSERT_GT(steps, 2);

        bool sawBefore = false;
        bool sawAfter = false;
        for (int k = 1; k <= steps + 1; ++k) {
            SCOPED_TRACE(k);
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                QFile::remove(m_path + QLatin1String(suffix));
            dbtest::WriteBytes(m_path, base);
            ASSERT_TRUE(RunKilledAt(k, save));
            EXPECT_EQ(dbtest::IntegrityCheck(m_path), u"ok"_s);
            const QString left = Dump();
            EXPECT_TRUE(left == before || left == after) << left.toStdString();
            sawBefore = sawBefore || left == before;
            sawAfter = sawAfter || left == after;
            // The program logs in to it again (the killed copy's lock died
            // with it) and finds it whole.
            sorami::test::ScriptedMessageBox boxes;
            EXPECT_TRUE(GetDB()->OpenUserDb(kUser, QString(), kForm)) << boxes.lastText().toStdString();
            GetDB()->Close();
            EXPECT_EQ(Dump(), left);
        }
        // Kills landed on both sides of the commit.
        EXPECT_TRUE(sawBefore);
        EXPECT_TRUE(sawAfter);
    }

    sorami::test::TempFolder m_folder;
    sorami::test::ScriptedMessageBox m_boxes;
    QString m_path;
};

_tagTransfer Row(int day, int type, double money, int from, int to, const QString& memo)
{
    _tagTransfer t;
    t.year = 2026;
    t.month = 3;
    t.day = day;
    t.type = type;
    t.property = type == 1 ? 2 : 0;
    t.from = from;
    t.to = to;
    t.money = money;
    t.memo = memo;
    t.item = type == 1 ? 5 : -1;
    t.user = 2;
    return t;
}

} // namespace

TEST_F(KillSafetyTest, ImportSaveKilledAtAnyStepLeavesTheLedgerWhole)
{
    ExpectWholeAfterEveryKill([] {
        std::vector<_tagTransfer> rows{Row(1, 1, 5000, 10, -1, u"김밥"_s), Row(2, 1, 12000, 11, -1, u"택시"_s),
                                       Row(3, 0, 30000, -1, 10, u"용돈"_s), Row(4, 1, 800, 10, -1, u"물"_s)};
        int failed = -1;
        return TransferDao::InsertTransfers(rows, &failed, TransferDao::FetchedIndex{2, 41});
    });
}

TEST_F(KillSafetyTest, DueBatchKilledAtAnyStepLeavesTheLedgerWhole)
{
    sorami::test::PinnedClock clock(QDate(2026, 3, 20));
    _tagTransfer fee = Row(0, 1, 150000, 10, -1, u"관리비"_s);
    std::vector<AutoDao::DueEntry> rows;
    for (int day : {5, 10, 15}) {
        _tagAuto a;
        a.type = 1;
        a.x = 1;
        a.y = day;
        a.next = QString::asprintf("2026-03-%02d", day);
        a.datas = AutoDao::PackTemplate(u"관리비"_s, fee);
        ASSERT_TRUE(AutoDao::InsertAuto(a, 0));
        rows.push_back({a.key, a.datas});
    }
    ExpectWholeAfterEveryKill([rows]() mutable { return AutoDao::EnterDueRows(rows) == int(rows.size()); });
}
