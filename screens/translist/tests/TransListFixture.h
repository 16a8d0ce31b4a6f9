#pragma once
// Shared set-up of the transaction list's tests: a logged-in ledger with a
// bank account, a credit card and a cash purse, a few categories of each
// kind, "today" pinned to 2025-05-15, and helpers that write transactions
// and read the ledger with the sqlite3 CLI.

#include "screens/accounts/tests/AccountScreenFixture.h"
#include "screens/translist/DlgTransList.h"

#include "DB/ItemDao.h"
#include "DB/TransferDao.h"
#include "controls/DbListCtrl.h"

#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

class TransListTest : public AccountScreenTest {
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        clock = std::make_unique<PinnedClock>(QDate(2025, 5, 15));
        bankAcc = Add(bank, u"월급통장"_s, 1000000);
        cardAcc = Add(credit, u"신용카드"_s, 0);
        cashAcc = Add(cash, u"지갑"_s, 50000);
        ASSERT_TRUE(ExecDML(u"delete from t_item"_s));
        food = Low(0, u"식비"_s, u"외식"_s, &foodHigh);
        grocery = LowUnder(0, foodHigh, u"장보기"_s);
        salary = Low(1, u"근로소득"_s, u"월급"_s, &salaryHigh);
        saving = Low(2, u"저축"_s, u"적금"_s, &savingHigh);
    }
    void TearDown() override
    {
        clock.reset();
        AccountScreenTest::TearDown();
    }

    int Low(int kind, const QString& high, const QString& low, int* highKey)
    {
        int h = -1;
        EXPECT_TRUE(ItemDao::InsertItem(kind, high, &h, 0, -1, -1, QString()));
        *highKey = h;
        return LowUnder(kind, h, low);
    }
    int LowUnder(int kind, int high, const QString& low)
    {
        int k = -1;
        EXPECT_TRUE(ItemDao::InsertItem(kind, low, &k, 0, high, kind == 0 ? 2 : kind == 1 ? 0 : 5, QString()));
        return k;
    }

    // One transaction written as the entry dialog would; its key.
    int Tx(int type, const QDate& date, int item, int from, int to, double money, int property,
           const QString& memo = QString())
    {
        _tagTransfer t;
        t.type = type;
        t.year = date.year();
        t.month = date.month();
        t.day = date.day();
        t.item = item;
        t.from = from;
        t.to = to;
        t.money = money;
        t.property = property;
        t.memo = memo;
        EXPECT_TRUE(TransferDao::InsertTransfer(t));
        return t.key;
    }

    static void SetPeriod(screens::CDlgTransList& dlg, const QString& start, const QString& end)
    {
        dlg.Item<QLineEdit>(screens::TransListId::StartDate)->setText(start);
        dlg.Item<QLineEdit>(screens::TransListId::EndDate)->setText(end);
    }

    // Rows of the list whose item data is a transaction key.
    static QList<int> Keys(CDbListCtrl* list)
    {
        QList<int> keys;
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemData(r) > 0)
                keys.append(int(list->GetItemData(r)));
        return keys;
    }
    static int RowOf(CDbListCtrl* list, int key)
    {
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemData(r) == key)
                return r;
        return -1;
    }
    static QStringList RowTexts(CDbListCtrl* list, int row)
    {
        QStringList out;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            out << list->GetItemText(row, c);
        return out;
    }
    // sqlite3's sum as the list formats it.
    QString CliMoney(const QString& where)
    {
        return FormatMoney(Cli(u"select coalesce(sum(t_money), 0) from t_transfer where "_s + where)
                               .toDouble());
    }

    std::unique_ptr<PinnedClock> clock;
    int bankAcc = -1, cardAcc = -1, cashAcc = -1;
    int foodHigh = -1, food = -1, grocery = -1, salaryHigh = -1, salary = -1, savingHigh = -1, saving = -1;
};

} // namespace sorami::test
