// The several-expenses dialog as a user drives it: typing rows by hand,
// reviewing a card statement and phone entries, the all-or-nothing save,
// the import history, the choices and the commands of the buttons.

#include "screens/entry/tests/OutgoingsFixture.h"

#include "screens/Services.h"
#include "screens/ScreenRegistry.h"
#include "screens/common/AutoCompPopup.h"

#include "DB/InputDao.h"
#include "core/Amount.h"
#include "core/Utility.h"
#include "controls/DbEdit.h"
#include "controls/SmallControls.h"
#include "qpx/MobileClient.h"

#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "testsupport/ScreenCheck.h"
#include "testsupport/ScreenFit.h"

using namespace sorami;
using namespace sorami::screens;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Lets the grid open the editor it was about to open, however late a loaded
// machine runs its timer, then closes it.
void Settle(CEditList* grid)
{
    EXPECT_TRUE(QTest::qWaitFor([grid] { return !grid->IsEditPending(); }, 10000));
    QApplication::processEvents();
    grid->CommitPendingEdit();
}

QPushButton* Button(QWidget* dlg, OutgoingsId id) { return dlg->findChild<QPushButton*>(IdName(id)); }

// Types text into a cell's editor as a user would and leaves it with Enter.
void TypeInto(CEditList* grid, int row, int col, const QString& text)
{
    QWidget* editor = grid->EditCell(row, col);
    ASSERT_NE(editor, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text); // as an input method commits it
    QTest::keyClick(edit, Qt::Key_Return);
    grid->CommitPendingEdit(); // in case the focus never arrived
    QApplication::processEvents();
}

QStringList Row(CEditList* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < 11; ++c)
        cells << grid->GetItemText(row, c);
    return cells;
}

// A statement row as the import hands it over: the day, and the amounts
// read from the cells' texts.
void AddStatementRow(CExcelImportData& d, const QString& date, const QString& memo, const QString& expense,
                     const QString& income, const QString& item)
{
    d.AddRow({QDate::fromString(date, Qt::ISODate), memo, StatementAmount::FromCell(expense),
              StatementAmount::FromCell(income), item});
}

CExcelImportData Statement()
{
    CExcelImportData d;
    d.userKey = 2;
    d.accountKey = 11;
    AddStatementRow(d, u"2026-12-01"_s, u"점심 김밥"_s, u"5,000"_s, QString(), u"점심"_s);
    AddStatementRow(d, u"2026-12-02"_s, u"환불"_s, u"0.00"_s, u"30,000"_s, QString());  // income despite "0.00"
    AddStatementRow(d, u"2026-12-03"_s, u"캐시백"_s, u"-"_s, u"1,000"_s, QString());    // income despite "-"
    AddStatementRow(d, u"2026-12-04"_s, u"택시"_s, u"12,500"_s, QString(), u"교통비"_s); // found by the memo
    AddStatementRow(d, u"2026-12-05"_s, u"무엇"_s, QString(), QString(), QString());   // no amount
    d.SetFileName(u"/home/u/Downloads/Card_December.XLSX"_s);
    return d;
}

} // namespace

TEST_F(OutgoingsTest, ManualModeTypesRowsAndSavesThemAll)
{
    CDlgOutgoings dlg(nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    CEditList* grid = dlg.Grid();
    EXPECT_EQ(dlg.windowTitle(), u"여러 지출을 한 번에 입력하기"_s);
    EXPECT_FALSE(grid->HasCheckBoxes());
    EXPECT_FALSE(Button(&dlg, OutgoingsId::UncheckAll)->isVisible());
    // The header shows the titles; its columns cannot be dragged wider.
    auto* header = qobject_cast<CNoDragHeaderCtrl*>(grid->horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid->GetColumnTitle(9), u"지출액"_s);
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->columnWidth(8), 200);
    ASSERT_EQ(grid->GetItemCount(), 1);
    EXPECT_EQ(Row(grid, 0), (QStringList{u"..."_s, u""_s, u""_s, u"-1"_s, u""_s, u"-1"_s, u"단순 지출"_s, u"2"_s,
                                         u""_s, u""_s, u"2026-12-17"_s}));
    // Choices: expense highs only, the accounts with their balances, five properties.
    EXPECT_EQ(grid->m_choiceTexts[0], (QStringList{u"식비"_s, u"교통"_s}));
    EXPECT_EQ(grid->m_choiceTexts[2], (QStringList{u"지갑 (현금, 100,000)"_s, u"신한카드 (카드, 0)"_s}));
    EXPECT_EQ(grid->m_choiceData[3], (QList<uint>{2, 7, 8, 3, 4}));

    // The date buttons move the dialog's date, which only new rows take.
    Button(&dlg, OutgoingsId::PrevDay)->click();
    Button(&dlg, OutgoingsId::PrevDay)->click();
    EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(OutgoingsId::Day))->text(), u"15"_s);
    PickedDate::y = 2026, PickedDate::m = 11, PickedDate::d = 30;
    Button(&dlg, OutgoingsId::PickDate)->click();
    Button(&dlg, OutgoingsId::NextDay)->click();
    EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(OutgoingsId::Month))->text(), u"12"_s);
    EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(OutgoingsId::Day))->text(), u"1"_s);

    // Row 0: a high category picked, then a low one, an account, a memo, an amount.
    const QString high = u"식비"_s, low = u"점심"_s, account = u"지갑 (현금, 100,000)"_s;
    grid->OnEndLabelEdit(0, 0, &high, 1);
    EXPECT_EQ(grid->m_choiceTexts[1], (QStringList{u"점심"_s, u"간식"_s})); // not the income "식비"'s
    Settle(grid);
    grid->OnEndLabelEdit(0, 2, &low, 2);
    Settle(grid);
    grid->OnEndLabelEdit(0, 4, &account, 10);
    Settle(grid);
    TypeInto(grid, 0, 8, u"회사 앞 김밥"_s);
    TypeInto(grid, 0, 9, u"7000"_s);
    EXPECT_EQ(grid->GetItemText(0, 9), u"7,000"_s);
    EXPECT_EQ(dlg.Total()->text(), u"7,000"_s);
    // The account choices show what will be left after saving.
    EXPECT_EQ(grid->m_choiceTexts[2].value(0), u"지갑 (현금, 93,000)"_s);

    // "지출 추가" copies the account of the row above; the new date is the dialog's.
    Button(&dlg, OutgoingsId::Add)->click();
    ASSERT_EQ(grid->GetItemCount(), 2);
    EXPECT_EQ(grid->GetItemText(1, 4), account);
    EXPECT_EQ(grid->GetItemText(1, 5), u"10"_s);
    EXPECT_EQ(grid->GetItemText(1, 10), u"2026-12-01"_s);
    TypeInto(grid, 1, 9, u"1,500"_s);
    EXPECT_EQ(dlg.Total()->text(), u"8,500"_s);
    // A third row deleted again (the last row when none is selected).
    Button(&dlg, OutgoingsId::Add)->click();
    grid->ClearSelection();
    Button(&dlg, OutgoingsId::Remove)->click();
    EXPECT_EQ(grid->GetItemCount(), 2);
    EXPECT_EQ(dlg.Total()->text(), u"8,500"_s);
    Shot(&dlg, u"manual"_s);

    Button(&dlg, OutgoingsId::Save)->click();
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(Cli(u"select t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype, t_user from t_transfer order by t_key"_s),
              u"2026-12-17|2|회사 앞 김밥|10|-1|7000.0|1|2|1\n2026-12-01|-1||10|-1|1500.0|1|2|1"_s);
    EXPECT_EQ(Cli(u"select a_money from t_account where a_key=10"_s), u"91500.0"_s);
    EXPECT_EQ(Cli(u"select a_money - (select 100000 - sum(t_money) from t_transfer where t_from=10) from t_account where a_key=10"_s),
              u"0.0"_s);
}

TEST_F(OutgoingsTest, FromADateAndOnImportedRowsThroughTheSeams)
{
    services.Register(RegisterOutgoingsScreens);
    QString seen;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CDlgOutgoings*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = dlg->Grid()->GetItemText(0, 10);
        dlg->reject();
    });
    EXPECT_FALSE(RunOutgoings(nullptr, 2026, 3, 5));
    EXPECT_EQ(seen, u"2026-03-05"_s);

    // Imported rows: reviewed and saved through the other seam.
    CExcelImportData data = Statement();
    int rows = 0;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CDlgOutgoings*>(w);
        ASSERT_NE(dlg, nullptr);
        rows = dlg->Grid()->GetItemCount();
        dlg->UncheckAll();
        dlg->Grid()->SetCheck(0, true);
        Button(dlg, OutgoingsId::Save)->click();
    });
    EXPECT_TRUE(RunOutgoingsOnImport(nullptr, data));
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(Cli(u"select t_memo, t_from, t_user from t_transfer"_s), u"점심 김밥|11|2"_s);
    EXPECT_TRUE(notAvailable.isEmpty());
}

// The grid keeps the amounts and days it is handed, and what the user
// types, read once: with cents an amount of three decimals shows rounded
// (1,234.57) and is saved as read (1234.567); a text that merely looks like a
// number in the memo stays the memo; a date the phone sent as "2026-1-5" is
// the day 2026-01-05.
TEST_F(OutgoingsTest, RowsKeepTheValuesTheyWereHandedWhateverTheyShow)
{
    bDollorDot.Set(1);
    CExcelImportData data;
    data.userKey = 2;
    data.accountKey = 11;
    data.AddRow({QDate(2026, 12, 1), u"1,000"_s, StatementAmount::Of(1234.567), StatementAmount(), QString()});
    data.AddRow({QDate(2026, 12, 2), u"나"_s, StatementAmount::Of(0.004), StatementAmount(), QString()});
    data.SetFileName(u"/home/u/values.xlsx"_s);
    CDlgOutgoings dlg(nullptr, &data);
    dlg.show();
    CEditList* grid = dlg.Grid();
    ASSERT_EQ(grid->GetItemCount(), 2);
    EXPECT_EQ(grid->GetItemText(0, 9), u"1,234.57"_s);
    EXPECT_EQ(grid->GetItemText(0, 8), u"1,000"_s);
    EXPECT_EQ(grid->GetItemText(1, 9), u"0.00"_s);
    EXPECT_EQ(dlg.Total()->text(), FormatMoney(1234.567 + 0.004));
    // "0.00" shows, but the amount is no zero: it is not deleted as one.
    shell.popupMenuAt = [](QWidget*, const QList<PopupMenuEntry>&, const QPoint&) { return 1; };
    boxes.answer(IDOK);
    dlg.DeleteZeroOrNegative();
    EXPECT_EQ(grid->GetItemCount(), 2);
    // Typed: read once when typed; shown as the amount it is.
    TypeInto(grid, 1, 9, u"2,000.126"_s);
    EXPECT_EQ(grid->GetItemText(1, 9), u"2,000.13"_s);
    Button(&dlg, OutgoingsId::Save)->click();
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    EXPECT_EQ(Cli(u"select t_date, t_memo, t_money from t_transfer order by t_key"_s),
              u"2026-12-01|1,000|1234.567\n2026-12-02|나|2000.126"_s);
    bDollorDot.Set(0);

    // The phone's date texts are read once, into days.
    const QDate day = ReadEntryDate(u" 2026 -1-5"_s);
    EXPECT_EQ(day, QDate(2026, 1, 5));
    for (const char16_t* bad : {u"2026-02-30", u"2026-1", u"2026-1-5-1", u"0-1-1", u"x-1-1", u""})
        EXPECT_FALSE(ReadEntryDate(QString::fromUtf16(bad)).isValid()) << QString::fromUtf16(bad).toStdString();
}

TEST_F(OutgoingsTest, StatementReviewJudgesAmountsByValueAndSavesTickedRowsOnly)
{
    CExcelImportData data = Statement();
    CDlgOutgoings dlg(nullptr, &data);
    dlg.show();
    CEditList* grid = dlg.Grid();
    ASSERT_EQ(grid->GetItemCount(), 5);
    EXPECT_TRUE(grid->HasCheckBoxes());
    EXPECT_TRUE(Button(&dlg, OutgoingsId::UncheckAll)->isVisible());
    EXPECT_EQ(dlg.User(), 2);
    EXPECT_EQ(Row(grid, 0), (QStringList{u"식비"_s, u"1"_s, u"점심"_s, u"2"_s, u"신한카드"_s, u"11"_s, u"단순 지출"_s,
                                         u"2"_s, u"점심 김밥"_s, u"5,000"_s, u"2026-12-01"_s}));
    EXPECT_EQ(grid->GetItemText(1, 9), u"-30,000"_s);
    EXPECT_EQ(grid->GetItemText(2, 9), u"-1,000"_s);
    EXPECT_EQ(grid->GetItemText(3, 0), u"교통"_s); // the memo "택시" names the category
    EXPECT_EQ(grid->GetItemText(3, 3), u"5"_s);
    EXPECT_EQ(grid->GetItemText(4, 9), u"0"_s);
    for (int r = 0; r < 5; ++r)
        EXPECT_TRUE(grid->GetCheck(r));
    EXPECT_EQ(dlg.Total()->text(), u"-13,500"_s);

    // An unticked row still counts in the total and the account choices.
    grid->SetCheck(3, false);
    dlg.LoadAccountChoiceList();
    EXPECT_EQ(grid->m_choiceTexts[2].value(1), u"신한카드 (카드, 13,500)"_s);
    EXPECT_EQ(dlg.Total()->text(), u"-13,500"_s);
    Shot(&dlg, u"statement"_s);

    // Negative rows become income on Yes.
    boxes.answer(IDYES);
    Button(&dlg, OutgoingsId::Save)->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(u"금액이 -(마이너스)인 거래가 있습니다."_s));
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    EXPECT_EQ(Cli(u"select t_date, t_low, t_from, t_to, t_money, t_type, t_ttype, t_user from t_transfer order by t_key"_s),
              u"2026-12-01|2|11|-1|5000.0|1|2|2\n"
              u"2026-12-02|-1|-1|11|30000.0|0|0|2\n"
              u"2026-12-03|-1|-1|11|1000.0|0|0|2\n"
              u"2026-12-05|-1|11|-1|0.0|1|2|2"_s);
    EXPECT_EQ(Cli(u"select a_money from t_account where a_key=11"_s), u"26000.0"_s);
    // The workbook is recorded now.
    EXPECT_EQ(GetIniIntFromFile(u"main"_s, ImportHistoryKey(data.GetFileName()), 0,
                                GetDataFilePath(u"import_history.ini"_s)),
              1);
}

TEST_F(OutgoingsTest, ImportHistoryWarnsForTheSameNameInAnyFolderAndCase)
{
    // The key of "abc" is the Base64 SHA-256 of its UTF-16LE bytes, as
    // Python's hashlib makes it, without "=".
    QProcess py;
    py.start(u"python3"_s, {u"-c"_s, u"import hashlib,base64;print(base64.b64encode(hashlib.sha256('abc'.encode('utf-16-le')).digest()).decode().replace('=',''))"_s});
    ASSERT_TRUE(py.waitForFinished(10000));
    const QString expected = QString::fromLatin1(py.readAllStandardOutput()).trimmed();
    ASSERT_EQ(expected.size(), 43);
    EXPECT_EQ(ImportHistoryKey(u"abc"_s), expected);
    EXPECT_EQ(ImportHistoryKey(u"/x/y/ABC"_s), expected);
    EXPECT_NE(ImportHistoryKey(u"/x/y/abd"_s), expected);

    CExcelImportData data = Statement();
    {
        CDlgOutgoings first(nullptr, &data);
        first.show();
        first.UncheckAll();
        boxes.answer(IDNO); // negative rows stay expenses (none is ticked)
        first.SaveAll();
        EXPECT_EQ(first.result(), CDialog::IDOK);
    }
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
    boxes.clear();
    CExcelImportData again = Statement();
    again.SetFileName(u"/tmp/other/card_december.xlsx"_s);
    CDlgOutgoings second(nullptr, &again);
    second.show();
    boxes.answer(IDCANCEL);
    second.SaveAll();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"card_december.xlsx\n\n최근에 입력했던 엑셀파일명과 동일한 파일명입니다. 중복으로 입력할 수 있습니다. 계속 진행하겠습니까?"_s);
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_NE(second.result(), CDialog::IDOK);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
    EXPECT_FALSE(WasImportedBefore(u"/tmp/card_january.xlsx"_s));
}

TEST_F(OutgoingsTest, AFailingRowSavesNothingAndKeepsTheDialogOpen)
{
    Exec(u"create trigger refuse_row before insert on t_transfer when new.t_memo = '택시' "
         u"begin select raise(abort, 'refused by test'); end"_s);
    CExcelImportData data = Statement();
    CDlgOutgoings dlg(nullptr, &data);
    dlg.show();
    boxes.answer(IDYES);
    dlg.SaveAll();
    EXPECT_FALSE(dlg.result() == CDialog::IDOK);
    EXPECT_TRUE(dlg.isVisible());
    // The developer box of the failed statement, then the row named.
    ASSERT_GE(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(), u"4번째 줄의 거래를 입력하지 못했습니다.\n\n아무 거래도 입력하지 않았습니다. 그 줄을 고친 후 다시 입력하세요."_s);
    EXPECT_EQ(dlg.Grid()->GetSelectedRows(), QList<int>{3});
    EXPECT_EQ(dlg.Grid()->GetItemCount(), 5);
    EXPECT_EQ(dlg.Grid()->GetItemText(1, 9), u"-30,000"_s); // rows intact
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
    EXPECT_EQ(Cli(u"select a_money from t_account order by a_key"_s), u"100000.0\n0.0"_s);
    EXPECT_FALSE(WasImportedBefore(data.GetFileName())); // the history waits for a save

    // A ticked row without a real date is named before anything is written.
    Exec(u"drop trigger refuse_row"_s);
    dlg.Grid()->SetItemText(2, 10, u"2026-02-30"_s);
    boxes.clear();
    boxes.answer(IDYES);
    dlg.SaveAll();
    EXPECT_EQ(boxes.lastText(), u"3번째 줄의 날짜(2026-02-30)가 올바른 날짜가 아닙니다.\n\n날짜를 고친 후 다시 입력하세요. 아무 거래도 입력하지 않았습니다."_s);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
    // Unticked, it does not stop the save.
    dlg.Grid()->SetCheck(2, false);
    boxes.answer(IDYES);
    dlg.SaveAll();
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"4"_s);
    EXPECT_TRUE(WasImportedBefore(data.GetFileName()));
}

// An amount beyond the bound (+-10^15, +-10^13 with cents, or beyond a
// double) or no number at all ("nan", "inf", "Infinity", "1e16" with its
// exponent) is refused naming its row, whichever way it came in: typed,
// read from a statement, fetched from the phone. Nothing is written; the
// row, once fixed or unticked, saves.
TEST_F(OutgoingsTest, AnAmountBeyondTheRuleIsRefusedNamingItsRow)
{
    const auto phone = [](const QString& pairs) {
        std::vector<_tagMobileEntry> parsed;
        qpx::ParseMobileEntry(pairs, &parsed);
        return parsed.at(0);
    };
    struct Case {
        const char* name;
        int badRow;       // 1-based, as the message names it
        bool review;      // ticked rows (else: the row is fixed by typing)
        std::function<std::unique_ptr<CDlgOutgoings>(std::vector<_tagMobileEntry>&, CExcelImportData&)> open;
        int dollar = 0;   // bDollorDot: amounts with cents
        const char* shown = nullptr; // what the bad row's amount cell shows
    };
    const Case cases[] = {
        {"typed in exponent form", 2, false,
         [](std::vector<_tagMobileEntry>&, CExcelImportData&) {
             auto dlg = std::make_unique<CDlgOutgoings>(nullptr, nullptr);
             dlg->show();
             TypeInto(dlg->Grid(), 0, 9, u"1000"_s);
             dlg->AddExpenseRow();
             TypeInto(dlg->Grid(), 1, 9, u"1e16"_s);
             return dlg;
         }, 0, "1e16"},
        {"typed with cents beyond 10^13", 2, false,
         [](std::vector<_tagMobileEntry>&, CExcelImportData&) {
             auto dlg = std::make_unique<CDlgOutgoings>(nullptr, nullptr);
             dlg->show();
             TypeInto(dlg->Grid(), 0, 9, u"12.34"_s);
             dlg->AddExpenseRow();
             TypeInto(dlg->Grid(), 1, 9, u"999999999999999.99"_s);
             return dlg;
         }, 1, "999,999,999,999,999.99"},
        {"phone, nan", 1, true,
         [&](std::vector<_tagMobileEntry>& entries, CExcelImportData&) {
             entries = {phone(u"money=nan\rmemo=a\rdate=1765929600\rindex=4\r"_s),
                        phone(u"money=500\rmemo=b\rdate=1765929600\rindex=5\r"_s)};
             return std::make_unique<CDlgOutgoings>(&entries, nullptr);
         }, 0, "nan"},
        {"phone, Infinity", 2, true,
         [&](std::vector<_tagMobileEntry>& entries, CExcelImportData&) {
             entries = {phone(u"money=500\rmemo=a\rdate=1765929600\rindex=4\r"_s),
                        phone(u"money=-Infinity\rmemo=b\rdate=1765929600\rindex=5\r"_s)};
             return std::make_unique<CDlgOutgoings>(&entries, nullptr);
         }, 0, "nan"},
        {"phone, beyond 10^13 with cents", 2, true,
         [&](std::vector<_tagMobileEntry>& entries, CExcelImportData&) {
             entries = {phone(u"money=500\rmemo=a\rdate=1765929600\rindex=4\r"_s),
                        phone(u"money=20000000000000\rmemo=b\rdate=1765929600\rindex=5\r"_s)};
             return std::make_unique<CDlgOutgoings>(&entries, nullptr);
         }, 1},
        {"statement expense nan", 2, true,
         [](std::vector<_tagMobileEntry>&, CExcelImportData& data) {
             AddStatementRow(data, u"2026-12-01"_s, u"가"_s, u"700"_s, QString(), QString());
             AddStatementRow(data, u"2026-12-02"_s, u"나"_s, u"nan"_s, QString(), QString());
             return std::make_unique<CDlgOutgoings>(nullptr, &data);
         }, 0, "nan"},
        {"statement income Infinity", 1, true,
         [](std::vector<_tagMobileEntry>&, CExcelImportData& data) {
             AddStatementRow(data, u"2026-12-01"_s, u"가"_s, u"-"_s, u"Infinity"_s, QString());
             AddStatementRow(data, u"2026-12-02"_s, u"나"_s, u"700"_s, QString(), QString());
             return std::make_unique<CDlgOutgoings>(nullptr, &data);
         }, 0, "Infinity"},
        {"statement expense -inf", 1, true,
         [](std::vector<_tagMobileEntry>&, CExcelImportData& data) {
             AddStatementRow(data, u"2026-12-01"_s, u"가"_s, u" -inf "_s, QString(), QString());
             AddStatementRow(data, u"2026-12-02"_s, u"나"_s, u"700"_s, QString(), QString());
             return std::make_unique<CDlgOutgoings>(nullptr, &data);
         }, 0, "-inf"},
        {"typed", 2, false,
         [](std::vector<_tagMobileEntry>&, CExcelImportData&) {
             auto dlg = std::make_unique<CDlgOutgoings>(nullptr, nullptr);
             dlg->show();
             TypeInto(dlg->Grid(), 0, 9, u"1000"_s);
             dlg->AddExpenseRow();
             TypeInto(dlg->Grid(), 1, 9, u"1000000000000001"_s);
             return dlg;
         }},
        {"typed, too long for a double", 2, false,
         [](std::vector<_tagMobileEntry>&, CExcelImportData&) {
             auto dlg = std::make_unique<CDlgOutgoings>(nullptr, nullptr);
             dlg->show();
             TypeInto(dlg->Grid(), 0, 9, u"1000"_s);
             dlg->AddExpenseRow();
             TypeInto(dlg->Grid(), 1, 9, TooLongForADouble().typed);
             EXPECT_EQ(dlg->Grid()->GetItemText(1, 9), TooLongForADouble().grouped);
             return dlg;
         }},
        {"phone, huge", 1, true,
         [&](std::vector<_tagMobileEntry>& entries, CExcelImportData&) {
             entries = {phone(u"money=1.7e308\rmemo=a\rdate=1765929600\rindex=4\r"_s),
                        phone(u"money=500\rmemo=b\rdate=1765929600\rindex=5\r"_s)};
             return std::make_unique<CDlgOutgoings>(&entries, nullptr);
         }},
        {"phone, beyond a double", 2, true,
         [&](std::vector<_tagMobileEntry>& entries, CExcelImportData&) {
             entries = {phone(u"money=500\rmemo=a\rdate=1765929600\rindex=4\r"_s),
                        phone(u"money=-1e400\rmemo=b\rdate=1765929600\rindex=5\r"_s)};
             return std::make_unique<CDlgOutgoings>(&entries, nullptr);
         }},
        {"statement expense beyond a double", 1, true,
         [](std::vector<_tagMobileEntry>&, CExcelImportData& data) {
             AddStatementRow(data, u"2026-12-01"_s, u"가"_s, u"1e400"_s, QString(), QString());
             AddStatementRow(data, u"2026-12-02"_s, u"나"_s, u"700"_s, QString(), QString());
             return std::make_unique<CDlgOutgoings>(nullptr, &data);
         }},
        {"statement income", 2, true,
         [](std::vector<_tagMobileEntry>&, CExcelImportData& data) {
             AddStatementRow(data, u"2026-12-01"_s, u"가"_s, u"700"_s, QString(), QString());
             AddStatementRow(data, u"2026-12-02"_s, u"나"_s, QString(), u"2,000,000,000,000,000"_s, QString());
             return std::make_unique<CDlgOutgoings>(nullptr, &data);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        std::vector<_tagMobileEntry> entries;
        CExcelImportData data;
        data.userKey = 2;
        data.accountKey = 11;
        data.SetFileName(u"/home/u/%1.xlsx"_s.arg(QString::fromLatin1(c.name).replace(u' ', u'_')));
        bDollorDot.Set(c.dollar);
        std::unique_ptr<CDlgOutgoings> dlg = c.open(entries, data);
        dlg->show();
        if (c.shown) {
            EXPECT_EQ(dlg->Grid()->GetItemText(c.badRow - 1, 9), QString::fromUtf8(c.shown));
        }
        dlg->SaveAll();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), AmountOutOfRangeMessage(u"%1번째 줄"_s.arg(c.badRow))
                                        + u"\n\n금액을 고친 후 다시 입력하세요. 아무 거래도 입력하지 않았습니다."_s);
        EXPECT_EQ(dlg->Grid()->GetSelectedRows(), QList<int>{c.badRow - 1});
        EXPECT_NE(dlg->result(), CDialog::IDOK);
        EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
        EXPECT_EQ(Cli(u"select a_money from t_account order by a_key"_s), u"100000.0\n0.0"_s);
        EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"3"_s);

        // Left out (or written down to the limit), the rest saves.
        boxes.clear();
        boxes.answer(IDNO);
        if (c.review)
            dlg->Grid()->SetCheck(c.badRow - 1, false);
        else
            TypeInto(dlg->Grid(), c.badRow - 1, 9, c.dollar ? u"10000000000000"_s : u"1000000000000000"_s);
        dlg->SaveAll();
        EXPECT_EQ(dlg->result(), CDialog::IDOK);
        EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), c.review ? u"1"_s : u"2"_s);
        EXPECT_EQ(Cli(u"select max(abs(t_money)) <= 1e15 from t_transfer"_s), u"1"_s);
        Exec(u"delete from t_transfer"_s);
        Exec(u"update t_account set a_money = case a_key when 10 then 100000 else 0 end"_s);
        Exec(u"update t_users set lastindex = 3 where pkey = 2"_s);
    }
}

TEST_F(OutgoingsTest, PhoneReviewMatchesCategoriesAndAccountsAndStoresTheIndex)
{
    std::vector<_tagMobileEntry> entries(4);
    entries[0] = {8000, u"분식"_s, u" 점심\r\n"_s, u"2026-12-10"_s, u"  지갑 "_s, 7};
    entries[1] = {15000, u"택시"_s, u"없는 분류"_s, u"2026-12-11"_s, u"없는 계좌"_s, 9};
    entries[2] = {3000, u"간식"_s, QString(), u"2026-12-12"_s, u"신한카드"_s, 12}; // unticked below
    entries[3] = {300, QString(300, u'메'), QString(), u"2026-12-13"_s, QString(), 8};
    CDlgOutgoings dlg(&entries, nullptr);
    dlg.SetUser(2);
    dlg.show();
    CEditList* grid = dlg.Grid();
    ASSERT_EQ(grid->GetItemCount(), 4);
    EXPECT_EQ(dlg.LargestMobileIndex(), 12);
    EXPECT_EQ(Row(grid, 0), (QStringList{u"식비"_s, u"1"_s, u"점심"_s, u"2"_s, u"지갑"_s, u"10"_s, u"단순 지출"_s,
                                         u"2"_s, u"분식"_s, u"8,000"_s, u"2026-12-10"_s}));
    EXPECT_EQ(grid->GetItemText(1, 2), u"택시"_s); // the memo names it
    EXPECT_EQ(grid->GetItemText(1, 5), u"-1"_s);   // no such account
    EXPECT_EQ(grid->GetItemText(2, 2), u"간식"_s);
    EXPECT_EQ(grid->GetItemText(2, 5), u"11"_s);
    grid->SetCheck(2, false);
    Shot(&dlg, u"phone"_s);

    dlg.SaveAll();
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Cli(u"select t_low, t_from, t_money, t_user, length(t_memo) from t_transfer order by t_key"_s),
              u"2|10|8000.0|2|2\n5|-1|15000.0|2|2\n-1|-1|300.0|2|255"_s);
    // The largest index covers the unticked entry too; stored with the rows.
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"12"_s);
}

TEST_F(OutgoingsTest, ButtonsTemplatesAndTheQuickMenu)
{
    std::vector<_tagMobileEntry> entries(3);
    entries[0] = {0, u"a"_s, QString(), u"2026-12-10"_s, QString(), 1};
    entries[1] = {-500, u"b"_s, QString(), u"2026-12-10"_s, QString(), 2};
    entries[2] = {700, u"c"_s, QString(), u"2026-12-10"_s, QString(), 3};
    CDlgOutgoings dlg(&entries, nullptr);
    dlg.show();
    CEditList* grid = dlg.Grid();

    // "금액이 0, 마이너스 거래 삭제": the menu, the question, then the rows go.
    QList<PopupMenuEntry> offered;
    int pick = 0;
    shell.popupMenuAt = [&](QWidget*, const QList<PopupMenuEntry>& e, const QPoint&) {
        offered = e;
        return pick;
    };
    Button(&dlg, OutgoingsId::DeleteZero)->click(); // nothing picked
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0].text, u"금액이 0인 거래 삭제"_s);
    EXPECT_EQ(offered[1].text, u"금액이 -(마이너스)인 거래 삭제"_s);
    EXPECT_EQ(grid->GetItemCount(), 3);
    pick = 2;
    boxes.answer(IDCANCEL);
    Button(&dlg, OutgoingsId::DeleteZero)->click();
    EXPECT_EQ(boxes.lastText(), u"금액이 -(마이너스)인 거래를 삭제하겠습니까?"_s);
    EXPECT_EQ(grid->GetItemCount(), 3);
    Button(&dlg, OutgoingsId::DeleteZero)->click();
    EXPECT_EQ(grid->GetItemCount(), 2);
    pick = 1;
    Button(&dlg, OutgoingsId::DeleteZero)->click();
    EXPECT_EQ(boxes.lastText(), u"금액이 0이 모든 거래를 삭제하겠습니까?"_s);
    ASSERT_EQ(grid->GetItemCount(), 1);
    EXPECT_EQ(grid->GetItemText(0, 8), u"c"_s);
    EXPECT_EQ(dlg.Total()->text(), u"700"_s);
    Button(&dlg, OutgoingsId::UncheckAll)->click();
    EXPECT_FALSE(grid->GetCheck(0));

    // A template fills a new row (the last one has a category... not yet: it
    // is filled in place).
    ASSERT_TRUE(InputDao::InsertInput(1, u"택시비\n택시 출근\n5\n9000.000000\n-1\n10\n7"_s));
    dlg.close();
    CDlgOutgoings manual(nullptr, nullptr);
    manual.show();
    ASSERT_EQ(manual.Templates()->count(), 1);
    EXPECT_EQ(manual.Templates()->item(0)->text(), u"01 택시비"_s);
    manual.Templates()->setCurrentRow(0);
    CEditList* g = manual.Grid();
    ASSERT_EQ(g->GetItemCount(), 1);
    EXPECT_EQ(Row(g, 0), (QStringList{u"교통"_s, u"4"_s, u"택시"_s, u"5"_s, u"지갑 (현금, 100,000)"_s, u"10"_s,
                                      u"고정 지출"_s, u"7"_s, u"택시 출근"_s, u"9,000"_s, u"2026-12-17"_s}));
    EXPECT_EQ(manual.Total()->text(), u"9,000"_s);
    g->CommitPendingEdit();
    manual.Templates()->setCurrentRow(-1);
    manual.Templates()->setCurrentRow(0);
    EXPECT_EQ(g->GetItemCount(), 2); // the last row had a category: a new one
    g->CommitPendingEdit();

    // The quick category menu on a row.
    Exec(u"update t_item set it_use = 3 where it_key = 3"_s);
    shell.popupMenuAt = [&](QWidget*, const QList<PopupMenuEntry>& e, const QPoint&) {
        for (const PopupMenuEntry& x : e)
            if (x.id > 0 && x.text.contains(u"간식"_s))
                return x.id;
        return 0;
    };
    manual.OnGridRightClick(g->GetSubItemRect(1, 8).center());
    EXPECT_EQ(g->GetItemText(1, 0), u"식비"_s);
    EXPECT_EQ(g->GetItemText(1, 1), u"1"_s);
    EXPECT_EQ(g->GetItemText(1, 2), u"간식"_s);
    EXPECT_EQ(g->GetItemText(1, 3), u"3"_s);

    // The date cell opens the picker; its day goes into the row.
    PickedDate::y = 2026, PickedDate::m = 1, PickedDate::d = 2;
    manual.PickRowDate(1);
    EXPECT_EQ(g->GetItemText(1, 10), u"2026-01-02"_s);
}

TEST_F(OutgoingsTest, LedgerWithoutCategoriesOrAccountsOffersNoChoices)
{
    Exec(u"delete from t_account"_s);
    {
        CDlgOutgoings dlg(nullptr, nullptr);
        dlg.show();
        EXPECT_FALSE(dlg.Grid()->m_choiceTexts[0].isEmpty());
        EXPECT_TRUE(dlg.Grid()->m_choiceTexts[2].isEmpty());
        EXPECT_TRUE(dlg.Grid()->m_choiceTexts[3].isEmpty());
    }
    Exec(u"delete from t_item where it_isincome = 0"_s);
    CDlgOutgoings dlg(nullptr, nullptr);
    dlg.show();
    EXPECT_TRUE(dlg.Grid()->m_choiceTexts[0].isEmpty());
    EXPECT_TRUE(dlg.Grid()->m_choiceTexts[3].isEmpty());
}

TEST_F(OutgoingsTest, ScreenshotsAtSmallAndLargeSizes)
{
    std::vector<_tagMobileEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back({1000.0 * (i + 1), u"점심 메뉴 %1"_s.arg(i), i % 2 ? u"점심"_s : QString(),
                           u"2026-12-%1"_s.arg(1 + i % 28, 2, 10, QChar(u'0')), u"지갑"_s, i});
    entries[1].money = std::numeric_limits<double>::quiet_NaN(); // the phone sent no number
    CDlgOutgoings dlg(&entries, nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (const auto& [size, name] : {std::pair{dlg.minimumSize(), u"phone-small"_s},
                                     std::pair{QSize(1600, 900), u"phone-large"_s}}) {
        SCOPED_TRACE(name.toStdString());
        dlg.resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.size() == size; }, 10000));
        QApplication::processEvents();
        test::ExpectShowsWell(&dlg, {u"점심 메뉴 0"_s, u"점심 메뉴 39"_s, u"nan"_s});
        Shot(&dlg, name);
    }
}

// The suggestions of the grid's memo cell live in the dialog as well: with
// the mouse as the window system delivers it, a click on a line gives the
// row that category; Escape closes only the suggestions, and the cell's
// editor stays with what was typed.
TEST_F(OutgoingsTest, GridMemoSuggestionsTakeAClickAndEscapeClosesOnlyThem)
{
    CDlgOutgoings dlg(nullptr, nullptr);
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    CEditList* grid = dlg.Grid();
    auto* edit = qobject_cast<QLineEdit*>(grid->EditCell(0, 8));
    ASSERT_NE(edit, nullptr);
    QPointer<QLineEdit> alive(edit);
    auto typeKey = [&](const QString& text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &release);
    };
    auto shown = [] { return CNacWnd::Existing() && CNacWnd::Existing()->isVisible(); };
    typeKey(u"택"_s);
    ASSERT_TRUE(shown());
    CNacWnd* popup = CNacWnd::Existing();
    EXPECT_EQ(popup->window(), &dlg);
    Shot(&dlg, u"grid-suggestions"_s);

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(shown());
    ASSERT_TRUE(alive);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), u"택"_s);

    typeKey(u"시"_s);
    ASSERT_TRUE(shown());
    QListWidget* lines = popup->List();
    ASSERT_GE(lines->count(), 1);
    ASSERT_EQ(lines->item(0)->text(), u"교통 > 택시"_s);
    const QPoint at = lines->viewport()->mapTo(&dlg, lines->visualItemRect(lines->item(0)).center());
    QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown());
    EXPECT_EQ(grid->GetItemText(0, 0), u"교통"_s);
    EXPECT_EQ(grid->GetItemText(0, 2), u"택시"_s);
    EXPECT_EQ(grid->GetItemText(0, 3), u"5"_s);
}

// The date cell's picker opens on the row's date, or on today when the cell
// holds no date.
TEST_F(OutgoingsTest, TheDateCellPickerOpensOnTheRowsDate)
{
    CDlgOutgoings manual(nullptr, nullptr);
    manual.show();
    CEditList* g = manual.Grid();
    ASSERT_GE(g->GetItemCount(), 1);
    // A day the cell holds, or a text (a date that came as no day).
    const struct {
        QDate day;
        QString cell;
        QDate offered;
    } cases[] = {{QDate(2025, 7, 4), u"2025-07-04"_s, QDate(2025, 7, 4)},
                 {QDate(1999, 1, 31), u"1999-01-31"_s, QDate(1999, 1, 31)},
                 {QDate(), QString(), Today()},
                 {QDate(), u"2025-02-30"_s, Today()},
                 {QDate(), u"어제"_s, Today()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell.toStdString());
        if (c.day.isValid())
            g->SetItemValue(0, 10, double(c.day.toJulianDay()));
        else
            g->SetItemText(0, 10, c.cell);
        PickedDate::y = 0; // cancelled: the cell keeps its text
        PickedDate::offered = QDate();
        manual.PickRowDate(0);
        EXPECT_EQ(PickedDate::offered, c.offered);
        EXPECT_EQ(g->GetItemText(0, 10), c.cell);
    }
}

// The dialog fits a screen of 800x600 with nothing cut, the buttons that
// save and close it included; the grid scrolls sideways there.
TEST_F(OutgoingsTest, TheDialogFitsAScreenOf800x600WithNothingCut)
{
    CDlgOutgoings manual(nullptr, nullptr);
    manual.SetRememberSize(false); // as it first opens
    manual.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manual));
    test::ExpectFitsASmallScreen(&manual);
    Shot(&manual, u"manual-800x600"_s);
}
