// The account panel as a user drives it: add, change (with the balance
// question), delete and its selection rule, reorder, header sort, hide and
// show again, the check-card link, the totals; judged on screen and in the
// ledger (sqlite3).

#include "screens/accounts/AccountDialogs.h"
#include "screens/accounts/DlgAccount.h"
#include "screens/accounts/DlgAccountKind.h"
#include "screens/accounts/tests/AccountScreenFixture.h"
#include "screens/translist/DlgTracker.h"

#include "DB/TransferDao.h"
#include "controls/DbEdit.h"
#include "controls/ListHelpers.h"
#include "controls/UiServices.h"
#include "controls/DbListCtrl.h"
#include "core/Amount.h"
#include "core/Settings.h"
#include "print/tests/PrintTestUtil.h"
#include "testsupport/ScreenCheck.h"
#include "testsupport/WindowFrame.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::AccountScreenTest;

namespace {

void Click(CDialog& d, ControlId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }

QStringList RowTexts(CDbListCtrl* list, int row)
{
    QStringList out;
    for (int c = 0; c < list->GetColumnCount(); ++c)
        out << list->GetItemText(row, c);
    return out;
}

} // namespace

class DlgAccountTest : public AccountScreenTest {};

TEST_F(DlgAccountTest, AddPutsTheAccountAtTheBottomSelectedWithAllColumns)
{
    Add(bank, u"월급통장"_s, 100000);
    CDlgAccount dlg;
    dlg.resize(1000, 600);
    dlg.show();
    CDbListCtrl* list = dlg.List();
    ASSERT_EQ(list->GetItemCount(), 1);

    SelectComboByData(dlg.Item<QComboBox>(AccountId::Kind), check);
    dlg.Item<QLineEdit>(AccountId::Name)->setText(u"체크'카드"_s);
    dlg.Item<QLineEdit>(AccountId::Number)->setText(u"1234-5678"_s);
    dlg.Item<CDbEdit>(AccountId::Balance)->setText(u"-12,500"_s);
    dlg.Item<QLineEdit>(AccountId::Rate)->setText(u"3.5%"_s);
    dlg.Item<CDbEdit>(AccountId::Monthly)->setText(u"10,000"_s);
    dlg.Item<CDbEdit>(AccountId::Profit)->setText(u"700"_s);
    dlg.Item<CDbEdit>(AccountId::ValuationAmount)->setText(u"0"_s);
    dlg.Item<QPlainTextEdit>(AccountId::Memo)->setPlainText(u"첫줄\n둘째줄"_s);
    Click(dlg, AccountId::Add);

    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(RowTexts(list, 1), (QStringList{u"체크"_s, u"체크'카드"_s, u"-12,500"_s, u"0"_s, u"3.5%"_s, u"700"_s,
                                              u"1234-5678"_s, u"10,000"_s, u"첫줄/둘째줄"_s}));
    EXPECT_EQ(list->GetSelectedRows(), QList<int>{1});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(dlg.Item<QLineEdit>(AccountId::Capital)->text(), u"자본: 100,000"_s);
    EXPECT_EQ(dlg.Item<QLineEdit>(AccountId::Debt)->text(), u"부채: -12,500"_s);
    EXPECT_EQ(dlg.Item<QLineEdit>(AccountId::Net)->text(), u"실질: 87,500"_s);
    // Selecting the check card enables the link button; the bank does not.
    EXPECT_TRUE(dlg.GetDlgItem(AccountId::CheckLink)->isEnabled());
    SelectListRow(list, 0, true);
    EXPECT_FALSE(dlg.GetDlgItem(AccountId::CheckLink)->isEnabled());
    EXPECT_EQ(dlg.Item<QLineEdit>(AccountId::Name)->text(), u"월급통장"_s);
    Shot(&dlg, u"DlgAccount"_s);
    {
        // As a page of a small main window.
        QWidget host;
        host.resize(760, 440);
        CDlgAccount page(&host);
        page.setGeometry(host.rect());
        host.show();
        QCoreApplication::processEvents();
        Shot(&host, u"DlgAccount_small"_s);
    }
    EXPECT_EQ(Cli(u"select a_name || '|' || a_money || '|' || a_memo || '|' || a_order from t_account "
                                 "order by a_key desc limit 1"_s),
              u"체크'카드|-12500.0|첫줄\n둘째줄|1"_s);
}

// The five totals show their whole texts, large sums included, as a page
// of the main window on an 800x600 screen (window as opened, maximised) and
// on a large one; the buttons beside them stay inside the page.
TEST_F(DlgAccountTest, TotalsShowTheirWholeTextsAtEveryWidth)
{
    Add(bank, u"월급통장"_s, 123456789, 987654321, 12345678);
    Add(credit, u"카드"_s, -98765432);
    for (const int width : {580, 780, 1900}) {
        SCOPED_TRACE(width);
        QWidget host;
        host.resize(width, 500);
        CDlgAccount page(&host);
        page.setGeometry(host.rect());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::processEvents();
        using enum AccountId;
        const QList<AccountId> ids{Capital, Debt, Valuation, LongTerm, Net, Help, Hidden, Up, Down};
        for (const AccountId id : ids) {
            QWidget* w = page.GetDlgItem(id);
            SCOPED_TRACE(int(id));
            EXPECT_TRUE(page.rect().contains(w->geometry()));
            for (const AccountId other : ids)
                EXPECT_TRUE(other == id || !w->geometry().intersects(page.GetDlgItem(other)->geometry())) << int(other);
            if (auto* box = qobject_cast<QLineEdit*>(w)) {
                // A text wider than its box scrolls: from its first letter
                // to its end the cursor then moves less than the text is wide.
                box->home(false);
                const int first = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                box->end(false);
                const int last = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                EXPECT_EQ(last - first, box->fontMetrics().horizontalAdvance(box->text())) << box->text().toStdString();
            }
        }
        Shot(&host, u"DlgAccount_totals_"_s + QString::number(width));
    }
}

TEST_F(DlgAccountTest, ModifyKeepsUntouchedAmountsExactAndAsksOnlyForABalanceChange)
{
    bDollorDot.Set(1);
    const int key = Add(bank, u"적금"_s, 1234.5678, 2000.125, 0.004);
    CDlgAccount dlg;
    dlg.show();
    SelectListRow(dlg.List(), 0, true);
    EXPECT_EQ(dlg.Item<CDbEdit>(AccountId::Balance)->text(), u"1,234.57"_s);

    // Only the memo: no question, every amount stays exactly as stored.
    dlg.Item<QPlainTextEdit>(AccountId::Memo)->setPlainText(u"메모"_s);
    Click(dlg, AccountId::Modify);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Cli(u"select a_money || '|' || a_valuemoney || '|' || a_money_plus || '|' || a_memo "
                                 "from t_account"_s),
              u"1234.5678|2000.125|0.004|메모"_s);
    EXPECT_EQ(refreshes, 1);

    // The balance: asked; No writes nothing and leaves the row.
    dlg.Item<CDbEdit>(AccountId::Balance)->setText(u"5,000"_s);
    dlg.Item<QLineEdit>(AccountId::Name)->setText(u"새이름"_s);
    boxes.answer(IDNO);
    Click(dlg, AccountId::Modify);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"잔고(원금)을 변경하려고 합니다. 계속 진행하겠습니까?"_s);
    EXPECT_EQ(dlg.List()->GetItemText(0, 1), u"적금"_s);
    EXPECT_EQ(Cli(u"select a_name || '|' || a_money from t_account"_s), u"적금|1234.5678"_s);
    boxes.answer(IDYES);
    Click(dlg, AccountId::Modify);
    EXPECT_EQ(dlg.List()->GetItemText(0, 1), u"새이름"_s);
    EXPECT_EQ(dlg.List()->GetItemText(0, 2), u"5,000.00"_s);
    EXPECT_EQ(Cli(u"select a_name || '|' || a_money || '|' || a_valuemoney from t_account where a_key=%1"_s
                      .arg(key)),
              u"새이름|5000.0|2000.125"_s);
    bDollorDot.Set(0);
}

// A typed balance, monthly payment, profit or valuation beyond +-10^15 is
// refused naming its field, on add and on change; nothing is written. A
// stored amount beyond it (from an older file) that the user leaves as
// shown does not stop a change of the other fields.
TEST_F(DlgAccountTest, ATypedAmountBeyondTheRuleIsRefusedNamingItsField)
{
    const int key = Add(bank, u"적금"_s, 1000);
    const struct {
        AccountId id;
        const char* field;
    } fields[] = {{AccountId::Balance, "잔고"},
                  {AccountId::Monthly, "월 납입액"},
                  {AccountId::Profit, "이익금"},
                  {AccountId::ValuationAmount, "평가금"}};
    const QString before = Cli(u"select group_concat(a_name || '|' || a_money, ';') from t_account"_s);
    for (const auto& f : fields) {
        for (AccountId button : {AccountId::Add, AccountId::Modify}) {
            SCOPED_TRACE(u"%1 %2"_s.arg(QString::fromUtf8(f.field)).arg(int(button)).toStdString());
            boxes.clear();
            CDlgAccount dlg;
            dlg.show();
            SelectListRow(dlg.List(), 0, true);
            dlg.Item<QLineEdit>(AccountId::Name)->setText(u"새 계좌"_s);
            dlg.Item<CDbEdit>(f.id)->setText(u"1,000,000,000,000,001"_s);
            boxes.answer(IDYES);
            Click(dlg, button);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.lastText(), AmountOutOfRangeMessage(QString::fromUtf8(f.field)));
            EXPECT_EQ(dlg.focusWidget(), dlg.Item<CDbEdit>(f.id));
            EXPECT_EQ(dlg.List()->GetItemCount(), 1);
            EXPECT_EQ(Cli(u"select group_concat(a_name || '|' || a_money, ';') from t_account"_s), before);
        }
    }
    // Typed key by key, a number too long for a double keeps its digits (it
    // does not turn into 0) and is refused the same way.
    const test::TypedAmount huge = test::TooLongForADouble();
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        boxes.clear();
        CDlgAccount dlg;
        dlg.show();
        SelectListRow(dlg.List(), 0, true);
        dlg.Item<QLineEdit>(AccountId::Name)->setText(u"새 계좌"_s);
        auto* edit = dlg.Item<CDbEdit>(f.id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, huge.typed);
        EXPECT_EQ(edit->text(), huge.grouped);
        QTest::mouseClick(dlg.Item<QPushButton>(AccountId::Add), Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), AmountOutOfRangeMessage(QString::fromUtf8(f.field)));
        EXPECT_EQ(Cli(u"select group_concat(a_name || '|' || a_money, ';') from t_account"_s), before);
    }
    // Stored beyond the rule, left as shown: the memo still changes.
    ASSERT_TRUE(ExecDML(u"update t_account set a_valuemoney = 5e15 where a_key = %1"_s.arg(key)));
    CDlgAccount dlg;
    dlg.show();
    SelectListRow(dlg.List(), 0, true);
    boxes.clear();
    dlg.Item<QPlainTextEdit>(AccountId::Memo)->setPlainText(u"메모"_s);
    Click(dlg, AccountId::Modify);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(Cli(u"select a_memo || '|' || a_valuemoney from t_account"_s), u"메모|5.0e+15"_s);
}

TEST_F(DlgAccountTest, DeleteSelectsByTheRuleAndNeedsASelection)
{
    const struct {
        int rows;
        int deleted;
        int selected;  // -1: none
    } cases[] = {{5, 3, 2}, {5, 2, 2}, {5, 4, 3}, {5, 0, 0}, {1, 0, -1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(ExecDML(u"delete from t_account"_s));
        for (int i = 0; i < c.rows; ++i)
            Add(cash, u"계좌%1"_s.arg(i), 10);
        CDlgAccount dlg;
        dlg.show();
        SelectListRow(dlg.List(), c.deleted, true);
        boxes.clear();
        boxes.answer(IDYES);
        Click(dlg, AccountId::Delete);
        EXPECT_EQ(boxes.lastText(), u"계좌%1\n\n정말로 삭제하겠습니까?"_s.arg(c.deleted));
        ASSERT_EQ(dlg.List()->GetItemCount(), c.rows - 1);
        const QList<int> sel = dlg.List()->GetSelectedRows();
        EXPECT_EQ(sel.isEmpty() ? -1 : sel.first(), c.selected) << c.rows << " rows, deleted " << c.deleted;
        EXPECT_EQ(Cli(u"select count(*) from t_account"_s), QString::number(c.rows - 1));
    }
    // No selection: the message, nothing deleted.
    for (int i = 0; i < 3; ++i)
        Add(cash, u"남은%1"_s.arg(i), 10);
    CDlgAccount dlg;
    dlg.show();
    dlg.List()->ClearSelection();
    boxes.clear();
    Click(dlg, AccountId::Delete);
    Click(dlg, AccountId::Modify);
    dlg.OnCheckLink();
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.lastText(), u"항목이 선택되지 않았습니다.."_s);
    EXPECT_EQ(Cli(u"select count(*) from t_account"_s), u"3"_s);
}

// An account needs a name of its own: a blank one, or one another account
// has (a hidden one included), is refused with a message and nothing is
// written. Twins stored before keep working.
TEST_F(DlgAccountTest, BlankAndTakenNamesAreRefusedAndStoredTwinsKeepWorking)
{
    Add(bank, u"월급통장"_s, 100);
    const int twin = Add(cash, u"지갑"_s, 10);
    Add(cash, u"지갑"_s, 20);
    ASSERT_TRUE(AccountDao::SetVisible(Add(cash, u"비상금"_s, 30), false));
    CDlgAccount dlg;
    dlg.show();
    auto names = [&] { return Cli(u"select group_concat(a_name, ',') from (select a_name from t_account order by a_key)"_s); };
    const QString stored = names();
    const QString blank = u"이름이 비어 있습니다. 이름을 입력하세요."_s;
    const struct {
        const char16_t* name;
        QString message;
    } refused[] = {
        {u"", blank},
        {u"   ", blank},
        {u"월급통장", u"같은 이름이 이미 있습니다: 월급통장\n\n다른 이름을 입력하세요."_s},
        {u" 지갑 ", u"같은 이름이 이미 있습니다: 지갑\n\n다른 이름을 입력하세요."_s},
        {u"비상금", u"같은 이름이 이미 있습니다: 비상금\n\n다른 이름을 입력하세요."_s},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(QString::fromUtf16(r.name).toStdString());
        boxes.clear();
        dlg.Item<QLineEdit>(AccountId::Name)->setText(QString::fromUtf16(r.name));
        Click(dlg, AccountId::Add);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), r.message);
        EXPECT_EQ(dlg.List()->GetItemCount(), 3);
        EXPECT_EQ(names(), stored);
    }
    // Renaming the first account to a twin's name: refused.
    SelectListRow(dlg.List(), 0, true);
    dlg.Item<QLineEdit>(AccountId::Name)->setText(u"지갑"_s);
    boxes.clear();
    Click(dlg, AccountId::Modify);
    EXPECT_EQ(boxes.lastText(), u"같은 이름이 이미 있습니다: 지갑\n\n다른 이름을 입력하세요."_s);
    EXPECT_EQ(names(), stored);
    // A twin keeps its name while its memo changes.
    SelectListRow(dlg.List(), 1, true);
    ASSERT_EQ(dlg.Item<QLineEdit>(AccountId::Name)->text(), u"지갑"_s);
    dlg.Item<QPlainTextEdit>(AccountId::Memo)->setPlainText(u"동전"_s);
    boxes.clear();
    Click(dlg, AccountId::Modify);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Cli(u"select a_name || '|' || a_memo from t_account where a_key=%1"_s.arg(twin)), u"지갑|동전"_s);
    // A new name is taken.
    dlg.Item<QLineEdit>(AccountId::Name)->setText(u"지갑2"_s);
    Click(dlg, AccountId::Add);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dlg.List()->GetItemCount(), 4);
}

// Deleting an account that transactions name says how many do, and keeping
// it is the default answer; an unused account gets the plain question.
TEST_F(DlgAccountTest, DeletingAnAccountInUseSaysHowManyTransactionsAndDefaultsToNo)
{
    const int used = Add(bank, u"월급통장"_s, 100);
    const int other = Add(cash, u"지갑"_s, 10);
    Add(cash, u"안 쓰는 통장"_s, 0);
    for (const auto& [from, to, type] : {std::tuple{used, -1, 1}, std::tuple{-1, used, 0}, std::tuple{used, other, 2},
                                         std::tuple{other, -1, 1}})
        ASSERT_TRUE(ExecDML(u"insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
                            "values ('2024-03-01', -1, '', ?1, ?2, 100, ?3, 2)"_s,
                            {from, to, type}));
    CDlgAccount dlg;
    dlg.show();
    SelectListRow(dlg.List(), 2, true);
    boxes.answer(IDYES);
    Click(dlg, AccountId::Delete);
    EXPECT_EQ(boxes.lastText(), u"안 쓰는 통장\n\n정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(Cli(u"select count(*) from t_account"_s), u"2"_s);

    SelectListRow(dlg.List(), 0, true);
    boxes.clear();
    boxes.answer(IDNO);
    Click(dlg, AccountId::Delete);
    EXPECT_EQ(boxes.lastText(), u"월급통장\n\n이 계좌로 입력한 거래가 3건 있습니다. 삭제하면 이 거래들의 계좌가 보이지 않게 "
                                "됩니다.\n\n정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(Cli(u"select count(*) from t_account where a_key=%1"_s.arg(used)), u"1"_s);
    boxes.answer(IDYES);
    Click(dlg, AccountId::Delete);
    EXPECT_EQ(Cli(u"select count(*) from t_account where a_key=%1"_s.arg(used)), u"0"_s);
    // The transactions stay as they were.
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"4"_s);
}

TEST_F(DlgAccountTest, ArrowsReorderUntilAHeaderSortAndRefreshEnablesThemAgain)
{
    const int a = Add(cash, u"가"_s, 30);
    const int b = Add(cash, u"나"_s, 10);
    const int c = Add(cash, u"다"_s, 20);
    CDlgAccount dlg;
    dlg.show();
    SelectListRow(dlg.List(), 2, true);
    Click(dlg, AccountId::Up);
    EXPECT_EQ(dlg.List()->GetItemText(1, 1), u"다"_s);
    EXPECT_EQ(dlg.List()->GetSelectedRows(), QList<int>{1});
    EXPECT_EQ(Cli(u"select group_concat(a_key, ',') from (select a_key from t_account order by a_order)"_s),
              u"%1,%2,%3"_s.arg(a).arg(c).arg(b));
    SelectListRow(dlg.List(), 0, true);
    Click(dlg, AccountId::Up); // the first row cannot go up: nothing written
    EXPECT_EQ(dlg.List()->GetItemText(0, 1), u"가"_s);

    dlg.List()->OnColumnClick(2);
    EXPECT_EQ(dlg.List()->GetItemText(0, 1), u"나"_s);
    EXPECT_FALSE(dlg.GetDlgItem(AccountId::Up)->isEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(AccountId::Down)->isEnabled());
    dlg.Refresh();
    EXPECT_TRUE(dlg.GetDlgItem(AccountId::Up)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(AccountId::Down)->isEnabled());
    EXPECT_FALSE(dlg.List()->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(dlg.List()->GetItemText(0, 1), u"가"_s);
}

TEST_F(DlgAccountTest, HideAndShowAgainThroughTheHiddenAccounts)
{
    for (const char16_t* n : {u"하나", u"둘", u"셋", u"넷"})
        Add(cash, QString::fromUtf16(n), 10);
    CDlgAccount dlg;
    dlg.show();
    for (int i = 0; i < 3; ++i) {
        SelectListRow(dlg.List(), dlg.List()->GetItemCount() - 1, true);
        boxes.answer(IDYES);
        Click(dlg, AccountId::Hide);
    }
    EXPECT_EQ(boxes.lastText(), u"둘\n\n숨기겠습니까?"_s);
    EXPECT_EQ(dlg.List()->GetItemCount(), 1);
    EXPECT_EQ(dlg.Item<QLineEdit>(AccountId::Capital)->text(), u"자본: 10"_s);
    EXPECT_EQ(Cli(u"select group_concat(a_visible, '') from (select a_visible from t_account order by a_key)"_s),
              u"1000"_s);

    // Tick two of the three hidden accounts and show them.
    OnNextModal([this](QWidget* w) {
        auto* d = qobject_cast<CAccountShowDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), u"계좌 다시 보이기"_s);
        ASSERT_EQ(d->List()->count(), 3);
        EXPECT_EQ(d->List()->item(0)->text(), u"둘"_s);
        d->List()->item(0)->setCheckState(Qt::Checked);
        d->List()->item(2)->setCheckState(Qt::Checked);
        Shot(d, u"AccountShowDlg"_s);
        QTest::mouseClick(d->Item<QPushButton>(AccountShowId::Show), Qt::LeftButton);
    }, &dlg);
    const int before = refreshes;
    Click(dlg, AccountId::Hidden);
    EXPECT_EQ(dlg.List()->GetItemCount(), 3);
    EXPECT_GT(refreshes, before);
    EXPECT_EQ(Cli(u"select group_concat(a_visible, '') from (select a_visible from t_account order by a_key)"_s),
              u"1101"_s);
}

TEST_F(DlgAccountTest, CheckCardLinkDialog)
{
    const int a = Add(bank, u"A통장"_s, 1000);
    const int b = Add(bank, u"B통장"_s, 500);
    const int card = Add(check, u"체크카드"_s, 0);
    Add(cash, u"지갑"_s, 50);
    ASSERT_TRUE(AccountDao::SetCheckAccount(card, a));
    _tagTransfer t;
    t.year = 2026;
    t.month = 1;
    t.day = 5;
    t.type = Code(TransferType::Expense);
    t.from = card;
    t.money = 300;
    t.item = 1;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));

    // Opened for a linked card: its bank account is selected; only banks listed.
    {
        CDlgCheck d(card);
        d.show();
        EXPECT_EQ(d.Combo()->count(), 2);
        EXPECT_EQ(d.Combo()->currentText(), u"은행 > A통장 (700)"_s);
        Shot(&d, u"DlgCheck"_s);
        Click(d, CheckLinkId::Ok); // the same link again: no question
        EXPECT_EQ(boxes.count(), 0);
    }
    // A new link asks with the number of rows and the sum; No changes nothing.
    {
        CDlgCheck d(card);
        d.show();
        SelectComboByData(d.Combo(), b);
        boxes.answer(IDNO);
        Click(d, CheckLinkId::Ok);
        EXPECT_EQ(boxes.lastText(), u"이 체크카드로 입력한 거래 1건(합계 -300)의 잔고 반영이 새 연결계좌로 "
                                                   "옮겨집니다.\n\n계속 진행하겠습니까?"_s);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Cli(u"select group_concat(a_money || '@' || a_check, ' ') from t_account"_s),
                  u"700.0@-1 500.0@-1 0.0@%1 50.0@-1"_s.arg(a));
        boxes.answer(IDYES);
        Click(d, CheckLinkId::Ok);
        EXPECT_EQ(Cli(u"select group_concat(a_money || '@' || a_check, ' ') from t_account"_s),
                  u"1000.0@-1 200.0@-1 0.0@%1 50.0@-1"_s.arg(b));
    }
    // The linked account is hidden: no selection, and OK keeps the link.
    ASSERT_TRUE(AccountDao::SetVisible(b, false));
    {
        CDlgCheck d(card);
        d.show();
        EXPECT_EQ(d.Combo()->currentIndex(), -1);
        Click(d, CheckLinkId::Ok);
        EXPECT_EQ(AccountDao::GetCheckAccount(card), b);
    }
    // A failing write keeps the dialog open.
    {
        ASSERT_TRUE(ExecDML(u"create trigger nolink before update on t_account when old.a_key=%1 "
                                           "begin select raise(abort, 'no'); end"_s.arg(card)));
        CDlgCheck d(card);
        d.show();
        SelectComboByData(d.Combo(), a);
        boxes.setDefaultAnswer(IDYES);
        Click(d, CheckLinkId::Ok);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(AccountDao::GetCheckAccount(card), b);
        ASSERT_TRUE(ExecDML(u"drop trigger nolink"_s));
    }
}

// The link dialog is a small fixed window: no empty strip under its
// buttons. CTest runs it under a window manager too.
TEST_F(DlgAccountTest, TheLinkDialogIsASmallFixedWindow)
{
    Add(bank, u"국민은행 급여통장"_s, 5500000);
    const int card = Add(check, u"체크카드"_s, 0);
    CDlgCheck d(card);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    test::ExpectShowsWell(&d, {u"체크카드의 결제계좌는"_s, u"확인"_s, u"취소"_s});
    test::ExpectFixedWithoutResizeHandle(&d);
    // The account's whole line shows in the closed box.
    d.Combo()->setCurrentIndex(0);
    EXPECT_GE(d.Combo()->width(), d.Combo()->fontMetrics().horizontalAdvance(d.Combo()->currentText()) + 20);
    Shot(&d, u"DlgCheck-fixed"_s);
}

// The editor holds what was last shown or typed: the reload that follows a
// check card's link (or any change made elsewhere) keeps its kind, which
// used to fall back to the first kind while the name stayed.
TEST_F(DlgAccountTest, AReloadKeepsTheEditorsKind)
{
    const int a = Add(bank, u"A통장"_s, 1000);
    const int card = Add(check, u"체크카드"_s, 0);
    CDlgAccount dlg;
    dlg.resize(1000, 600);
    dlg.show();
    auto* kind = dlg.Item<QComboBox>(AccountId::Kind);
    SelectListRow(dlg.List(), 1, true);
    ASSERT_EQ(kind->currentData().toInt(), check);
    OnNextModal([&](QWidget* w) {
        auto* link = static_cast<CDlgCheck*>(w);
        SelectComboByData(link->Combo(), a);
        Click(*link, CDialog::IDOK);
    });
    Click(dlg, AccountId::CheckLink);
    ASSERT_EQ(AccountDao::GetCheckAccount(card), a);
    dlg.Refresh(); // as the panel's host does on the link's change notice
    EXPECT_EQ(kind->currentData().toInt(), check);
    EXPECT_EQ(dlg.Item<QLineEdit>(AccountId::Name)->text(), u"체크카드"_s);
    // A kind deleted meanwhile: the first kind, as before.
    ASSERT_TRUE(ExecDML(u"delete from t_acctype where at_key=%1"_s.arg(check)));
    dlg.Refresh();
    EXPECT_EQ(kind->currentIndex(), 0);
}

TEST_F(DlgAccountTest, DeletingABankAccountUnlinksItsCardsAndKeepsBalancesTrue)
{
    const int a = Add(bank, u"A통장"_s, 1000);
    const int card = Add(check, u"체크카드"_s, 0);
    ASSERT_TRUE(AccountDao::SetCheckAccount(card, a));
    _tagTransfer t;
    t.year = 2026;
    t.month = 1;
    t.day = 5;
    t.type = Code(TransferType::Expense);
    t.from = card;
    t.money = 300;
    t.item = 1;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    CDlgAccount dlg;
    dlg.show();
    SelectListRow(dlg.List(), 0, true);
    boxes.answer(IDYES); // delete?
    boxes.answer(IDNO);  // the card's rows move?
    Click(dlg, AccountId::Delete);
    EXPECT_EQ(boxes.lastText(), u"이 계좌에 연결된 체크카드의 거래 1건(합계 -300)은 앞으로 체크카드 자신의 잔고에 "
                                               "반영됩니다.\n\n계속 진행하겠습니까?"_s);
    EXPECT_EQ(dlg.List()->GetItemCount(), 2);
    boxes.answer(IDYES);
    boxes.answer(IDYES);
    Click(dlg, AccountId::Delete);
    EXPECT_EQ(dlg.List()->GetItemCount(), 1);
    EXPECT_EQ(Cli(u"select a_name || '|' || a_money || '|' || a_check from t_account"_s),
              u"체크카드|-300.0|-1"_s);
    EXPECT_EQ(Cli(u"pragma integrity_check"_s), u"ok"_s);
}

TEST_F(DlgAccountTest, ADeletedKindShowsBlankAndTheKindsDialogRefreshesTheCombo)
{
    Add(check, u"체크카드"_s, 0);
    ASSERT_TRUE(AccountTypeDao::DeleteType(check));
    CDlgAccount dlg;
    dlg.show();
    SelectListRow(dlg.List(), 0, true);
    EXPECT_EQ(dlg.List()->GetItemText(0, 0), QString());
    auto* kind = dlg.Item<QComboBox>(AccountId::Kind);
    EXPECT_EQ(kind->currentIndex(), kind->count() - 1);
    EXPECT_EQ(kind->currentText(), u" "_s);
    EXPECT_FALSE(dlg.GetDlgItem(AccountId::CheckLink)->isEnabled());

    // The ".." button: add a kind in the modal, then the combo offers it.
    OnNextModal([](QWidget* w) {
        auto* m = qobject_cast<CDlgAcctypeModal*>(w);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->windowTitle(), u"자산 종류 등록"_s);
        m->Page()->Item<QLineEdit>(AccountKindId::Name)->setText(u"증권"_s);
        QTest::mouseClick(m->Page()->Item<QPushButton>(AccountKindId::Add), Qt::LeftButton);
        QTest::mouseClick(m->Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
    }, &dlg);
    Click(dlg, AccountId::EditKinds);
    EXPECT_GE(kind->findText(u"증권"_s), 0);
    EXPECT_EQ(kind->currentText(), u" "_s); // the account was shown again

    // The tracker opens on the selected account (export:
    // ExportWritesTheListAsAWorkbook); the row stays selected after it.
    const int tracked = int(dlg.List()->GetItemData(0));
    int seen = -2;
    services.Register(screens::RegisterTransDetailScreens);
    OnNextModal([&](QWidget* w) {
        auto* t = qobject_cast<CDlgTracker*>(w);
        ASSERT_NE(t, nullptr);
        seen = t->Account();
        QTest::keyClick(w, Qt::Key_Escape);
    }, &dlg);
    Click(dlg, AccountId::Track);
    EXPECT_EQ(seen, tracked);
    EXPECT_EQ(dlg.List()->GetSelectedRows(), QList<int>{0});

    // Print: the list print's setup dialog; File/Print
    // goes straight to the print dialog.
    printtest::TestPrintService service(u"account-refused"_s);
    service.CancelEveryDialog();
    Click(dlg, AccountId::Print);
    EXPECT_EQ(service.setups, 1);
    dlg.OnFilePrint();
    EXPECT_EQ(service.choices, 1);
}

// "내보내기" writes the list as a workbook under the name the user picks,
// titled "자산 현황", and hands it to the desktop.
TEST_F(DlgAccountTest, ExportWritesTheListAsAWorkbook)
{
    Add(bank, u"월급통장"_s, 100000);
    test::TempFolder out;
    const QString path = out.file(u"자산"_s);
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool save) {
        EXPECT_TRUE(save);
        return path;
    });
    QList<QUrl> opened;
    shell.openUrl = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    CDlgAccount dlg;
    dlg.show();
    dlg.Item<QPushButton>(AccountId::Export)->click();
    ui::SetFilePicker(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), path + u".xlsx"_s);
    QFile f(path + u".xlsx"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), QByteArray("PK")); // a zip container, as xlsx is
}
