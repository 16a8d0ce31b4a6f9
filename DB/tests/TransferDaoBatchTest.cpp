// Deleting several transactions in one transaction (a refused row stays,
// the others go; a failed commit changes nothing), one list row by its key,
// and an account's balance at the end of a date.

#include "DB/TransferDao.h"
#include "DB/tests/DaoTestLedger.h"
#include "core/Utility.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

// Records, for every box, whether a transaction was open when it came.
class BoxWatch : public sorami::test::ScriptedMessageBox {
public:
    // Notes the state before passing the call on, so the entry describes the moment the box
    // arrived. A box shown inside a transaction would keep the ledger locked until the user
    // answers.
    int Show(const QString& text, const QString& caption, unsigned type) override
    {
        openWhenShown << GetDB()->Connection().inTransaction();
        return ScriptedMessageBox::Show(text, caption, type);
    }
    QList<bool> openWhenShown;
};

// Sets up a ledger with cash, a bank account and two check cards drawing on that bank account.
// Tests add rows through the DAO, so that balances move with them, and then compare keys and
// balances read from the tables.
class TransferDaoBatch : public DaoTestLedger {
protected:
    // The values equal the a_key numbers inserted in SetUp and must stay in step with them.
    enum { Cash = 1, Bank, Check, Check2 };

    void SetUp() override
    {
        DaoTestLedger::SetUp();
        Exec(u"insert into t_acctype (at_key, at_name, at_type, at_order) values "
                            "(1, '현금', 1, 0), (2, '통장', 4, 1), (3, '체크카드', 3, 2)"_s);
        Exec(u"insert into t_users (pkey, name) values (1, '본인')"_s);
        Exec(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney) values "
                            "(1, 1, '지갑', 0, 0), (2, 2, '통장', 0, 0), (3, 3, '체크', 0, 0), (4, 3, '체크2', 0, 0)"_s);
        // Ties both cards to account 2, so spending with a card changes the bank's balance.
        Exec(u"update t_account set a_check=2 where a_key in (3, 4)"_s);
        Exec(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values "
                            "(10, -1, 0, 0, '식비'), (11, 10, 0, 0, 'a&b <b>'), (40, -1, 1, 0, '급여'), (41, 40, 1, 0, '월급')"_s);
    }

    // Inserts one row through TransferDao and returns its new key. The date must be written as
    // year-month-day, because it is split at the hyphens: "2024-05-01" gives 2024, 5 and 1. An
    // account that plays no part is passed as -1.
    int Add(int type, double money, int from, int to, const QString& date, int item = -1, int card = 0)
    {
        _tagTransfer t;
        const QStringList p = date.split(u'-');
        t.year = p[0].toInt();
        t.month = p[1].toInt();
        t.day = p[2].toInt();
        t.type = type;
        t.property = type == 0 ? 0 : type == 1 ? 2 : 5;
        t.money = money;
        t.from = from;
        t.to = to;
        t.item = item;
        // The apostrophe would end an SQL literal if the memo were pasted into the statement.
        t.memo = u"it's"_s;
        t.user = 1;
        EXPECT_TRUE(TransferDao::InsertTransfer(t));
        if (card)
            Exec(u"update t_transfer set t_card=1 where t_key=?1"_s, {t.key});
        return t.key;
    }

    static double Money(int account)
    {
        return Q(u"select a_money from t_account where a_key=?1"_s, {account}).toDouble();
    }
    // Sorted by key, so the order in which rows were deleted does not matter.
    static QString Keys() { return Rows(u"select t_key from t_transfer order by t_key"_s).join(u','); }
};

} // namespace

TEST_F(TransferDaoBatch, ARefusedRowStaysTheOthersGoTogether)
{
    const int a = Add(0, 100000, -1, Bank, "2024-05-01");
    const int b = Add(1, 30000, Bank, -1, "2024-05-02");
    const int c = Add(1, 5000, Check, -1, "2024-05-03");
    const int d = Add(2, 20000, Bank, Cash, "2024-05-04");
    ASSERT_EQ(Money(Bank), 100000 - 30000 - 5000 - 20000);
    // From here the file itself refuses changes to row c.
    FailChangesOf(u"t_transfer"_s, u"t_key"_s, c);
    BoxWatch boxes;

    std::vector<int> failed;
    // The refused row stands in the middle, so the work has to go on after a failure. The call
    // still returns true, and failed names what stayed.
    ASSERT_TRUE(TransferDao::DeleteTransfers({d, c, b}, failed));
    EXPECT_EQ(failed, (std::vector<int>{c}));
    EXPECT_EQ(Keys(), u"%1,%2"_s.arg(a).arg(c));
    // The balances are the effects of the rows that stayed.
    EXPECT_EQ(Money(Bank), 100000 - 5000);
    // The transfer d is undone on both sides: Cash gives back 20000, while Bank regains 30000 and
    // 20000 and goes from 45000 to 95000.
    EXPECT_EQ(Money(Cash), 0);
    // The refusal was reported, once the transaction had ended.
    ASSERT_FALSE(boxes.openWhenShown.isEmpty());
    EXPECT_FALSE(boxes.openWhenShown.contains(true));
    EXPECT_FALSE(GetDB()->Connection().inTransaction());
}

TEST_F(TransferDaoBatch, AFailedCommitLeavesEverything)
{
    const int a = Add(0, 100000, -1, Bank, "2024-05-01");
    const int b = Add(1, 30000, Bank, -1, "2024-05-02");
    // A deferred foreign key broken by deleting b: checked only at COMMIT.
    Exec(u"pragma foreign_keys=on"_s);
    Exec(u"create table fk_parent (id integer primary key)"_s);
    Exec(u"create table fk_child (x integer references fk_parent(id) deferrable initially deferred)"_s);
    // The trigger adds a child row whose parent 999 does not exist. Being deferred, the constraint
    // lets the delete itself succeed.
    Exec(u"create trigger fk_break after delete on t_transfer when old.t_key=%1 "
                        "begin insert into fk_child values (999); end"_s.arg(b));
    BoxWatch boxes;

    // The stale 77 must be gone afterwards: the list is replaced, not added to.
    std::vector<int> failed {77};
    EXPECT_FALSE(TransferDao::DeleteTransfers({a, b}, failed));
    // Both keys count as failed, although neither delete was refused on its own.
    EXPECT_EQ(failed, (std::vector<int>{a, b}));
    EXPECT_EQ(Keys(), u"%1,%2"_s.arg(a).arg(b));
    EXPECT_EQ(Money(Bank), 70000);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(boxes.openWhenShown.contains(true));
    EXPECT_FALSE(GetDB()->Connection().inTransaction());
    Exec(u"drop trigger fk_break"_s);
    Exec(u"pragma foreign_keys=off"_s);
}

TEST_F(TransferDaoBatch, OneListRowByItsKey)
{
    const int k = Add(1, 4500, Check, -1, "2024-05-03", 11, 1);
    TransListRow r;
    ASSERT_TRUE(TransferDao::LoadTransListRow(k, r));
    // The day is a Julian day number, not the day of the month. The name with & and < must come
    // back unescaped, and toName is empty because the row has no target account.
    EXPECT_EQ((QStringList{QString::number(r.type), r.date, QString::number(r.day), r.highName, r.lowName,
                           QString::number(r.money), QString::number(r.property), QString::number(r.card), r.fromName,
                           r.toName, r.memo, r.userName}),
              (QStringList{"1", "2024-05-03", QString::number(QDate(2024, 5, 3).toJulianDay()), "식비", "a&b <b>",
                           "4500", "2", "1", "체크", "", "it's", "본인"}));
    TransListRow none;
    EXPECT_FALSE(TransferDao::LoadTransListRow(9999, none));
    EXPECT_EQ(none.key, -1);
}

TEST_F(TransferDaoBatch, BalanceAtTheEndOfADate)
{
    // Written straight to the account, so no dated row explains it; it has to remain when all rows
    // are taken back.
    Exec(u"update t_account set a_money=500000 where a_key=2"_s); // opening balance
    Add(0, 100000, -1, Bank, "2024-05-01");
    Add(1, 30000, Bank, -1, "2024-05-31");
    Add(1, 7000, Check, -1, "2024-06-01");          // the card posts to the bank
    Add(2, 2000, Check, Check2, "2024-06-02");      // card to card: the bank does not move
    Add(2, 50000, Bank, Cash, "2024-06-03");
    Add(0, 1000, -1, Cash, "2024-06-04");           // not the bank's
    const double now = Money(Bank);
    ASSERT_EQ(now, 500000 + 100000 - 30000 - 7000 - 50000);

    // Each expected value is today's balance with the rows dated after the end date undone; the
    // end date itself still counts. For Bank, now is 513000, so 2024-05-31 gives 570000 and the
    // day before 600000. Check gets back only the 2000 sent to the other card, because its 7000
    // was posted to the bank.
    struct Case {
        int account;
        const char* end;
        double expected;
    } cases[] = {
        {Bank, "2024-06-30", now},
        {Bank, "2024-06-02", now + 50000},
        {Bank, "2024-06-01", now + 50000},
        {Bank, "2024-05-31", now + 50000 + 7000},
        {Bank, "2024-05-30", now + 50000 + 7000 + 30000},
        {Bank, "2024-04-30", 500000},
        {Cash, "2024-06-03", Money(Cash) - 1000},
        {Check, "2024-05-31", Money(Check) + 2000},
    };
    for (const Case& c : cases) {
        double b = -1;
        ASSERT_TRUE(TransferDao::AccountBalanceAt(c.account, QString::fromLatin1(c.end), b)) << c.end;
        EXPECT_DOUBLE_EQ(b, c.expected) << c.account << ' ' << c.end;
    }
    // An unknown account returns false and must leave the caller's variable as it was.
    double b = 123;
    EXPECT_FALSE(TransferDao::AccountBalanceAt(99, u"2024-06-30"_s, b));
    EXPECT_EQ(b, 123);
}
