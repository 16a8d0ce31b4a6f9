// The transaction entry dialog as a user drives it: captions and
// preselection by type, saving with its checks and messages, card
// installments and their schedule (one all-or-nothing step), edit mode,
// keys acting on release only, the guard after an auto-completion pick, the
// memo editor and the accounts panel command. Rows and balances are judged
// with the sqlite3 CLI.

#include "screens/entry/tests/EntryFixture.h"

#include "core/Amount.h"

#include "screens/CommandIds.h"
#include "screens/Services.h"
#include "screens/ScreenRegistry.h"
#include "screens/common/AutoCompPopup.h"

#include "DB/InputDao.h"
#include "DB/TransferDao.h"
#include "controls/DateCalc.h"
#include "controls/DbEdit.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPlainTextEdit>

using namespace Qt::Literals::StringLiterals;
using namespace sorami;
using namespace sorami::screens;
using namespace sorami::test;

namespace {

// The due-entry list's button that enters the due rows (a dialog of the
// schedules feature, which this feature's tests do not include).
constexpr ControlId kDueEnterAll = ControlId::FromNumber(1068);

// Renders each entry as its label, an equals sign and its stored data, such as "단순 수입=0". One list
// comparison then checks the labels, their order and the property numbers behind them, so a label
// attached to the wrong number fails even when the texts look right.
QStringList ComboTexts(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i) + u'=' + c->itemData(i).toString();
    return out;
}

// The ledger keeps its texts as UTF-16 (little-endian): sqlite3's hex().
QString Utf16Hex(const QString& s)
{
    // Each UTF-16 unit gives two bytes, low byte first, in upper case like sqlite3's own output.
    // The letter m (U+006D) becomes 6D00 and 장 (U+C7A5) becomes A5C7. A line end shows as
    // 0D000A00, so a multi-line memo can be compared exactly instead of through the line breaks of
    // the tool's output.
    QByteArray bytes;
    for (QChar c : s) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace

// The type number drives the whole dialog: 0 is income, 1 expense and 2 a transfer. The table
// pairs each with the controls it enables, its two account labels and its property list, so a new
// property has to be added to the row here in the same order as in the dialog.
TEST_F(EntryTest, CaptionsLabelsAndPropertiesFollowTheType)
{
    AddStandardLedger();
    struct Case {
        int type;
        QString caption;
        bool fromEnabled, toEnabled, instEnabled, feeEnabled;
        QString fromLabel, toLabel;
        QStringList properties;
    };
    // Income enables just the receiving account and an expense just the paying one, while a
    // transfer enables both. The installment box is off even for the expense row, because no
    // account is chosen yet and it depends on a card being selected.
    const Case cases[] = {
        {0, u"수입 입력"_s, false, true, false, false, u"어디서"_s, u"수입계좌"_s,
         {u"단순 수입=0"_s, u"투자 수입=1"_s, u"수입 제외=10"_s}},
        {1, u"지출 입력"_s, true, false, false, true, u"지출계좌"_s, u"어디로"_s,
         {u"단순 지출=2"_s, u"고정 지출=7"_s, u"저축/투자=8"_s, u"실수 지출=3"_s, u"1회성 지출=4"_s, u"지출 제외=9"_s}},
        {2, u"계좌이체 입력"_s, true, true, false, true, u"어디서"_s, u"어디로"_s,
         {u"단순 이체=5"_s, u"투자 이체=6"_s, u"부채 이체=11"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto dlg = Open(c.type);
        EXPECT_EQ(dlg->windowTitle(), c.caption);
        EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::From)->isEnabled(), c.fromEnabled);
        EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::To)->isEnabled(), c.toEnabled);
        EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::Installment)->isEnabled(), c.instEnabled);
        EXPECT_EQ(Ctl(dlg.get(), TransferId::Fee)->isEnabled(), c.feeEnabled);
        EXPECT_EQ(Ctl<QLabel>(dlg.get(), TransferId::FromLabel)->text(), c.fromLabel);
        EXPECT_EQ(Ctl<QLabel>(dlg.get(), TransferId::ToLabel)->text(), c.toLabel);
        EXPECT_EQ(ComboTexts(Ctl<QComboBox>(dlg.get(), TransferId::Property)), c.properties);
        EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::Property)->currentIndex(), 0);
        // No account is chosen for the user when there are several.
        EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::From)->currentIndex(), -1);
        QComboBox* inst = Ctl<QComboBox>(dlg.get(), TransferId::Installment);
        // The first entry is payment at once. From there on, the index is one less than the number
        // of months: index 1 is 2 months and index 48 is 49 months, which gives 49 entries. Code
        // that takes the index for the months would be off by one, so the months are read from the
        // item data.
        ASSERT_EQ(inst->count(), 49);
        EXPECT_EQ(inst->itemText(0), u"일시불"_s);
        EXPECT_EQ(inst->itemText(1), u"02 개월 할부"_s);
        EXPECT_EQ(inst->itemData(48).toInt(), 49);
        // Today's date from the program's clock.
        EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Year)->text(), u"2026"_s);
        EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Month)->text(), u"3"_s);
        EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Day)->text(), u"14"_s);
        EXPECT_EQ(Ctl<QLabel>(dlg.get(), TransferId::TemplatesLabel)->text(), u"자주 쓰는 거래 내역 (F1, F2~F10으로 선택가능) :"_s);
        using enum TransferId;
        // These controls are checked for existence alone, since other tests look many of them up
        // by id and would otherwise fail on a null pointer. The id is printed as a number to tell
        // which lookup failed inside the loop.
        for (TransferId id : {PickDate, PrevDay, NextDay, PickItem, Quick, MemoButton, SwitchWindow, TemplateUp,
                              TemplateDown, SaveTemplate, EditTemplate, DeleteTemplate, Help, SaveAgain, Save, Close,
                              Templates, Rate})
            EXPECT_NE(Ctl(dlg.get(), id), nullptr) << int(id);
        Shot(dlg.get(), u"DlgTransfer_type%1"_s.arg(c.type));
        // The expense dialog is also captured at its smallest and at a wide size. The events are
        // processed after each resize so that the layout has settled before the picture is taken.
        if (c.type == 1) {
            dlg->resize(dlg->minimumSizeHint());
            QCoreApplication::processEvents();
            Shot(dlg.get(), u"DlgTransfer_small"_s);
            dlg->resize(1200, 640);
            QCoreApplication::processEvents();
            Shot(dlg.get(), u"DlgTransfer_large"_s);
        }
    }
}

TEST_F(EntryTest, ExpenseSavedWithItsRowUseCountAndRememberedAccount)
{
    AddStandardLedger();
    // The callback receives the dialog before it is shown, so the date and category set here act
    // as the caller's starting values. The category key alone is enough: the dialog looks up the
    // names 식비 and 점심 itself, as the next checks show.
    auto dlg = Open(1, -1, [&](CDlgTransfer& d) {
        d.m_nYear = 2026;
        d.m_nMonth = 2;
        d.m_nDay = 28;
        d.m_nLowKey = lunch;
    });
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::HighItem)->text(), u"식비"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::LowItem)->text(), u"점심"_s);
    // The focus goes to the memo shortly after opening.
    EXPECT_TRUE(FocusSettlesOn(dlg.get(), TransferId::Memo));
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::From), cash);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::Property), 7);
    // The memo contains single quotes, which would end a text literal if the value were pasted
    // into an SQL statement. The row read back below must hold them unchanged.
    Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->setText(u"김밥 'x'"_s);
    QTest::keyClicks(Ctl(dlg.get(), TransferId::Amount), u"12000"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->text(), u"12,000"_s);
    QTest::keyClicks(Ctl(dlg.get(), TransferId::Fee), u"500"_s);
    // The focus returns from the fee to the amount because the save is triggered here by Enter in
    // the amount field. That Enter counts as saving and writing again, hence the flag checked
    // afterwards.
    Ctl(dlg.get(), TransferId::Amount)->setFocus();
    QTest::keyClick(Ctl(dlg.get(), TransferId::Amount), Qt::Key_Return);
    EXPECT_EQ(dlg->result(), CDialog::IDOK);
    EXPECT_TRUE(dlg->m_bWriteAgain);
    EXPECT_EQ(boxes.count(), 0);

    // One save with a fee writes two rows. The expense carries the chosen category and property 7.
    // The fee follows as its own expense of 500 with the same date, memo and account, but with
    // category -1 and property 2. The months also differ: -1 for the cash expense and 0 for the
    // fee row.
    EXPECT_EQ(Cli(u"select t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype, t_halbu, t_halburate, t_fee, "
                  "t_card from t_transfer order by t_key"_s),
              u"2026-02-28|%1|김밥 'x'|%2|-1|12000.0|1|7|-1||0.0|0\n"
              "2026-02-28|-1|김밥 'x'|%2|-1|500.0|1|2|0||0.0|0"_s.arg(lunch).arg(cash));
    ExpectBalancesFollowRows();
    // The category is counted as used once although two rows were written, so the fee row must not
    // add to it. The same update stores the account and the property, which the next dialog for
    // this category preselects.
    EXPECT_EQ(Cli(u"select it_use, it_flag, it_prop from t_item where it_key=%1"_s.arg(lunch)),
              u"1|%1|7"_s.arg(cash));
    // The remembered account is read from a named section, so the section has to be set before the
    // value is read.
    lastPayAccount.SetSection(u"tester"_s);
    EXPECT_EQ(lastPayAccount.Get(), cash);
    // After closing, the dialog's members still hold the entered date, category and fee, which
    // lets the caller start the next entry from them. The key in the saved entry must be a real
    // row key, so it has to be above 0.
    EXPECT_EQ(dlg->m_nYear, 2026);
    EXPECT_EQ(dlg->m_nDay, 28);
    EXPECT_EQ(dlg->m_nLowKey, lunch);
    EXPECT_EQ(dlg->m_strLowName, u"점심"_s);
    EXPECT_EQ(dlg->m_dLastFee, 500);
    EXPECT_GT(dlg->m_savedEntry.key, 0);
    EXPECT_EQ(dlg->m_savedEntry.memo, u"김밥 'x'"_s);
    EXPECT_NE(CDlgTransfer::LastPosition(), QPoint(-1, -1));

    // The next expense preselects the account through the category's use.
    auto next = Open(1, -1, [&](CDlgTransfer& d) { d.m_nLowKey = lunch; });
    EXPECT_EQ(Ctl<QComboBox>(next.get(), TransferId::From)->currentData().toInt(), cash);
    EXPECT_EQ(Ctl<QComboBox>(next.get(), TransferId::Property)->currentData().toInt(), 7);
    // Without a category: the last account paid from.
    auto plain = Open(1);
    EXPECT_EQ(Ctl<QComboBox>(plain.get(), TransferId::From)->currentData().toInt(), cash);
}

// Both save buttons end with IDOK, and the write-again flag is what tells the caller whether to
// open another dialog. Income remembers its account in a setting of its own, separate from the one
// used for expenses.
TEST_F(EntryTest, SaveAndCloseClearsTheWriteAgainFlagAndIncomeRemembersItsAccount)
{
    AddStandardLedger();
    auto dlg = Open(0);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::To), bank);
    // The amount is set with its thousands separators, and the row must hold 3000000.0. A
    // conversion that stopped at the first comma would store 3.
    Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"3,000,000"_s);
    Click(dlg.get(), TransferId::Save);
    EXPECT_EQ(dlg->result(), CDialog::IDOK);
    EXPECT_FALSE(dlg->m_bWriteAgain);
    lastIncomeAccount.SetSection(u"tester"_s);
    EXPECT_EQ(lastIncomeAccount.Get(), bank);
    // An income has no paying account, so that side is stored as -1. It is no card expense either,
    // which gives card flag 0 and months -1.
    EXPECT_EQ(Cli(u"select t_from, t_to, t_money, t_card, t_halbu from t_transfer"_s),
              u"-1|%1|3000000.0|0|-1"_s.arg(bank));
    ExpectBalancesFollowRows();
    auto again = Open(0);
    EXPECT_EQ(Ctl<QComboBox>(again.get(), TransferId::To)->currentData().toInt(), bank);
}

TEST_F(EntryTest, ZeroAmountAsksOnceAndYesIsKept)
{
    AddStandardLedger();
    auto dlg = Open(1);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::From), cash);
    // The answer is queued before the click, because the box opens and is answered while the click
    // is still being handled.
    boxes.answer(IDNO);
    Click(dlg.get(), TransferId::SaveAgain);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"금액이 0원입니다.\n앞으로도 금액 0원 거래를 허용하겠습니까?"_s);
    // No, which keeps the zero amount out, is the default answer.
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(FocusSettlesOn(dlg.get(), TransferId::Amount));
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);

    boxes.answer(IDYES);
    Click(dlg.get(), TransferId::SaveAgain);
    // Yes does two things at once: it stores the permission and it lets the pending entry through.
    // The user does not have to press save a second time, so one row exists right after the
    // answer.
    EXPECT_EQ(dlg->result(), CDialog::IDOK);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"1"_s);
    // Kept in Sorami.ini: read again as after a restart, no second question.
    bAllowZero.ResetForTesting();
    EXPECT_EQ(bAllowZero.Get(), 1);
    // The earlier question is forgotten here so that the count of 0 at the end speaks for the
    // second dialog alone.
    boxes.clear();
    auto second = Open(1);
    SelectCombo(Ctl<QComboBox>(second.get(), TransferId::From), cash);
    Click(second.get(), TransferId::SaveAgain);
    EXPECT_EQ(second->result(), CDialog::IDOK);
    EXPECT_EQ(boxes.count(), 0);
}

// An amount or a fee beyond +-10^15 (+-10^13 with cents), or no number, is
// refused naming the field, with the focus put back on it; nothing is
// written.
TEST_F(EntryTest, AmountsBeyondTheRuleAreRefusedNamingTheField)
{
    AddStandardLedger();
    const auto Exec = [](const QString& sql) { GetDB()->Connection().execDML(sql); };
    // An empty field name marks a case that must be saved, and the stored text is looked at just
    // for those. Its default, 1.0e+15, is how the sqlite3 tool prints the limit, while the smaller
    // limit with cents prints as 10000000000000.0.
    struct Case {
        const char* name;
        int type;
        QString amount;
        QString fee;
        QString field; // empty: saved
        int dollar = 0;
        QString stored = u"1.0e+15"_s;
    } cases[] = {
        {"the limit itself", 1, u"1,000,000,000,000,000"_s, u"0"_s, QString()},
        {"one past it", 1, u"1,000,000,000,000,001"_s, u"0"_s, u"금액"_s},
        {"negative, past it", 0, u"-2,000,000,000,000,000"_s, u"0"_s, u"금액"_s},
        {"twenty digits", 1, u"99999999999999999999"_s, u"0"_s, u"금액"_s},
        {"a fee past it", 1, u"12,000"_s, u"1,000,000,000,000,001"_s, u"수수료"_s},
        {"exponent form past it", 1, u"1e16"_s, u"0"_s, u"금액"_s},
        {"a lone minus", 1, u"-"_s, u"0"_s, u"금액"_s},
        {"the limit with cents", 1, u"10,000,000,000,000.00"_s, u"0"_s, QString(), 1, u"10000000000000.0"_s},
        {"past it with cents", 1, u"999,999,999,999,999.99"_s, u"0"_s, u"금액"_s, 1},
        {"a fee past it with cents", 1, u"12.50"_s, u"10,000,000,000,000.01"_s, u"수수료"_s, 1},
    };
    // Doubles still tell neighbouring whole numbers apart at this size, so 1,000,000,000,000,001
    // really differs from the limit and can be refused. The case 999,999,999,999,999.99 lies below
    // 10^15 and is refused because the lower limit of 10^13 applies once cents are on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // The cents setting decides which limit applies and how amounts are read, so it is set
        // before the dialog opens.
        bDollorDot.Set(c.dollar);
        // A saved case leaves a row and a changed cash balance behind. Rows and balances are
        // therefore put back before each case; otherwise the later checks for 0 rows and a cash
        // balance of 30,000 would fail for a reason unrelated to the case.
        Exec(u"delete from t_transfer"_s);
        Exec(u"update t_account set a_money = case a_key when %1 then 500000 when %2 then -20000 else 30000 end"_s
                 .arg(bank)
                 .arg(card));
        auto dlg = Open(c.type);
        // The account must be picked on the side the type uses, the receiving one for income and
        // the paying one for an expense. Without it the save would stop at the missing account
        // instead of the amount.
        SelectCombo(Ctl<QComboBox>(dlg.get(), c.type == 0 ? TransferId::To : TransferId::From), cash);
        Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(c.amount);
        Ctl<QLineEdit>(dlg.get(), TransferId::Fee)->setText(c.fee);
        Click(dlg.get(), TransferId::SaveAgain);
        if (c.field.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
            EXPECT_EQ(dlg->result(), CDialog::IDOK);
            EXPECT_EQ(Cli(u"select t_money from t_transfer"_s), c.stored);
            continue;
        }
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), AmountOutOfRangeMessage(c.field));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_NE(dlg->result(), CDialog::IDOK);
        // The focus tells the user which of the two numbers was refused, so it is compared with
        // the field named in the message and not merely with the dialog.
        EXPECT_EQ(QApplication::focusWidget(), Ctl(dlg.get(), c.field == u"금액"_s ? TransferId::Amount : TransferId::Fee));
        EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
        // The balance is read besides the row count, since a refusal that came after the account
        // update would leave no row but a wrong balance.
        EXPECT_EQ(Cli(u"select a_money from t_account where a_key=%1"_s.arg(cash)), u"30000.0"_s);
    }
    // Typed key by key, a number too long for a double keeps its digits (it
    // does not turn into 0) and is refused the same way, by Enter in the
    // amount and by the save button after the fee.
    bDollorDot.Set(0);
    const TypedAmount huge = TooLongForADouble();
    // In each pass one of the two fields receives the oversized number and the other an ordinary
    // value, so the message must name the field under test.
    for (const TransferId id : {TransferId::Amount, TransferId::Fee}) {
        SCOPED_TRACE(int(id));
        boxes.clear();
        auto dlg = Open(1);
        SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::From), cash);
        // The dialog moves its focus by timers shortly after opening. Waiting for them keeps a
        // late focus change from pulling the cursor out of the field while the digits are being
        // typed.
        ASSERT_TRUE(WaitForFocusTimers(dlg.get()));
        // The fee is typed first and the amount last, so the cursor ends in the amount, where the
        // Enter below is sent. Selecting the old text makes the typed digits replace it rather
        // than extend it.
        for (const TransferId field : {TransferId::Fee, TransferId::Amount}) {
            Ctl(dlg.get(), field)->setFocus();
            Ctl<QLineEdit>(dlg.get(), field)->selectAll();
            QTest::keyClicks(Ctl(dlg.get(), field), field == id ? huge.typed : field == TransferId::Amount ? u"12000"_s : u"0"_s);
        }
        EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), id)->text(), huge.grouped);
        if (id == TransferId::Amount)
            QTest::keyClick(Ctl(dlg.get(), TransferId::Amount), Qt::Key_Return);
        else
            QTest::mouseClick(Ctl(dlg.get(), TransferId::SaveAgain), Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), AmountOutOfRangeMessage(id == TransferId::Amount ? u"금액"_s : u"수수료"_s));
        EXPECT_NE(dlg->result(), CDialog::IDOK);
        EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
    }
}

// With a single account both sides start on it, so the identical-account check is reached without
// choosing anything.
TEST_F(EntryTest, TransferMessagesAndASingleAccountOnBothSides)
{
    AddAccount(bankKind, u"유일"_s, 1000);
    auto dlg = Open(2);
    // The one account is preselected on both sides.
    EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::From)->currentIndex(), 0);
    EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::To)->currentIndex(), 0);
    Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"100"_s);
    Click(dlg.get(), TransferId::SaveAgain);
    EXPECT_EQ(boxes.lastText(), u"같은 계정끼리 이체는 불가능합니다.."_s);
    EXPECT_TRUE(dlg->isVisible());
    // Index -1 means no selection. With the paying side still set, the save must now complain
    // about the missing account, which shows that one empty side is enough to refuse a transfer.
    Ctl<QComboBox>(dlg.get(), TransferId::To)->setCurrentIndex(-1);
    Click(dlg.get(), TransferId::SaveAgain);
    EXPECT_EQ(boxes.lastText(), u"계정을 지정하지 않았습니다."_s);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
}

// The card flag is 1 just for an expense paid from a card account. The months separate two
// situations that both lack installments: 0 says the box was available and left at payment at
// once, -1 says it did not apply.
TEST_F(EntryTest, CardFlagAndMonthsBelongToCardExpensesOnly)
{
    AddStandardLedger();
    struct Case {
        int type;
        int from, to;
        QString expected; // t_card|t_halbu
    };
    // An account of -1 means the side is left alone because the type does not use it. The last
    // case pays from a card too, but as a transfer, so neither the card flag nor the installment
    // box may react to the account by itself.
    const Case cases[] = {
        {1, card, -1, u"1|0"_s},  // card expense paid at once: months 0
        {1, cash, -1, u"0|-1"_s}, // not a card: controls disabled
        {0, -1, card, u"0|-1"_s}, // income on a card account
        {2, card, bank, u"0|-1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The row of the previous case is removed so that the query below yields a single line.
        ASSERT_TRUE(ExecDML(u"delete from t_transfer"_s));
        auto dlg = Open(c.type);
        if (c.from >= 0)
            SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::From), c.from);
        if (c.to >= 0)
            SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::To), c.to);
        EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::Installment)->isEnabled(), c.type == 1 && c.from == card);
        Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"1000"_s);
        Click(dlg.get(), TransferId::SaveAgain);
        ASSERT_EQ(dlg->result(), CDialog::IDOK);
        EXPECT_EQ(Cli(u"select t_card, t_halbu from t_transfer"_s), c.expected);
    }
}

// The first month is written at once as a row and the rest becomes a schedule in t_auto. The
// stored money is the first payment, not the purchase; the full amount survives in the memo text
// and in the schedule.
TEST_F(EntryTest, InstallmentsComputeTheFirstMonthAndWriteTheSchedule)
{
    AddStandardLedger();
    struct Case {
        double amount;
        int months;
        QString rate;
        QString memo;
        QString storedMoney, storedMemo, firstShown, monthly;
    };
    // The first payment is the rounded monthly share plus one month's interest on all shares still
    // open. For 100,000 over 3 months at 12 % that is 33,333 + 99,999 * 12 / 1200 = 34,332.99,
    // stored as 34,333. For 120,000 over 12 months at 3.5 % it is 10,000 + 350 = 10,350. A share
    // of 500.5 rounds up to 501. An empty memo is replaced by the category name.
    const Case cases[] = {
        {100000, 3, u""_s, u"노트북"_s, u"33333.0"_s, u"노트북(1/3개월 100,000 %)"_s, u"33,333"_s, u"33333.000000"_s},
        // 33,333 with 999.99 of interest, rounded to the won.
        {100000, 3, u"12"_s, u"노트북"_s, u"34333.0"_s, u"노트북(1/3개월 100,000 12%)"_s, u"34,333"_s,
         u"33333.000000"_s},
        {1001, 2, u""_s, u""_s, u"501.0"_s, u"점심(1/2개월 1,001 %)"_s, u"501"_s, u"501.000000"_s},
        // The rate is a decimal: 3.5 % (not 3).
        {120000, 12, u"3.5"_s, u"TV"_s, u"10350.0"_s, u"TV(1/12개월 120,000 3.5%)"_s, u"10,350"_s,
         u"10000.000000"_s},
        // Text that does not start with a number is no rate.
        {120000, 12, u"약5"_s, u"TV"_s, u"10000.0"_s, u"TV(1/12개월 120,000 약5%)"_s, u"10,000"_s,
         u"10000.000000"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedMemo.toStdString());
        EnterInstallment(31, FormatMoney(c.amount), c.months, c.rate, c.memo);
        // A failed assertion inside a helper leaves just the helper. This check ends the test as
        // well, so that the queries below do not run on a purchase that was not entered.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(u"할부거래의 개월수와 수수료의 수정은 불가능하오니\n"_s));
        EXPECT_TRUE(boxes.lastText().contains(u"이자율 / 12  만큼"_s));
        EXPECT_TRUE(boxes.lastText().endsWith(u"\n\n첫 달 지출금액은 %1 으로 자동계산되었습니다. 입력하겠습니까?"_s.arg(c.firstShown)))
            << boxes.lastText().toStdString();
        const QString key = Cli(u"select t_key from t_transfer"_s);
        // The rate is stored as the text that was typed. 약5 therefore appears in the row and in
        // the memo although it counted as no interest in the calculation, and an empty rate leaves
        // a bare percent sign.
        EXPECT_EQ(Cli(u"select t_money, t_memo, t_halbu, t_halburate, t_card from t_transfer"_s),
                  u"%1|%2|%3|%4|1"_s.arg(c.storedMoney, c.storedMemo).arg(c.months).arg(c.rate));
        const QString title = c.memo.isEmpty() ? u"점심"_s : c.memo;
        // The schedule keeps the total months and the payments still to come, one fewer because
        // the first is already written, plus the key of the purchase row. The purchase is on the
        // 31st, which February lacks, so the next date falls on the 28th while the last column
        // still holds 31.
        EXPECT_EQ(Cli(u"select a_mode, a_type, a_a1, a_count, a_halbukey, a_s1, a_s2, a_next, a_x, a_y from t_auto"_s),
                  u"1|1|%1|%2|%3|%4|%5|2026-02-28|1|31"_s.arg(c.months)
                      .arg(c.months - 1)
                      .arg(key, c.rate, FormatMoney(c.amount)));
        // The schedule's entry data is one text with a value per line, so the order of the lines
        // is part of the format. The monthly amount in it is the share without interest: in the 12
        // % case it stays 33333 although the first row holds 34333. The interest of later months
        // has to be added when they are entered.
        EXPECT_EQ(Cli(u"select a_datas from t_auto"_s),
                  u"%1\n%1\n%2\n%3\n-1\n%4\n2"_s.arg(title).arg(lunch).arg(c.monthly).arg(card));
        ExpectBalancesFollowRows();
    }
}

// A purchase in installments, entered and then paid through the start-up
// due entry month after month: every payment is whole in the currency's
// unit and the payments add up to the purchase plus the schedule's interest
// (judged by the sqlite3 tool on the ledger file).
TEST_F(EntryTest, InstallmentPaymentsAreWholeAndAddUpToThePurchaseWithItsInterest)
{
    AddStandardLedger();
    screens::ScreenRegistry& registry = services.Registry();
    screens::RegisterAllScreens(registry);
    // The hook is filled by registering the screens. It is tested first because calling an empty
    // function object would throw in the middle of the loop.
    ASSERT_TRUE(bool(registry.dueEntry));
    // Rounding differences must end up inside the payments and not be lost. 1,001 over 2 months
    // has a share of 501, so the second payment has to be 500. For 120,000 over 12 months the open
    // months add up to 12 + 11 + ... + 1 = 78, and over 24 months to 300, which is where the
    // interest totals come from.
    const struct {
        int dollar;
        QString amount;
        int months;
        QString rate;
        QString whole; // payments not on the unit: none
        QString total;
    } cases[] = {
        // Interest 999.99 + 666.66 + 333.33 = 1,999.98: 2,000.
        {0, u"100000"_s, 3, u"12"_s, u"0"_s, u"102000.0"_s},
        {0, u"100000"_s, 3, u""_s, u"0"_s, u"100000.0"_s},
        {0, u"1001"_s, 2, u""_s, u"0"_s, u"1001.0"_s},
        // 10,000 a month; interest 29.1666... for each open month, 78 in all: 2,275.
        {0, u"120000"_s, 12, u"3.5"_s, u"0"_s, u"122275.0"_s},
        // 324,074 a month; interest 526,620.25 in all.
        {0, u"7777777"_s, 24, u"6.5"_s, u"0"_s, u"8304397.0"_s},
        // Cents: 33.33 a month, interest 1.9998: 2.00.
        {1, u"100"_s, 3, u"12"_s, u"0"_s, u"102.0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.amount + u" over "_s + QString::number(c.months) + u" at "_s + c.rate).toStdString());
        bDollorDot.Set(c.dollar);
        // The previous pass left the clock in 2030, so it is set back to the purchase day before
        // the next purchase is entered.
        clock.set(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
        EnterInstallment(15, c.amount, c.months, c.rate, QString());
        if (HasFatalFailure())
            return;
        // Years later: each opening of the due entry enters the next month.
        clock.set(QDateTime(QDate(2030, 1, 1), QTime(9, 0)));
        // The first month is already in the ledger, so the count starts at 2 and a 3-month
        // purchase needs two openings. All due dates lie in the past by then, yet one opening
        // enters one month, which is why the loop repeats it.
        for (int month = 2; month <= c.months; ++month) {
            // The click is arranged before the due entry is called, because that call blocks in
            // the modal dialog until something closes it.
            OnNextModal([](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>(IdName(kDueEnterAll)), Qt::LeftButton); });
            ASSERT_TRUE(registry.dueEntry(nullptr)) << "month " << month;
        }
        // After the last payment the schedule itself must be gone, or the next opening would enter
        // a month too many.
        EXPECT_EQ(Cli(u"select count(*) from t_auto"_s), u"0"_s);
        EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), QString::number(c.months));
        const QString unit = c.dollar ? u"round(t_money, 2)"_s : u"round(t_money)"_s;
        // A payment counts as whole when rounding to the unit changes nothing beyond 1e-9. The
        // small tolerance is needed because a value such as 33.33 has no exact binary form; for
        // the same reason the sum below is rounded to 6 places before it is compared.
        EXPECT_EQ(Cli(u"select count(*) from t_transfer where abs(t_money - %1) > 1e-9"_s.arg(unit)), c.whole);
        EXPECT_EQ(Cli(u"select round(sum(t_money), 6) from t_transfer"_s), c.total);
        ExpectBalancesFollowRows();
    }
    // The last case switched cents on, so the setting is put back to whole units.
    bDollorDot.Set(0);
}

// The question about the computed first month is the last exit before writing. After No, the field
// must still show the full 90,000 and not the first payment of 30,000; otherwise a second save
// would divide an amount that was already divided.
TEST_F(EntryTest, InstallmentAnsweredNoWritesNothing)
{
    AddStandardLedger();
    auto dlg = Open(1);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::From), card);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::Installment), 3);
    Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"90000"_s);
    boxes.answer(IDNO);
    Click(dlg.get(), TransferId::SaveAgain);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
    EXPECT_EQ(Cli(u"select count(*) from t_auto"_s), u"0"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->text(), u"90,000"_s);
}

// The schedule refers to the key of the purchase row, so that row has to be written before the
// schedule can be. Making the later insert fail therefore tests that the purchase, its fee and the
// balances written earlier are taken back with it.
TEST_F(EntryTest, AFailingScheduleInsertLeavesTheLedgerAsItWas)
{
    AddStandardLedger();
    ASSERT_TRUE(ItemDao::InsertItem(0, u"수수료"_s, nullptr, 1, foodHigh, -1, QString()));
    // The trigger is created before the dump is taken, so it appears in both dumps and does not
    // disturb the comparison.
    ASSERT_TRUE(ExecDML(u"create trigger no_auto before insert on t_auto begin select raise(abort, 'refused'); end"_s));
    // The dump holds the whole ledger as SQL text. Comparing it covers rows, balances and the
    // category's use count in one step, including tables this test does not name.
    const QString before = Cli(u".dump"_s);
    auto dlg = Open(1);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::From), card);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::Installment), 3);
    Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->setText(u"냉장고"_s);
    Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"300000"_s);
    Ctl<QLineEdit>(dlg.get(), TransferId::Fee)->setText(u"1000"_s);
    // Several boxes appear during one click: the installment question, the database's error and
    // the dialog's own message. A default answer serves them without depending on their exact
    // number.
    boxes.setDefaultAnswer(IDYES);
    Click(dlg.get(), TransferId::SaveAgain);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(boxes.lastText(), u"거래입력에 실패하였습니다."_s);
    // The database's own box came first, after the rollback.
    ASSERT_GE(boxes.count(), 3);
    // An equal dump means the failed save left no trace, not even a changed balance or use count.
    EXPECT_EQ(Cli(u".dump"_s), before);
    // The input stays as typed.
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->text(), u"냉장고"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->text(), u"300,000"_s);

    // Saving again once the schedule can be written stores one purchase.
    ASSERT_TRUE(ExecDML(u"drop trigger no_auto"_s));
    // The same dialog is saved a second time. The memo field was left without the installment
    // suffix, so the suffix appears once in the stored memo. Had the first attempt changed the
    // field, the text would now carry it twice.
    Click(dlg.get(), TransferId::SaveAgain);
    EXPECT_EQ(dlg->result(), CDialog::IDOK);
    // The purchase and its fee row, both with the installment memo.
    EXPECT_EQ(Cli(u"select t_money, t_memo from t_transfer order by t_key"_s),
              u"100000.0|냉장고(1/3개월 300,000 %)\n1000.0|냉장고(1/3개월 300,000 %)"_s);
    EXPECT_EQ(Cli(u"select count(*) from t_auto"_s), u"1"_s);
    ExpectBalancesFollowRows();
}

TEST_F(EntryTest, EditModeKeepsMonthsRateAndCategory)
{
    AddStandardLedger();
    // The row is inserted directly as one payment of a purchase over 3 months, already divided and
    // with the suffix in its memo. The insert also fills in the key by which the dialog opens it
    // below.
    _tagTransfer t;
    t.year = 2026;
    t.month = 3;
    t.day = 1;
    t.item = lunch;
    t.memo = u"TV(1/3개월 90,000 %)"_s;
    t.from = card;
    t.money = 30000;
    t.type = 1;
    t.property = 2;
    t.halbu = 3;
    t.card = 1;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    // The category's remembered account is gone.
    ASSERT_TRUE(ExecDML(u"update t_item set it_flag=999 where it_key=?1"_s, {lunch}));

    // A row key as the second argument opens the dialog for editing; -1 means a new entry. The
    // account must come from the row here, since the one remembered by the category, 999, does not
    // exist.
    auto dlg = Open(1, t.key);
    EXPECT_EQ(dlg->windowTitle(), u"지출 입력 수정"_s);
    // Fee and months are locked while editing, because they belong to other rows and to the
    // schedule, which an edit of this row does not rewrite. The locked box still shows the 3
    // months.
    EXPECT_FALSE(Ctl(dlg.get(), TransferId::Fee)->isEnabled());
    EXPECT_FALSE(Ctl(dlg.get(), TransferId::Installment)->isEnabled());
    EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::Installment)->currentData().toInt(), 3);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::LowItem)->text(), u"점심"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->text(), u"30,000"_s);
    Shot(dlg.get(), u"DlgTransfer_edit"_s);
    Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"31000"_s);
    Click(dlg.get(), TransferId::SaveAgain);
    ASSERT_EQ(dlg->result(), CDialog::IDOK);
    // The new amount is stored as typed. If the 3 months were applied again, the row would hold a
    // third of 31,000. Months, card flag, category and account come through unchanged.
    EXPECT_EQ(Cli(u"select t_low, t_money, t_halbu, t_card, t_from from t_transfer"_s),
              u"%1|31000.0|3|1|%2"_s.arg(lunch).arg(card));
    ExpectBalancesFollowRows();

    // Moved to cash, the expense is no longer a card expense.
    auto cashEdit = Open(1, t.key);
    SelectCombo(Ctl<QComboBox>(cashEdit.get(), TransferId::From), cash);
    Click(cashEdit.get(), TransferId::SaveAgain);
    // The card flag follows the account chosen at the time of saving and is not copied from the
    // old row.
    EXPECT_EQ(Cli(u"select t_card, t_from from t_transfer"_s), u"0|%1"_s.arg(cash));
    ExpectBalancesFollowRows();
}

// The two account checks of a new transfer must hold for an edit too. The final query confirms
// that neither refused save reached the stored row, whose receiving account is still cash.
TEST_F(EntryTest, AnEditedTransferNeedsTwoDifferentAccounts)
{
    AddStandardLedger();
    _tagTransfer t;
    t.year = 2026;
    t.month = 3;
    t.day = 2;
    t.from = bank;
    t.to = cash;
    t.money = 5000;
    t.type = 2;
    t.property = 5;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    auto dlg = Open(2, t.key);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::To), bank);
    Click(dlg.get(), TransferId::SaveAgain);
    EXPECT_EQ(boxes.lastText(), u"같은 계정끼리 이체는 불가능합니다.."_s);
    Ctl<QComboBox>(dlg.get(), TransferId::To)->setCurrentIndex(-1);
    Click(dlg.get(), TransferId::SaveAgain);
    EXPECT_EQ(boxes.lastText(), u"계정을 지정하지 않았습니다."_s);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Cli(u"select t_to from t_transfer"_s), QString::number(cash));
}

TEST_F(EntryTest, KeysActOnReleaseOnlyAndNeverOnAutoRepeat)
{
    AddStandardLedger();
    auto dlg = Open(1);
    QWidget* amount = Ctl(dlg.get(), TransferId::Amount);
    QLineEdit* day = Ctl<QLineEdit>(dlg.get(), TransferId::Day);
    // Just the press is sent here, without a release. Processing the events gives any delayed
    // reaction the chance to show before the day is compared.
    QTest::keyPress(amount, Qt::Key_F12);
    QCoreApplication::processEvents();
    EXPECT_EQ(day->text(), u"14"_s); // a press does nothing
    Release(amount, Qt::Key_F12);
    QCoreApplication::processEvents();
    EXPECT_EQ(day->text(), u"15"_s);
    // The last argument marks the release as an auto-repeat. A held key delivers a series of such
    // pairs, and reacting to them would make the date run on by several days.
    Release(amount, Qt::Key_F12, Qt::NoModifier, true); // held: no repeat
    Release(amount, Qt::Key_F12, Qt::NoModifier, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(day->text(), u"15"_s);
    // With Ctrl the same key goes one day back, so 15 returns to 14.
    Release(amount, Qt::Key_F12, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(day->text(), u"14"_s);
    Click(dlg.get(), TransferId::PrevDay);
    EXPECT_EQ(day->text(), u"13"_s);
    Click(dlg.get(), TransferId::NextDay);
    EXPECT_EQ(day->text(), u"14"_s);

    ASSERT_TRUE(WaitForFocusTimers(dlg.get()));
    Ctl(dlg.get(), TransferId::Memo)->setFocus();
    // Page Down moves from the memo to the amount and Page Up back again. The focus timers of the
    // opening have to be over first, or they could cause the very focus change being tested.
    Release(Ctl(dlg.get(), TransferId::Memo), Qt::Key_PageDown);
    EXPECT_TRUE(FocusSettlesOn(dlg.get(), TransferId::Amount));
    Release(amount, Qt::Key_PageUp);
    EXPECT_TRUE(Ctl(dlg.get(), TransferId::Memo)->hasFocus());

    // A held Enter saves nothing; the first Enter does.
    Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"10"_s);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::From), cash);
    // Amount and account are filled in first so that the entry would be valid. The auto-repeat
    // flag is then the one thing that keeps this Enter from saving.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(amount, &held);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
}

// At either end of the supported range a day step has to leave the date unchanged instead of
// producing year 10000 or year 0. The step from 1 to 2 at the end shows that the refused step did
// not leave the date stuck.
TEST_F(EntryTest, DatesStayWithinTheCalendar)
{
    AddStandardLedger();
    auto last = Open(1, -1, [](CDlgTransfer& d) {
        d.m_nYear = 9999;
        d.m_nMonth = 12;
        d.m_nDay = 31;
    });
    Release(Ctl(last.get(), TransferId::Amount), Qt::Key_F12);
    QCoreApplication::processEvents();
    EXPECT_EQ(Ctl<QLineEdit>(last.get(), TransferId::Year)->text(), u"9999"_s);
    EXPECT_EQ(Ctl<QLineEdit>(last.get(), TransferId::Day)->text(), u"31"_s);
    auto first = Open(1, -1, [](CDlgTransfer& d) {
        d.m_nYear = 1;
        d.m_nMonth = 1;
        d.m_nDay = 1;
    });
    Click(first.get(), TransferId::PrevDay);
    EXPECT_EQ(Ctl<QLineEdit>(first.get(), TransferId::Year)->text(), u"1"_s);
    EXPECT_EQ(Ctl<QLineEdit>(first.get(), TransferId::Day)->text(), u"1"_s);
    Click(first.get(), TransferId::NextDay);
    EXPECT_EQ(Ctl<QLineEdit>(first.get(), TransferId::Day)->text(), u"2"_s);
}

TEST_F(EntryTest, ASaveRightAfterAnEnterPickIsIgnored)
{
    AddStandardLedger();
    AddItemAutoComp(lunch, u"김밥"_s, u"식비"_s, u"점심"_s, 1, true, 3);
    // The category gets a remembered account and property, so that the pick has something to fill
    // in besides the names.
    ASSERT_TRUE(ExecDML(u"update t_item set it_flag=?1, it_prop=4 where it_key=?2"_s, {cash, lunch}));
    // The amount stays empty in this test. Allowing zero leaves the guard as the only thing that
    // can hold back the Enter; otherwise the question about the zero amount would hide its effect.
    bAllowZero.Set(1);
    // The pick happens an hour before the other tests' time, so that its
    // guard never reaches into them.
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(8, 0)));
    auto dlg = Open(1);
    ASSERT_TRUE(WaitForFocusTimers(dlg.get()));
    auto* memo = Ctl<QLineEdit>(dlg.get(), TransferId::Memo);
    memo->setFocus();
    // Korean letters have no key code of their own here, so the events carry key 0 and the letter
    // as text. A release follows each press, as with a real keyboard.
    for (QChar c : u"김밥"_s) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(memo, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(memo, &release);
    }
    // The list has to be open before the next two keys. Without it, Down would do something else
    // and Enter would go to the dialog as a save.
    ASSERT_TRUE(CNacWnd::Existing() && CNacWnd::Existing()->isVisible());
    QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->m_nLowKey, lunch);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::LowItem)->text(), u"점심"_s);
    EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::From)->currentData().toInt(), cash);
    EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::Property)->currentData().toInt(), 4);
    EXPECT_EQ(memo->text(), u"김밥"_s);

    // 150 ms later by the program's clock: ignored.
    clock.set(QDateTime::fromMSecsSinceEpoch(CNacWnd::PickTime() + 150));
    // The guard is measured from the moment of the pick and its limit lies between the two times
    // tried, 150 and 250 ms. It uses the program's clock, which the test sets, so no real waiting
    // is involved.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
    // 250 ms later: saved.
    clock.set(QDateTime::fromMSecsSinceEpoch(CNacWnd::PickTime() + 250));
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), CDialog::IDOK);
    EXPECT_EQ(Cli(u"select t_low, t_memo from t_transfer"_s), u"%1|김밥"_s.arg(lunch));
}

// The suggestions of the memo field in the modal entry dialog, with the
// mouse as the window system delivers it (to the dialog's window, which
// hands it on): Escape closes only the suggestions and keeps what was typed;
// a click on 얼마나, 지출계좌 or 속성 closes them and lands in that field;
// a click on a suggestion picks it.
TEST_F(EntryTest, SuggestionsInTheModalDialogEscapeAndTheMouse)
{
    AddStandardLedger();
    // The second category exists so that the two suggestions lead to different keys. Picking the
    // second line can then be told apart from picking the first.
    int snack = -1;
    ASSERT_TRUE(ItemDao::InsertItem(0, u"분식"_s, &snack, 1, foodHigh, -1, QString()));
    AddItemAutoComp(lunch, u"김밥"_s, u"식비"_s, u"점심"_s, 1, true, 3);
    AddItemAutoComp(snack, u"김치볶음밥"_s, u"식비"_s, u"분식"_s, 1, true, 1);
    // The counter is declared before the dialog because the connected handler refers to it, and
    // locals are destroyed in reverse order. The dialog is thus gone before the counter is.
    int rejected = 0;
    auto dlg = Open(1, -1, [&](CDlgTransfer& d) {
        // Modality takes effect when a window is shown, so it is set in the callback that runs
        // before that.
        d.setWindowModality(Qt::ApplicationModal);
        QObject::connect(&d, &QDialog::rejected, [&] { ++rejected; });
    });
    ASSERT_TRUE(WaitForFocusTimers(dlg.get()));
    auto* memo = Ctl<QLineEdit>(dlg.get(), TransferId::Memo);
    auto* amount = Ctl<QLineEdit>(dlg.get(), TransferId::Amount);
    amount->setFocus();
    QTest::keyClicks(amount, u"5000"_s);
    auto popup = [] { return CNacWnd::Existing(); };
    auto shown = [&] { return popup() && popup()->isVisible(); };
    // The letter is typed only while the memo is empty. Later calls find 김 still there, and the
    // released End key alone brings the suggestions back. Both stored memos begin with that
    // letter, which gives two lines.
    auto suggest = [&] {
        memo->setFocus();
        if (memo->text().isEmpty()) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, u"김"_s);
            QCoreApplication::sendEvent(memo, &press);
        }
        Release(memo, Qt::Key_End);
    };
    // A click as the window system delivers it, at a point of the dialog.
    auto windowClick = [&](QPoint at) {
        // The click goes to the native window and not to a widget, so Qt itself decides which
        // widget lies under the point. Sending it straight to a field would skip the step where
        // the suggestions could swallow it.
        QTest::mouseClick(dlg->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    };

    suggest();
    ASSERT_TRUE(shown());
    // The suggestions live inside the dialog's own window. A separate window outside the modal
    // dialog would be cut off from the mouse by its modality.
    EXPECT_EQ(popup()->window(), dlg.get());
    Shot(dlg.get(), u"suggestions"_s);
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(dlg->isVisible());
    // Escape normally rejects a Qt dialog. A count of 0 shows that the key was used up by the
    // suggestions.
    EXPECT_EQ(rejected, 0);
    EXPECT_EQ(amount->text(), u"5,000"_s);
    EXPECT_EQ(memo->text(), u"김"_s);

    for (TransferId id : {TransferId::Amount, TransferId::From, TransferId::Property}) {
        SCOPED_TRACE(int(id));
        suggest();
        ASSERT_TRUE(shown());
        QWidget* field = Ctl(dlg.get(), id);
        // The suggestions leave the field in reach.
        const QPoint at = field->mapTo(dlg.get(), field->rect().center());
        // The point is checked to be outside the suggestions first, since a click on them would
        // pick a line instead of testing the field.
        ASSERT_FALSE(popup()->geometry().contains(at));
        windowClick(at);
        EXPECT_FALSE(shown());
        // For the two combo boxes the same click also opens their list. It is closed again so that
        // it does not take the keys and clicks of the next round.
        if (auto* combo = qobject_cast<QComboBox*>(field)) {
            EXPECT_TRUE(combo->view()->isVisible()); // the click opened its list
            combo->hidePopup();
        }
        EXPECT_TRUE(field->hasFocus());
    }

    suggest();
    ASSERT_TRUE(shown());
    QListWidget* lines = popup()->List();
    ASSERT_EQ(lines->count(), 2);
    // The line's rectangle is relative to the list's viewport, so its centre is mapped to the
    // dialog before the window click uses it.
    const QRect line = lines->visualItemRect(lines->item(1));
    windowClick(lines->viewport()->mapTo(dlg.get(), line.center()));
    EXPECT_FALSE(shown());
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->m_nLowKey, snack);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::LowItem)->text(), u"분식"_s);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(amount->text(), u"5,000"_s);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
}

TEST_F(EntryTest, TheMemoEditorKeepsLinesAndDisablesTheMemoField)
{
    AddStandardLedger();
    bAllowZero.Set(1);
    auto dlg = Open(1);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::From), cash);
    Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->setText(u"장보기"_s);
    // The handler is set up before the click, as the editor is modal and the click does not return
    // until it is closed. The cursor is moved to the end first, so the new line follows the
    // existing text.
    OnNextModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), u"거래 상세 메모"_s);
        auto* edit = w->findChild<QPlainTextEdit*>(IdName(TRMemoId::Text));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toPlainText(), u"장보기"_s);
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return); // a new line, not OK
        QTest::keyClicks(edit, u"milk"_s);
        EXPECT_TRUE(w->isVisible());
        Shot(w, u"CTRMemoDlg"_s);
        w->resize(900, 600);
        QCoreApplication::processEvents();
        Shot(w, u"CTRMemoDlg_large"_s);
        w->findChild<QPushButton*>(IdName(TRMemoId::Ok))->click();
    });
    Click(dlg.get(), TransferId::MemoButton);
    // The editor separates lines with a single line feed, while the memo is kept with carriage
    // return and line feed. The conversion happens when the text is taken over.
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->text(), u"장보기\r\nmilk"_s);
    // A one-line field cannot edit several lines properly, so it is disabled and the memo is
    // changed through the editor from here on.
    EXPECT_FALSE(Ctl(dlg.get(), TransferId::Memo)->isEnabled());
    Click(dlg.get(), TransferId::SaveAgain);
    ASSERT_EQ(dlg->result(), CDialog::IDOK);
    EXPECT_EQ(Cli(u"select hex(t_memo) from t_transfer"_s), Utf16Hex(u"장보기\r\nmilk"_s));
    EXPECT_EQ(dlg->m_savedEntry.memo, u"장보기\r\nmilk"_s);

    // Cancel leaves the memo; a stored several-line memo opens disabled.
    auto edit = Open(1, dlg->m_savedEntry.key);
    EXPECT_FALSE(Ctl(edit.get(), TransferId::Memo)->isEnabled());
    OnNextModal([](QWidget* w) {
        // Opening the stored memo converts the line ends the other way. Cancel must then leave the
        // field with its original pair of characters, not with the editor's single one.
        EXPECT_EQ(w->findChild<QPlainTextEdit*>(IdName(TRMemoId::Text))->toPlainText(), u"장보기\nmilk"_s);
        w->findChild<QPushButton*>(IdName(TRMemoId::Cancel))->click();
    });
    Click(edit.get(), TransferId::MemoButton);
    EXPECT_EQ(Ctl<QLineEdit>(edit.get(), TransferId::Memo)->text(), u"장보기\r\nmilk"_s);
}

TEST_F(EntryTest, NoAccountSendsTheUserToTheAccountsPanel)
{
    // No ledger accounts are added in this test, so the message appears as soon as the dialog
    // opens. The events are processed afterwards to let the dialog finish closing itself.
    auto dlg = Open(1);
    EXPECT_EQ(boxes.lastText(), u"계정이 하나도 없습니다. 적어도 하나는 있어야 합니다. 계정설정 화면으로 이동합니다."_s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), CDialog::IDCANCEL);
    EXPECT_EQ(shell.posted, QList<int>{32781});
}

// Switching away counts as a cancel: nothing is written, and exactly one command is posted to the
// shell.
TEST_F(EntryTest, SwitchingWindowsCancelsAndShowsTheAccounts)
{
    AddStandardLedger();
    auto dlg = Open(2);
    Click(dlg.get(), TransferId::SwitchWindow);
    EXPECT_EQ(dlg->result(), CDialog::IDCANCEL);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(shell.posted, QList<int>{screens::cmd::PanelAccounts});
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
}

TEST_F(EntryTest, TheRememberedPositionIsClampedToTheScreen)
{
    AddStandardLedger();
    // The position is shared by successive dialogs and could come from a screen that is no longer
    // there. A point far outside stands in for that case.
    CDlgTransfer::SetLastPosition(QPoint(90000, 90000));
    auto dlg = Open(1);
    const QRect avail = dlg->screen()->availableGeometry();
    EXPECT_TRUE(avail.intersects(dlg->frameGeometry()));
    // The right edge of a QRect is the last pixel inside it, left + width - 1. The comparison
    // leaves one pixel of room.
    EXPECT_LE(dlg->frameGeometry().right(), avail.right() + 1);
}

TEST_F(EntryTest, TheHookRunsTheDialogAndCarriesDateAndCategory)
{
    AddStandardLedger();
    // Registering the entry screens connects the hook that the call below goes through, so it has
    // to come first.
    services.Register(screens::RegisterEntryScreens);
    bAllowZero.Set(1);
    ASSERT_TRUE(ExecDML(u"update t_item set it_flag=?1 where it_key=?2"_s, {cash, lunch}));
    // The handler chooses no account, since the category's remembered one fills it in. One step on
    // from May 31 crosses the month, which lets the test see that month and day both come back
    // changed.
    OnNextModal([](QWidget* w) {
        w->findChild<QPushButton*>(IdName(TransferId::NextDay))->click();
        w->findChild<QLineEdit*>(IdName(TransferId::Amount))->setText(u"700"_s);
        w->findChild<QPushButton*>(IdName(TransferId::SaveAgain))->click();
    });
    // The request works in both directions. It supplies type, date and category to the dialog, and
    // after a save it carries back the date and category last used, the key of the new row and
    // whether to go on.
    screens::TransferEntryRequest r;
    r.type = TransferType::Expense;
    r.year = 2026;
    r.month = 5;
    r.day = 31;
    r.item = lunch;
    ASSERT_TRUE(screens::RunTransferEntry(nullptr, r));
    EXPECT_TRUE(r.goOn);
    EXPECT_EQ(r.year, 2026);
    EXPECT_EQ(r.month, 6);
    EXPECT_EQ(r.day, 1);
    EXPECT_EQ(r.item, lunch);
    EXPECT_EQ(Cli(u"select t_date, t_from, t_money from t_transfer"_s), u"2026-06-01|%1|700.0"_s.arg(cash));
    // The saved transaction comes back, so the caller can show its row.
    EXPECT_EQ(QString::number(r.key), Cli(u"select t_key from t_transfer"_s));

    // The first call left the saved row's key in the request, so it is cleared before the request
    // is used again. Closing must then return false and also reset the go-on mark, which is still
    // true from the save before.
    r.key = -1;
    OnNextModal([](QWidget* w) { w->findChild<QPushButton*>(IdName(TransferId::Close))->click(); });
    EXPECT_FALSE(screens::RunTransferEntry(nullptr, r));
    EXPECT_FALSE(r.goOn);
}

TEST_F(EntryTest, QuickMenuAndDatePickerFillTheDialog)
{
    AddStandardLedger();
    // The recorded use makes the category a candidate for the quick menu and stores the card and
    // property 8 with it. The pick has to restore both.
    ASSERT_TRUE(ItemDao::IncrementUse(lunch, card, 8));
    auto dlg = Open(1);
    QPoint shownAt;
    // This replaces the real menu: it notes where the menu was asked for and picks the first entry
    // with a positive id. Entries without one are passed over, and 0 means that nothing was
    // chosen.
    shell.popupMenuAt = [&](QWidget*, const QList<screens::PopupMenuEntry>& entries, const QPoint& at) {
        shownAt = at;
        for (const auto& e : entries)
            if (e.id > 0)
                return e.id;
        return 0;
    };
    // F11 (on its release) opens the quick menu at the button's top right.
    Release(Ctl(dlg.get(), TransferId::Amount), Qt::Key_F11);
    QCoreApplication::processEvents();
    QWidget* quick = Ctl(dlg.get(), TransferId::Quick);
    EXPECT_EQ(shownAt, quick->mapToGlobal(QPoint(quick->width(), 0)));
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::HighItem)->text(), u"식비"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::LowItem)->text(), u"점심"_s);
    EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::From)->currentData().toInt(), card);
    EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::Property)->currentData().toInt(), 8);
    // The card was set by the menu and not by the user, yet the installment box has to become
    // available all the same.
    EXPECT_TRUE(Ctl(dlg.get(), TransferId::Installment)->isEnabled());

    OnNextModal([](QWidget* w) {
        auto* cal = qobject_cast<CDlgCal*>(w);
        ASSERT_NE(cal, nullptr);
        EXPECT_EQ(cal->SelectedDate(), QDate(2026, 3, 14));
        // The calendar's signal is raised directly, which stands for a click on that day. February
        // 29 exists in 2024, so the date must arrive unchanged.
        Q_EMIT cal->Calendar()->clicked(QDate(2024, 2, 29));
    });
    Click(dlg.get(), TransferId::PickDate);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Year)->text(), u"2024"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Month)->text(), u"2"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Day)->text(), u"29"_s);
}

TEST_F(EntryTest, FocusAndAutoCompletionSettings)
{
    AddStandardLedger();
    // Both settings are changed before the dialog opens. The first puts the opening focus on the
    // amount instead of the memo, the second turns the suggestions off and frees Up and Down for
    // the frequent entries.
    bTransMoneyFocus.Set(1);
    bUseItemAutocomp.Set(0);
    int first = -1, second = -1;
    // A frequent entry is stored as lines of text, with its name first and its memo second. The
    // remaining -1 values leave the other fields unset, so choosing an entry shows in the memo.
    ASSERT_TRUE(InputDao::InsertInput(1, u"가\n첫째\n-1\n-1\n-1\n-1\n-1"_s, &first));
    ASSERT_TRUE(InputDao::InsertInput(1, u"나\n둘째\n-1\n-1\n-1\n-1\n-1"_s, &second));
    ASSERT_TRUE(InputDao::UpdateOrder({first, second}));
    auto dlg = Open(1);
    // The amount first; and the memo's Up/Down choose frequent entries.
    EXPECT_TRUE(FocusSettlesOn(dlg.get(), TransferId::Amount));
    Release(Ctl(dlg.get(), TransferId::Memo), Qt::Key_Up);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->text(), u"둘째"_s);
    Release(Ctl(dlg.get(), TransferId::Memo), Qt::Key_Down);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->text(), u"첫째"_s);
    // Typing proposes nothing while auto-completion is off.
    AddItemAutoComp(lunch, u"첫째"_s, u"식비"_s, u"점심"_s, 1, true, 3);
    auto* memo = Ctl<QLineEdit>(dlg.get(), TransferId::Memo);
    memo->setFocus();
    QTest::keyClicks(memo, u"a"_s);
    EXPECT_FALSE(CNacWnd::Existing() && CNacWnd::Existing()->isVisible());
}

// Entry after entry ("저장후 다시 입력") the next dialog opens where the last
// one was, not a title bar higher or lower each time.
TEST_F(EntryTest, WritingAgainOpensTheNextDialogWhereTheLastOneWas)
{
    AddStandardLedger();
    bAllowZero.Set(1);
    auto first = Open(1);
    // The user puts it somewhere else (the frame's top 60 pixels or so
    // below the screen's).
    const QRect avail = first->screen()->availableGeometry();
    // The target is a third of the free width from the left and 80 pixels down. The lower bound of
    // 0 keeps it on the screen when the dialog is wider than the available area.
    const QPoint target(avail.left() + std::max(0, (avail.width() - first->frameGeometry().width()) / 3), avail.top() + 80);
    first->setGeometry(QRect(target, first->size()));
    // The window system may carry out a move with a delay, so the position is awaited before it is
    // recorded as the reference.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->geometry().topLeft() == target; }));
    const QRect client = first->geometry();
    Click(first.get(), TransferId::SaveAgain);
    ASSERT_EQ(first->result(), CDialog::IDOK);
    // Three rounds are compared with the first position and not with one another, so a small shift
    // per dialog would add up and be noticed.
    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE(save);
        auto next = Open(1);
        // The window's inside is where it was (its frame is the window
        // manager's, drawn around it a moment after it shows).
        const bool there = QTest::qWaitFor([&] { return next->geometry().topLeft() == client.topLeft(); }, 3000);
        EXPECT_TRUE(there) << "at " << next->geometry().x() << "," << next->geometry().y() << ", was at " << client.x()
                           << "," << client.y();
        Click(next.get(), TransferId::SaveAgain);
        ASSERT_EQ(next->result(), CDialog::IDOK);
    }
}

// The dialog fits a screen 800 pixels wide, window frame included, with
// long account names and long frequent entries too.
TEST_F(EntryTest, TheDialogFitsAScreenEightHundredPixelsWide)
{
    AddStandardLedger();
    const QString longName = u"우리은행 급여통장 (생활비 자동이체, 공과금, 보험료 납부용 계좌)"_s;
    AddAccount(bankKind, longName, 0);
    AddAccount(creditKind, longName + u" 가족카드"_s, 0);
    // An entry with a very long name is stored for each type, because the list of frequent entries
    // depends on the type and could widen the dialog in one of them alone.
    for (int type : {0, 1, 2})
        ASSERT_TRUE(InputDao::InsertInput(type, longName + u" 매월 정기적으로 나가는 관리비와 통신비\n1000\n-1\n-1\n-1\n-1\n-1"_s));
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        auto dlg = Open(type);
        // The inner width is held to 780, which leaves 20 of the 800 pixels for the window frame.
        // The minimum size is checked as well, since long texts that raise it would force the
        // dialog wider whatever size it asks for.
        EXPECT_LE(dlg->frameGeometry().width(), 800);
        EXPECT_LE(dlg->width(), 780);
        EXPECT_LE(dlg->minimumSizeHint().width(), 780);
        EXPECT_LE(dlg->frameGeometry().height(), 560);
        Shot(dlg.get(), u"DlgTransfer_opening_type"_s + QString::number(type));
    }
}
