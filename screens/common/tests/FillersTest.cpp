// The widget fillers and list helpers the screens share: what each puts in
// its control, in which order and with which item data.

#include "screens/common/Fillers.h"
#include "screens/login/tests/LoginTestFixture.h"

#include "DB/AccountDao.h"
#include "DB/AccountTypeDao.h"
#include "DB/ItemDao.h"
#include "DB/SqlWrapper.h"
#include "controls/ListCtrl.h"
#include "controls/ListHelpers.h"

#include <QComboBox>
#include <QListWidget>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;
using sorami::test::LoginDialogTest;

namespace {

// Each entry comes out as text, then '#', then its item data, so a single comparison covers
// labels, order and stored keys. A blank entry carrying -1 reads " #-1".
QStringList Items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i) + u'#' + c->itemData(i).toString();
    return out;
}

} // namespace

// Gives each test the ledger of a fresh user with the account, account kind and category tables
// emptied, so counts and orders depend on the rows the test inserts itself.
class FillersTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
        test::ScriptedMessageBox quiet;
        // The user made just above must exist first, and the hash has to come from the same
        // password that was given to MakeUser.
        ASSERT_TRUE(GetDB()->OpenUserDb(u"alice"_s, QString(), HashPassword(u"pass1"_s)));
        ASSERT_TRUE(ExecDML(u"delete from t_account"_s));
        ASSERT_TRUE(ExecDML(u"delete from t_acctype"_s));
        ASSERT_TRUE(ExecDML(u"delete from t_item"_s));
    }
    // Inserts one account and returns its key. It uses EXPECT rather than ASSERT because gtest's
    // ASSERT macros return without a value and so can't stand in a function returning int. The
    // account is inserted first and hidden in a second step, since hiding needs the key.
    int Account(int kind, const QString& name, double money, bool visible = true)
    {
        _tagAccount a;
        a.kind = kind;
        a.name = name;
        a.money = money;
        int key = -1;
        EXPECT_TRUE(AccountDao::InsertAccount(key, a));
        if (!visible) {
            EXPECT_TRUE(AccountDao::SetVisible(key, false));
        }
        return key;
    }
};

TEST_F(FillersTest, AccountAndKindFillers)
{
    // The kinds are inserted with order values 0, 2 and 1, so the listing order expected further
    // down (bank, card, excluded) differs from the insertion order and shows that the order value
    // decides.
    int bank = -1, none = -1, card = -1;
    ASSERT_TRUE(AccountTypeDao::InsertType(u"은행"_s, Code(AccountTypeCode::Bank), 0, bank));
    ASSERT_TRUE(AccountTypeDao::InsertType(u"제외"_s, Code(AccountTypeCode::NoIncomeExpense), 2, none));
    ASSERT_TRUE(AccountTypeDao::InsertType(u"카드"_s, Code(AccountTypeCode::CreditCard), 1, card));
    const int a = Account(bank, u"월급"_s, 1234567);
    const int b = Account(none, u"집"_s, 5);
    const int c = Account(card, u"신용"_s, -300);
    const int d = Account(bank, u"숨김"_s, 1, false);
    // No account kind has key 999, so this account stands for one whose kind row is missing.
    const int e = Account(999, u"고아"_s, 0);

    QComboBox first, second, bankCombo;
    QListWidget list;
    QList<int> kinds;
    first.addItem(u"old"_s);
    // Five accounts exist but three are offered: the one of the NoIncomeExpense kind and the
    // hidden one are left out. The orphan stays, with an empty kind name and kind code 0. The
    // "old" entry must be gone afterwards, so filling replaces the content.
    EXPECT_EQ(AccountDao::FillAccountCombos(&first, &second, &kinds, &list), 3);
    const QStringList expected = {u"은행 > 월급 (1,234,567)#%1"_s.arg(a), u"카드 > 신용 (-300)#%1"_s.arg(c),
                                  u" > 고아 (0)#%1"_s.arg(e)};
    EXPECT_EQ(Items(&first), expected);
    EXPECT_EQ(Items(&second), expected);
    EXPECT_EQ(kinds, (QList<int>{Code(AccountTypeCode::Bank), Code(AccountTypeCode::CreditCard), 0}));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(ListWidgetData(&list, 1), c);
    // Each target is optional; with none given the count is still returned.
    EXPECT_EQ(AccountDao::FillAccountCombos(nullptr, nullptr, nullptr, nullptr), 3);
    // Banks only, but the count of every offered account read.
    EXPECT_EQ(AccountDao::FillBankAccountCombo(&bankCombo), 3);
    // The returned count can't be used as the size of this combo: three accounts are counted, one
    // is a bank account.
    EXPECT_EQ(Items(&bankCombo), QStringList{expected.first()});

    QListWidget hidden;
    ASSERT_TRUE(AccountDao::FillHiddenAccountList(&hidden));
    ASSERT_EQ(hidden.count(), 1);
    EXPECT_EQ(hidden.item(0)->text(), u"숨김"_s);
    EXPECT_EQ(ListWidgetData(&hidden, 0), d);

    CListCtrl rows;
    for (int i = 0; i < 9; ++i)
        rows.InsertColumn(i, QString());
    ASSERT_TRUE(AccountDao::FillAccountList(&rows));
    // The account list is wider than the combos: the account of the NoIncomeExpense kind has a row
    // here, at index 1.
    EXPECT_EQ(rows.GetItemCount(), 4);
    EXPECT_EQ(rows.GetItemText(1, 0), u"제외"_s);
    EXPECT_EQ(rows.GetItemData(1), b);
    EXPECT_EQ(rows.GetItemText(3, 0), QString()); // kind missing

    QComboBox types;
    QMap<int, QString> names;
    QMap<int, int> codes;
    ASSERT_TRUE(AccountTypeDao::FillTypeCombo(&types, &names, &codes));
    // The entry after the real kinds is a blank one with data -1, a choice for "no kind". The
    // first kind is still the one selected.
    EXPECT_EQ(Items(&types), (QStringList{u"은행#%1"_s.arg(bank), u"카드#%1"_s.arg(card), u"제외#%1"_s.arg(none), u" #-1"_s}));
    EXPECT_EQ(types.currentIndex(), 0);
    // Both maps are keyed by the account kind's key, one giving its code and the other its name.
    EXPECT_EQ(codes.value(card), int(Code(AccountTypeCode::CreditCard)));
    EXPECT_EQ(names.value(none), u"제외"_s);
    CListCtrl kindList;
    kindList.InsertColumn(0, QString());
    kindList.InsertColumn(1, QString());
    QMap<int, int> map;
    ASSERT_TRUE(AccountTypeDao::FillTypeList(&kindList, &map));
    // Row 2 is the excluded kind, last by its order value. The second column shows a description
    // of the kind's code, not the name typed for it.
    EXPECT_EQ(kindList.GetItemText(2, 1), u"수입/지출 사용안함"_s);
    EXPECT_EQ(map.size(), 3);

    QComboBox users;
    ASSERT_TRUE(UsersDao::FillUserCombo(&users));
    EXPECT_EQ(Items(&users), QStringList{u"본인#1"_s});
}

TEST_F(FillersTest, CategoryFillersAndListHelpers)
{
    int food = -1, pay = -1, k = -1;
    ASSERT_TRUE(ItemDao::InsertItem(1, u"급여"_s, &pay, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"식비"_s, &food, 0, -1, -1, QString()));
    // The dining-out category is inserted first but with order value 1, the shopping one second
    // with 0, so the child list below must start with shopping. Both hang under the food category
    // through its key.
    ASSERT_TRUE(ItemDao::InsertItem(0, u"외식"_s, &k, 1, food, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"장보기"_s, &k, 0, food, -1, QString()));
    QListWidget list;
    ASSERT_TRUE(ItemDao::FillItemList(0, &list, -1));
    // Parent -1 asks for the high categories of the given kind; the income one and the two
    // children must not appear.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->sizeHint().height(), 20);
    ASSERT_TRUE(ItemDao::FillItemList(0, &list, food));
    // The same list widget is filled again, and its first row is now a child, so the earlier row
    // was replaced.
    EXPECT_EQ(list.item(0)->text(), u"장보기"_s);
    ASSERT_TRUE(ItemDao::FillChildList(&list, -1)); // every high category, expenses first
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), u"식비"_s);
    // The two fillers use different row heights, 20 here above and 18 for this one.
    EXPECT_EQ(list.item(0)->sizeHint().height(), 18);

    // SelectComboByData: the first entry from the top, nothing when absent.
    QComboBox combo;
    combo.addItem(u"a"_s, 5);
    combo.addItem(u"b"_s, 7);
    combo.addItem(u"c"_s, 7);
    combo.setCurrentIndex(0);
    EXPECT_TRUE(SelectComboByData(&combo, 7));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_FALSE(SelectComboByData(&combo, 9));
    EXPECT_EQ(combo.currentIndex(), 1);

    // MoveListRow: texts and data travel; first up and last down refuse.
    CListCtrl rows;
    rows.InsertColumn(0, QString());
    rows.InsertColumn(1, QString());
    for (int i = 0; i < 3; ++i) {
        // Data 100 + i ties each row to its starting place, so a move can be followed by data as
        // well as by text.
        rows.InsertItem(i, u"r%1"_s.arg(i), 100 + i);
        rows.SetItemText(i, 1, u"c%1"_s.arg(i));
    }
    // Nothing is selected yet, so the move fails with a message instead of picking a row by
    // itself.
    EXPECT_FALSE(MoveListRow(&rows, true));
    EXPECT_EQ(boxes.lastText(), u"항목이 선택되지 않았습니다.."_s);
    SelectListRow(&rows, 0, true);
    EXPECT_FALSE(MoveListRow(&rows, true));
    // Row 0 changes places with row 1: "r0", "c0" and data 100 are then found at index 1, and the
    // selection has gone along, so a repeated move carries on with the same row.
    EXPECT_TRUE(MoveListRow(&rows, false));
    EXPECT_EQ(rows.GetItemText(1, 0), u"r0"_s);
    EXPECT_EQ(rows.GetItemText(1, 1), u"c0"_s);
    EXPECT_EQ(rows.GetItemData(1), 100);
    EXPECT_EQ(GetSelectedRow(&rows, false), 1);
    SelectListRow(&rows, 2, true);
    EXPECT_FALSE(MoveListRow(&rows, false));
}
