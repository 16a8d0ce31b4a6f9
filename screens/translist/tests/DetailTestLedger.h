#pragma once
// Shared set-up of the category view and tracker tests: the account screens'
// ledger (four kinds, no accounts) with two accounts, a check card linked to
// the bank, a few categories of its own, the clock pinned to 2024-05-20, and
// helpers that add transactions and read the ledger with the sqlite3 CLI.

#include "screens/accounts/tests/AccountScreenFixture.h"

#include "screens/Services.h"
#include "DB/TransferDao.h"
#include "controls/Appearance.h"
#include "controls/DbListCtrl.h"
#include "core/AppServices.h"

#include <QCryptographicHash>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

// Records, for every box, whether a transaction was open when it came.
class BoxWatch : public ScriptedMessageBox {
public:
    int Show(const QString& text, const QString& caption, unsigned type) override
    {
        openWhenShown << GetDB()->Connection().inTransaction();
        return ScriptedMessageBox::Show(text, caption, type);
    }
    QList<bool> openWhenShown;
};

class DetailTestLedger : public AccountScreenTest {
protected:
    // Category keys.
    enum { Food = 9001, Eat = 9002, Market = 9003, Pay = 9011, Salary = 9012, Other = 9021, OtherLow = 9022 };

    void SetUp() override
    {
        AccountScreenTest::SetUp();
        SetNowOverride(QDateTime(QDate(2024, 5, 20), QTime(12, 0)));
        LoadHighlightColors();
        bankKey = Add(bank, u"통장"_s, 880000);
        cashKey = Add(cash, u"지갑"_s, 0);
        checkKey = Add(check, u"체크"_s, 0);
        EXPECT_TRUE(AccountDao::SetCheckAccount(checkKey, bankKey));
        EXPECT_TRUE(ExecDML(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values "
            "(9001, -1, 0, 100, '식비'), (9002, 9001, 0, 0, 'a&b <b>'), (9003, 9001, 0, 1, '장보기'), "
            "(9011, -1, 1, 100, '급여'), (9012, 9011, 1, 0, '월급'), (9021, -1, 0, 101, '기타'), "
            "(9022, 9021, 0, 0, '잡비')"_s));
    }
    // A transaction on a "YYYY-MM-DD" date; its key.
    int Tr(int type, double money, int from, int to, const QString& date, int item = -1,
           const QString& memo = QString(), int property = -1)
    {
        _tagTransfer t;
        const QStringList p = date.split(u'-');
        t.year = p[0].toInt();
        t.month = p[1].toInt();
        t.day = p[2].toInt();
        t.type = type;
        t.property = property >= 0 ? property : type == 0 ? 0 : type == 1 ? 2 : 5;
        t.money = money;
        t.from = from;
        t.to = to;
        t.item = item;
        t.memo = memo;
        EXPECT_TRUE(TransferDao::InsertTransfer(t));
        return t.key;
    }

    // What sqlite3 reads in the ledger (the program's connection stays open).
    double Balance(int account)
    {
        return Cli(u"select a_money from t_account where a_key=%1"_s.arg(account)).toDouble();
    }
    QString Keys() { return Cli(u"select group_concat(t_key) from (select t_key from t_transfer order by t_key)"_s); }
    // Opening balance + the effects of the rows on an account (income and
    // expenses of the check cards linked to it count as its own).
    double OpeningPlusEffects(int account, double opening)
    {
        const QString mine = u"(%2 = %1 or %2 in (select a_key from t_account where a_check = %1))"_s;
        return Cli(u"select coalesce(sum(case when t_type=0 and %2 then t_money "
                       "when t_type=1 and %3 then -t_money-t_fee "
                       "when t_type=2 then (case when t_to=%1 then t_money else 0 end) "
                       "- (case when t_from=%1 then t_money+t_fee else 0 end) else 0 end), 0) from t_transfer"_s
                       .arg(account)
                       .arg(mine.arg(account).arg(u"t_to"_s), mine.arg(account).arg(u"t_from"_s)))
                   .toDouble()
            + opening;
    }
    QByteArray FileHash()
    {
        QFile f(LedgerPath(u"alice"_s));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    static QStringList RowTexts(CListCtrl* list, int row)
    {
        QStringList out;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            out << list->GetItemText(row, c);
        return out;
    }
    static QStringList Column(CListCtrl* list, int col)
    {
        QStringList out;
        for (int r = 0; r < list->GetItemCount(); ++r)
            out << list->GetItemText(r, col);
        return out;
    }
    static QList<int> RowKeys(CListCtrl* list)
    {
        QList<int> out;
        for (int r = 0; r < list->GetItemCount(); ++r)
            out << int(list->GetItemData(r));
        return out;
    }
    static int RowOf(CListCtrl* list, int key)
    {
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemData(r) == key)
                return r;
        return -1;
    }

    int bankKey = -1, cashKey = -1, checkKey = -1;
};

} // namespace sorami::test
