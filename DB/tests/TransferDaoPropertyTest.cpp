// Random sequences of inserts, updates, deletes and conversions over every
// kind of account: after each operation every balance is its opening
// balance plus the effects of the stored rows; an operation that fails at
// any one of its statements leaves the file exactly as it was.
//
// The effects come from the test's own posting table below (checked case by
// case against the rules first), never from the code under test.

#include "DB/TransferDao.h"
#include "DB/tests/DaoTestLedger.h"

#include <sqlite3.h>

#include <QMap>
#include <map>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// --- The posting rules as the test states them ------------------------------
// One line per side of a row that posts: which transaction type, which
// account (the from or the to side), whether a check card posts to its bank
// (the link rule), and what is posted (the amount, with or without the fee,
// in or out).
struct PostingLine {
    int type;
    bool fromSide;
    bool followsLink;
    int sign;
    bool withFee;
};
const PostingLine kPostingTable[] = {
    {0, false, true, +1, false},  // income: into the to account (or its bank)
    {1, true, true, -1, true},    // expense: out of the from account (or its bank), fee included
    {2, true, false, -1, true},   // transfer: out of the stored from account, fee included
    {2, false, false, +1, false}, // transfer: into the stored to account
};

using Effects = std::map<int, double>; // account -> amount, no zero entries

// What one stored row does to each account, by the table.
Effects RowEffects(const _tagTransfer& row, int (*linkOf)(int))
{
    Effects out;
    for (const PostingLine& line : kPostingTable) {
        if (line.type != row.type)
            continue;
        int account = line.fromSide ? row.from : row.to;
        if (account < 0)
            continue;
        if (line.followsLink && linkOf(account) >= 0)
            account = linkOf(account);
        out[account] += line.sign * (row.money + (line.withFee ? row.fee : 0));
    }
    std::erase_if(out, [](const auto& e) { return e.second == 0; });
    return out;
}

int LinkOfCase(int k) { return k == 3 ? 2 : -1; } // card 3 is linked to bank 2

// The table, case by case; the code under test must agree with every case.
TEST(TransferDaoPostingTable, EachKindOfRowHasTheEffectsTheRulesGive)
{
    struct Case {
        const char* what;
        int type, from, to;
        double money, fee;
        Effects expected;
    } cases[] = {
        {"income", 0, -1, 1, 100, 0, {{1, 100}}},
        {"income into a check card: its bank, the fee not counted", 0, 9, 3, 100, 5, {{2, 100}}},
        {"expense with a fee", 1, 1, -1, 100, 5, {{1, -105}}},
        {"expense from a check card: its bank", 1, 3, -1, 100, 0, {{2, -100}}},
        {"transfer: the stored accounts, no link", 2, 3, 1, 100, 5, {{3, -105}, {1, 100}}},
        {"transfer within one account: only the fee", 2, 1, 1, 100, 5, {{1, -5}}},
        {"transfer without a from account", 2, -1, 1, 100, 0, {{1, 100}}},
        {"income without an account", 0, -1, -1, 100, 0, {}},
        {"expense without an account", 1, -1, -1, 100, 0, {}},
        {"unknown type", 5, 1, 2, 100, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _tagTransfer t;
        t.type = c.type;
        t.from = c.from;
        t.to = c.to;
        t.money = c.money;
        t.fee = c.fee;
        EXPECT_EQ(RowEffects(t, LinkOfCase), c.expected);

        // The code under test: its postings and its per-account effect.
        Effects posted;
        for (const Posting& p : TransferDao::RowPostings(t, LinkOfCase))
            posted[p.account] += p.amount;
        std::erase_if(posted, [](const auto& e) { return e.second == 0; });
        EXPECT_EQ(posted, c.expected);
        for (int account = -1; account <= 9; ++account) {
            const auto it = c.expected.find(account);
            EXPECT_EQ(TransferDao::EffectOn(t, account, LinkOfCase), it == c.expected.end() ? 0.0 : it->second)
                << "account " << account;
        }
    }
}

// Makes the n-th statement from now fail: a read through the progress
// handler (an interrupt), a write through a temporary trigger that raises.
class FaultInjector {
public:
    static void Install(sqlite3* db)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Trace, nullptr);
        sqlite3_progress_handler(db, 1, &Progress, nullptr);
        sqlite3_create_function(db, "fault_fire", 0, SQLITE_UTF8, nullptr, &Fire, nullptr, nullptr);
        for (const char* table : {"t_transfer", "t_account", "t_auto"})
            for (const char* op : {"insert", "update", "delete"})
                DaoExec(db, u"create temp trigger fault_%1_%2 before %2 on main.%1 "
                                           "begin select raise(abort, 'injected failure') where fault_fire(); end"_s
                                .arg(QLatin1String(table), QLatin1String(op)));
    }
    static void Uninstall(sqlite3* db)
    {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }
    // Fail the n-th statement that starts from now (1 = the next one).
    static void Arm(int n)
    {
        s_countdown = n;
        s_pendingRead = s_pendingWrite = false;
        s_fired = false;
    }
    static void Disarm() { s_countdown = 0; s_pendingRead = s_pendingWrite = false; }
    static bool Fired() { return s_fired; }

private:
    static void DaoExec(sqlite3* db, const QString& sql)
    {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << err;
    }
    static int Trace(unsigned type, void*, void* p, void* x)
    {
        if (type != SQLITE_TRACE_STMT)
            return 0;
        const char* text = static_cast<const char*>(x);
        if (text && text[0] == '-' && text[1] == '-')
            return 0; // a trigger's program, not a statement of its own
        s_pendingRead = s_pendingWrite = false;
        // The way back (ROLLBACK, ROLLBACK TO) is recovery, not a step of
        // the operation, and BEGIN only takes the write lock (its failure,
        // a busy file, is met before anything is written): neither is made
        // to fail.
        if (text && (qstrnicmp(text, "ROLLBACK", 8) == 0 || qstrnicmp(text, "BEGIN", 5) == 0))
            return 0;
        if (s_countdown > 0 && --s_countdown == 0) {
            s_fired = true;
            if (sqlite3_stmt_readonly(static_cast<sqlite3_stmt*>(p)))
                s_pendingRead = true;
            else
                s_pendingWrite = true;
        }
        return 0;
    }
    static int Progress(void*)
    {
        if (!s_pendingRead)
            return 0;
        s_pendingRead = false;
        return 1;
    }
    static void Fire(sqlite3_context* ctx, int, sqlite3_value**)
    {
        const bool fire = s_pendingWrite;
        s_pendingWrite = false;
        sqlite3_result_int(ctx, fire ? 1 : 0);
    }
    static inline int s_countdown = 0;
    static inline bool s_pendingRead = false;
    static inline bool s_pendingWrite = false;
    static inline bool s_fired = false;
};

class TransferDaoProperty : public DaoTestLedger {
protected:
    enum { Cash = 1, Bank, Check, Credit, Valued };

    void SetUp() override
    {
        DaoTestLedger::SetUp();
        Exec(u"insert into t_acctype (at_key, at_name, at_type, at_order) values "
                            "(1, '현금', 1, 0), (2, '통장', 4, 1), (3, '체크카드', 3, 2), (4, '신용카드', 2, 3), "
                            "(5, '투자', 1, 4)"_s);
        Exec(u"insert into t_users (pkey, name) values (1, '본인')"_s);
        m_opening = { { Cash, 50000 }, { Bank, 1000000 }, { Check, 0 }, { Credit, -20000 }, { Valued, 300000 } };
        for (auto it = m_opening.cbegin(); it != m_opening.cend(); ++it)
            Exec(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney) "
                                "values (?1, ?2, ?3, ?4, ?5)"_s,
                { it.key(), it.key(), u"계좌%1"_s.arg(it.key()), it.value(),
                    it.key() == Valued ? 900000000.0 : 0.0 });
        Exec(u"update t_account set a_check=?1 where a_key=?2"_s, { int(Bank), int(Check) });
    }

    // The stored rows as records.
    std::vector<_tagTransfer> StoredRows()
    {
        std::vector<_tagTransfer> rows;
        SqlQuery q = GetDB()->Connection().execQuery(
            u"select t_key, t_type, t_from, t_to, t_money, t_fee from t_transfer order by t_key"_s);
        while (!q.eof()) {
            _tagTransfer t;
            t.key = q.getIntField(0);
            t.type = q.getIntField(1);
            t.from = q.getIntField(2);
            t.to = q.getIntField(3);
            t.money = q.getFloatField(4);
            t.fee = q.getFloatField(5);
            rows.push_back(t);
            q.nextRow();
        }
        return rows;
    }

    void ExpectBalances(const QString& context)
    {
        // Summed from the posting table, not from the code under test.
        const auto link = [](int k) { return k == Check ? int(Bank) : -1; };
        Effects total;
        for (const _tagTransfer& r : StoredRows())
            for (const auto& [account, amount] : RowEffects(r, link))
                total[account] += amount;
        for (auto it = m_opening.cbegin(); it != m_opening.cend(); ++it) {
            const double effect = total.count(it.key()) ? total.at(it.key()) : 0.0;
            const double expected = it.value() + effect;
            const double valuation = 900000000.0 + effect;
            const double actual = Q(u"select a_money from t_account where a_key=?1"_s, { it.key() }).toDouble();
            ASSERT_NEAR(actual, expected, 1e-6) << "account " << it.key() << " after " << context.toStdString();
            const double val = Q(u"select a_valuemoney from t_account where a_key=?1"_s, { it.key() }).toDouble();
            if (it.key() == Valued)
                ASSERT_NEAR(val, valuation, 1e-6) << context.toStdString();
            else
                ASSERT_EQ(val, 0.0) << context.toStdString();
        }
    }

    // Every table of the file, row by row.
    QStringList Dump()
    {
        QStringList out;
        for (const QString& table : Rows(u"select name from main.sqlite_master where type='table' order by name"_s)) {
            out << u"== "_s + table;
            out << Rows(u"select * from main.\"%1\" order by rowid"_s.arg(table));
        }
        return out;
    }

    QMap<int, double> m_opening;
};

_tagTransfer RandomRecord(std::mt19937& rng)
{
    const int accounts[] = { 1, 2, 3, 4, 5 };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    _tagTransfer t;
    t.year = 2020 + pick(5);
    t.month = 1 + pick(12);
    t.day = 1 + pick(28);
    t.type = pick(3);
    t.property = t.type == 0 ? 0 : t.type == 1 ? 2 : 5;
    t.money = 100 * (1 + pick(5000)) + (pick(4) == 0 ? 0.5 : 0.0);
    t.memo = u"메모 %1 it's"_s.arg(pick(1000));
    if (pick(3) == 0)
        t.fee = 10 * (1 + pick(100));
    const int a = accounts[pick(5)];
    int b = accounts[pick(5)];
    if (b == a)
        b = a == 1 ? 2 : 1;
    switch (t.type) {
    case 0: t.to = pick(8) == 0 ? -1 : a; break;
    case 1: t.from = pick(8) == 0 ? -1 : a; break;
    default: t.from = a; t.to = b; break;
    }
    return t;
}

// One random operation; returns its result.
bool RandomOperation(std::mt19937& rng, const std::vector<_tagTransfer>& stored, QString& what)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const int kind = stored.empty() ? 0 : pick(10);
    const int key = stored.empty() ? 999 : (pick(20) == 0 ? 99999 : stored[size_t(pick(int(stored.size())))].key);
    if (kind < 4) {
        _tagTransfer t = RandomRecord(rng);
        if (pick(15) == 0)
            t.type == 2 ? void(t.to = -1) : void(t.type = 7); // refused records
        what = u"insert type %1"_s.arg(t.type);
        return TransferDao::InsertTransfer(t);
    }
    if (kind < 7) {
        _tagTransfer t = RandomRecord(rng);
        t.key = key;
        what = u"update %1 to type %2"_s.arg(key).arg(t.type);
        return TransferDao::UpdateTransfer(t);
    }
    if (kind < 9) {
        what = u"delete %1"_s.arg(key);
        return TransferDao::DeleteTransfer(key);
    }
    _tagTransfer t;
    what = u"convert %1"_s.arg(key);
    if (!TransferDao::GetTransfer(key, t))
        return false;
    return TransferDao::ConvertToTransfer(t);
}

} // namespace

TEST_F(TransferDaoProperty, BalancesFollowTheRowsThroughRandomOperations)
{
    for (unsigned seed : { 1u, 2u, 3u, 4u, 5u }) {
        std::mt19937 rng(seed);
        for (int i = 0; i < 150; ++i) {
            QString what;
            RandomOperation(rng, StoredRows(), what);
            ExpectBalances(u"seed %1 op %2: %3"_s.arg(seed).arg(i).arg(what));
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(StoredRows().size(), 50u);
}

TEST_F(TransferDaoProperty, AFailureAtAnyStatementLeavesTheFileAsItWas)
{
    sqlite3* db = GetDB()->Connection().handle();
    FaultInjector::Install(db);
    std::mt19937 rng(42);
    int failuresSeen = 0;
    for (int i = 0; i < 120; ++i) {
        // The same operation is tried with a failure at its 1st, 2nd, ...
        // statement until it runs past the last one.
        const std::vector<_tagTransfer> stored = StoredRows();
        const std::mt19937 state = rng;
        for (int n = 1; n < 40; ++n) {
            const QStringList before = Dump();
            std::mt19937 again = state;
            QString what;
            FaultInjector::Arm(n);
            const bool ok = RandomOperation(again, stored, what);
            const bool fired = FaultInjector::Fired();
            FaultInjector::Disarm();
            ASSERT_FALSE(GetDB()->Connection().inTransaction()) << "op " << i << " failed at statement " << n << ": " << what.toStdString();
            if (!fired) {
                rng = again; // the operation ran to its end: keep it
                break;
            }
            if (ok) {
                // The failing statement was one whose failure the
                // operation may absorb (a quiet lookup); the result must
                // still be consistent.
                ExpectBalances(u"op %1 absorbed failure at %2: %3"_s.arg(i).arg(n).arg(what));
                rng = again;
                break;
            }
            ++failuresSeen;
            ASSERT_EQ(Dump(), before) << "op " << i << " failed at statement " << n << ": " << what.toStdString();
        }
        ExpectBalances(u"op %1"_s.arg(i));
        if (HasFatalFailure())
            break;
    }
    FaultInjector::Uninstall(db);
    EXPECT_GT(failuresSeen, 300) << failuresSeen;
    EXPECT_FALSE(GetDB()->Connection().inTransaction());
    // Both kinds of failure were met, and reported once the rollback was done.
    int writes = 0, reads = 0;
    for (const sorami::test::ShownBox& box : m_boxes->shown()) {
        writes += box.text.contains(u"injected failure"_s);
        reads += box.text.contains(u"interrupt"_s);
    }
    EXPECT_GT(writes, 50);
    EXPECT_GT(reads, 50);
}
