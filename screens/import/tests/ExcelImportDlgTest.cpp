// The spreadsheet import dialog and command 32833, driven as a user would:
// tables read from workbooks that openpyxl writes (or the committed
// fixtures), combos chosen, buttons clicked, boxes and the card-name input
// answered by script, the several-expenses dialog replaced by a scripted
// hook that saves the rows it gets; the ledger judged by the sqlite3 CLI.

#include "screens/accounts/tests/AccountScreenFixture.h"

#include "screens/CommandIds.h"
#include "screens/Services.h"
#include "screens/ScreenRegistry.h"
#include "screens/import/ExcelImportDlg.h"

#include "DB/DataChange.h"
#include "DB/UsersDao.h"
#include "controls/DbListCtrl.h"
#include "controls/SmallDialogs.h"
#include "controls/UiServices.h"
#include "core/Amount.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "import/ExcelImportData.h"
#include "import/ListImport.h"
#include "qpx/Config.h"
#include "testsupport/ScreenCheck.h"
#include "testsupport/ScreenFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using namespace sorami;
using namespace sorami::screens;

namespace {

const QString kFixtures = QStringLiteral(SORAMI_SOURCE_DIR "/import/tests/fixtures/");

struct Row {
    QString date, memo, expense, income, item;
    bool operator==(const Row&) const = default;
};

// The shell as the import command sees it: pickers and "open" answered;
// whether the data layer announced saved transactions (the notice the open
// panel and the status bar reload on).
class ImportShell : public test::ScriptedShellContext<> {
public:
    bool announced = false;
    DataChangeSubscription changes{[this](const DataChanges& c) { announced |= Touches(c, DataKind::Transaction); }};
};

class ExcelImportTest : public test::AccountScreenTest {
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        card = Add(credit, u"신한카드"_s, 0);
        wallet = Add(cash, u"지갑"_s, 10000);
        ASSERT_TRUE(UsersDao::InsertUser(u"엄마"_s, mom));
        shell.openUrl = [this](const QUrl& url) {
            opened << url.toString();
            return true;
        };
    }
    void TearDown() override
    {
        ui::SetFilePicker(nullptr);
        qpx::SetServerBaseAddress(QString());
        AccountScreenTest::TearDown();
    }

    // A table read from a sheet openpyxl writes from JSON rows.
    void Table(CListImport& table, const QJsonArray& rows, const QString& name = u"statement.xlsx"_s)
    {
        const QString path = m_sheets.file(name);
        const QString script = uR"(import json, sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
for r, row in enumerate(json.loads(sys.argv[2]), start=1):
    for c, v in enumerate(row, start=1):
        if v is not None: ws.cell(r, c, v)
wb.save(sys.argv[1]))"_s;
        QProcess p;
        p.start(u"/usr/bin/python3"_s, {u"-c"_s, script, path, QString::fromUtf8(QJsonDocument(rows).toJson())});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        ASSERT_TRUE(table.Read(path)) << table.LastError().toStdString();
    }

    static QJsonArray Heads() { return {u"일시"_s, u"가맹점"_s, u"지출"_s, u"입금"_s, u"분류"_s}; }

    static QComboBox* Combo(CExcelImportDlg& d, ExcelImportId id) { return d.Item<QComboBox>(id); }
    static void Choose(CExcelImportDlg& d, ExcelImportId id, int index)
    {
        QComboBox* c = Combo(d, id);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // Columns A to E for date, memo, expense, income and item.
    static void MapAtoE(CExcelImportDlg& d)
    {
        Choose(d, ExcelImportId::DateField, 0);
        Choose(d, ExcelImportId::ShopField, 1);
        Choose(d, ExcelImportId::ExpenseField, 2);
        Choose(d, ExcelImportId::IncomeField, 3);
        Choose(d, ExcelImportId::KindField, 4);
    }
    static QStringList Column(CExcelImportDlg& d, int column)
    {
        QStringList out;
        for (int r = 0; r < d.Preview()->GetItemCount(); ++r)
            out << d.Preview()->GetItemText(r, column);
        return out;
    }
    static QString Label(CExcelImportDlg& d, ExcelImportId id) { return d.Item<QLabel>(id)->text(); }
    static void Click(CExcelImportDlg& d, ExcelImportId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }
    // The rows handed over, as the texts they stand for: the day as stored,
    // an amount read as a number as FormatMoney shows it, another as read.
    static QString Shown(const StatementAmount& a) { return a.IsNumber() ? FormatMoney(a.value) : a.text.trimmed(); }
    static Row TextsOf(const StatementRow& s)
    {
        return {FormatStoredDate(s.date), s.memo, Shown(s.expense), Shown(s.income), s.item};
    }
    static QList<Row> Rows(const CExcelImportData& data)
    {
        QList<Row> out;
        for (int i = 0; i < data.GetRowCount(); ++i)
            out << TextsOf(data.GetRow(i));
        return out;
    }

    int card = -1, wallet = -1, mom = -1;
    QStringList opened;
    test::TempFolder m_sheets;
};

} // namespace

TEST_F(ExcelImportTest, WithoutPresetsThePreviewUsesTheDefaultColumns)
{
    CListImport table;
    QJsonArray rows{QJsonArray{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s}};
    rows.append(QJsonArray{u"2024-07-01"_s, u"b1"_s, u"c1"_s, 3, u"e1"_s, u"편의점"_s, u"1500"_s});
    rows.append(QJsonArray{u"2024-07-02"_s, u"b2"_s, u"c2"_s, 4, u"e2"_s, u"환불"_s, -700});
    rows.append(QJsonArray{u"2024-07-03"_s, u"b3"_s, u"c3"_s, 5, u"e3"_s, u"서점"_s, u"1,234,567"_s});
    Table(table, rows);
    CExcelImportData data;
    CExcelImportDlg d(table, data);
    d.show();
    using enum ExcelImportId;
    for (ExcelImportId id : {DateField, ShopField, ExpenseField, IncomeField, KindField})
        EXPECT_EQ(Combo(d, id)->currentIndex(), -1) << int(id);
    EXPECT_EQ(Combo(d, ExcelImportId::DateField)->count(), 8);
    EXPECT_EQ(Combo(d, ExcelImportId::IncomeField)->count(), 9);
    EXPECT_EQ(Combo(d, ExcelImportId::IncomeField)->itemText(8), u"<없음>"_s);
    EXPECT_EQ(Combo(d, ExcelImportId::Preset)->count(), 0);
    EXPECT_EQ(d.windowTitle(), u"엑셀파일에서 가져오기"_s);
    // A, F and G; the header row never shows.
    EXPECT_EQ(Column(d, 0), (QStringList{u"2024-07-01"_s, u"2024-07-02"_s, u"2024-07-03"_s}));
    EXPECT_EQ(Column(d, 1), (QStringList{u"편의점"_s, u"환불"_s, u"서점"_s}));
    EXPECT_EQ(Column(d, 2), (QStringList{u"1,500"_s, u"-700"_s, u"1,234,567"_s}));
    // The optional income and category are mapped to no column: they read
    // nothing (column A's date would read as an income of 2,024).
    EXPECT_EQ(d.Column(CExcelImportDlg::IncomeField), -1);
    EXPECT_EQ(d.Column(CExcelImportDlg::ItemField), -1);
    EXPECT_EQ(Column(d, 3), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(Column(d, 4), (QStringList{QString(), QString(), QString()}));
    // The income combo shows no selection: the income total is the negative
    // expenses; the negative row is left out of the expense total.
    EXPECT_EQ(Label(d, ExcelImportId::ExpenseSum), u"지출합계(음수제외): 1,236,067"_s);
    EXPECT_EQ(Label(d, ExcelImportId::IncomeSum), u"수입합계: -700"_s);
    // The account and member lists: every account, every co-user, first selected.
    EXPECT_EQ(Combo(d, ExcelImportId::Account)->count(), 2);
    EXPECT_EQ(Combo(d, ExcelImportId::Account)->currentIndex(), 0);
    EXPECT_GE(Combo(d, ExcelImportId::User)->findData(mom), 0);
    EXPECT_EQ(d.Preview()->GetColumnTitle(2), u"이용금액(지출)"_s);
    EXPECT_EQ(d.Preview()->GetColumnFormat(2), LVCFMT_RIGHT);

    // Reversal: the last table row first, still no header row.
    QTest::mouseClick(d.Item<QCheckBox>(ExcelImportId::Reverse), Qt::LeftButton);
    EXPECT_TRUE(d.Reversed());
    EXPECT_EQ(Column(d, 1), (QStringList{u"서점"_s, u"환불"_s, u"편의점"_s}));

    // An income column: its values, any sign, make the income total.
    Choose(d, ExcelImportId::IncomeField, 3);
    EXPECT_EQ(Column(d, 3), (QStringList{u"5"_s, u"4"_s, u"3"_s}));
    EXPECT_EQ(Label(d, ExcelImportId::IncomeSum), u"수입합계: 12"_s);
    Choose(d, ExcelImportId::IncomeField, 8); // <없음>
    EXPECT_EQ(d.Column(CExcelImportDlg::IncomeField), -1);
    EXPECT_EQ(Column(d, 3), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(Label(d, ExcelImportId::IncomeSum), u"수입합계: -700"_s);
    // No preset selected: nothing is stored.
    EXPECT_EQ(GetIniInt(u"import"_s, u"size"_s, 0), 0);
    EXPECT_EQ(GetIniString(u"import"_s, u"0"_s), QString());
}

// Amounts too large for the ledger stay too large on their way to the
// review, which refuses them naming the row: a number written as text
// beyond a double is never shown (or handed over) as 0.
TEST_F(ExcelImportTest, AmountsBeyondTheRuleStayBeyondItOnTheirWayToTheReview)
{
    CListImport table;
    QJsonArray rows{Heads()};
    rows.append(QJsonArray{u"2024-07-01"_s, u"가"_s, u"1e400"_s, QJsonValue(), QJsonValue()});
    rows.append(QJsonArray{u"2024-07-02"_s, u"나"_s, 1.7e308, QJsonValue(), QJsonValue()});
    rows.append(QJsonArray{u"2024-07-03"_s, u"다"_s, u"-1e400"_s, QJsonValue(), QJsonValue()});
    // Texts that hold no number stay as they are, never 0.
    rows.append(QJsonArray{u"2024-07-04"_s, u"라"_s, u"-inf"_s, QJsonValue(), QJsonValue()});
    rows.append(QJsonArray{u"2024-07-05"_s, u"마"_s, u"-nan"_s, QJsonValue(), QJsonValue()});
    rows.append(QJsonArray{u"2024-07-06"_s, u"바"_s, 1500, QJsonValue(), QJsonValue()});
    Table(table, rows);
    CExcelImportData data;
    CExcelImportDlg d(table, data);
    d.show();
    MapAtoE(d);
    const QStringList shown = Column(d, 2);
    ASSERT_EQ(shown.size(), 6);
    for (int r = 0; r < 5; ++r)
        EXPECT_FALSE(IsAmountTextInRange(shown[r])) << r << " " << shown[r].left(40).toStdString();
    EXPECT_EQ(shown[3], u"-inf"_s);
    EXPECT_EQ(shown[4], u"-nan"_s);
    EXPECT_EQ(shown[5], u"1,500"_s);
    Click(d, ExcelImportId::Import);
    ASSERT_EQ(data.GetRowCount(), 6);
    const QList<Row> handed = Rows(data);
    for (int r = 0; r < 5; ++r)
        EXPECT_FALSE(IsAmountTextInRange(handed[r].expense)) << r;
    EXPECT_TRUE(IsAmountTextInRange(handed[5].expense));
}

// The amounts are read from the sheet once: the preview shows them as the
// decimal option shows amounts, and the sums and the rows handed over keep
// the numbers as read, whatever is shown (1,234.567 shows as 1,234.57 with
// cents, and stays 1,234.567). A memo that looks like a number stays a text.
TEST_F(ExcelImportTest, RowsKeepTheirValuesWhateverTheDecimalOptionShows)
{
    CListImport table;
    QJsonArray rows{Heads()};
    rows.append(QJsonArray{u"2024-07-01"_s, u"1,000"_s, 1234.567, QJsonValue(), QJsonValue()});
    rows.append(QJsonArray{u"2024-07-02"_s, u"나"_s, u"2,000.126원"_s, QJsonValue(), QJsonValue()});
    rows.append(QJsonArray{u"2024-07-03"_s, u"다"_s, -0.004, QJsonValue(), QJsonValue()});
    Table(table, rows);
    for (const int dollar : {0, 1}) {
        SCOPED_TRACE(dollar);
        bDollorDot.Set(dollar);
        CExcelImportData data;
        CExcelImportDlg d(table, data);
        d.show();
        MapAtoE(d);
        EXPECT_EQ(Column(d, 2), dollar ? (QStringList{u"1,234.57"_s, u"2,000.13"_s, u"0.00"_s})
                                       : (QStringList{u"1,234.567"_s, u"2,000.126"_s, u"-0.004"_s}));
        double v = 0;
        ASSERT_TRUE(d.Preview()->GetItemValue(0, 2, v));
        EXPECT_EQ(v, 1234.567);
        EXPECT_FALSE(d.Preview()->GetItemValue(0, 1, v)); // the memo "1,000"
        EXPECT_EQ(Label(d, ExcelImportId::ExpenseSum), u"지출합계(음수제외): "_s + FormatMoney(1234.567 + 2000.126));
        // The income column (D) is empty: no income, whatever the expenses.
        EXPECT_EQ(Label(d, ExcelImportId::IncomeSum), u"수입합계: "_s + FormatMoney(0.0));
        Click(d, ExcelImportId::Import);
        ASSERT_EQ(data.GetRowCount(), 3);
        EXPECT_EQ(data.GetRow(0).memo, u"1,000"_s);
        EXPECT_EQ(data.GetRow(0).expense.value, 1234.567);
        EXPECT_EQ(data.GetRow(1).expense.value, 2000.126);
        EXPECT_EQ(data.GetRow(2).expense.value, -0.004);
        EXPECT_EQ(data.GetRow(2).date, QDate(2024, 7, 3));
    }
    bDollorDot.Set(0);
}

TEST_F(ExcelImportTest, PresetsAreAddedAppliedKeptAndDeleted)
{
    CListImport table;
    QJsonArray rows{Heads()};
    rows.append(QJsonArray{u"2024-07-01"_s, u"편의점"_s, 1500, 0, u"간식"_s});
    Table(table, rows);
    {
        CExcelImportData data;
        CExcelImportDlg d(table, data);
        d.show();
        MapAtoE(d);
        Choose(d, ExcelImportId::Account, Combo(d, ExcelImportId::Account)->findData(card));
        Choose(d, ExcelImportId::User, Combo(d, ExcelImportId::User)->findData(mom));

        // A name with "|" is refused (it would split the stored line).
        OnNextModal([](QWidget* w) {
            auto* in = qobject_cast<CDlgInput*>(w);
            ASSERT_NE(in, nullptr);
            EXPECT_EQ(in->windowTitle(), u"카드명"_s);
            in->Edit()->setText(u"신한|체크"_s);
            QTest::keyClick(in->Edit(), Qt::Key_Return);
        });
        Click(d, ExcelImportId::AddPreset);
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(Combo(d, ExcelImportId::Preset)->count(), 0);
        EXPECT_EQ(GetIniInt(u"import"_s, u"size"_s, 0), 0);

        OnNextModal([](QWidget* w) {
            auto* in = qobject_cast<CDlgInput*>(w);
            ASSERT_NE(in, nullptr);
            in->Edit()->setText(u"신한카드"_s);
            QTest::keyClick(in->Edit(), Qt::Key_Return);
        });
        Click(d, ExcelImportId::AddPreset);
        EXPECT_EQ(Combo(d, ExcelImportId::Preset)->count(), 1);
        EXPECT_EQ(Combo(d, ExcelImportId::Preset)->currentText(), u"신한카드"_s);
        EXPECT_EQ(GetIniInt(u"import"_s, u"size"_s, 0), 1);
        EXPECT_EQ(GetIniString(u"import"_s, u"0"_s), u"신한카드|0|1|2|0|%1|%2|3|4"_s.arg(card).arg(mom));
        EXPECT_EQ(GetIniInt(u"import"_s, u"last"_s, -1), -1); // adding does not write "last"

        // With a preset selected every change is stored at once.
        Choose(d, ExcelImportId::IncomeField, Combo(d, ExcelImportId::IncomeField)->count() - 1);
        EXPECT_EQ(GetIniString(u"import"_s, u"0"_s), u"신한카드|0|1|2|0|%1|%2|-1|4"_s.arg(card).arg(mom));
        QTest::mouseClick(d.Item<QCheckBox>(ExcelImportId::Reverse), Qt::LeftButton);
        EXPECT_EQ(GetIniString(u"import"_s, u"0"_s), u"신한카드|0|1|2|1|%1|%2|-1|4"_s.arg(card).arg(mom));
        Click(d, ExcelImportId::Cancel);
    }
    // Two more presets written as another card's mapping; "last" out of range.
    WriteIniString(u"import"_s, u"1"_s, u"국민|4|3|2|0|%1|1|-1|-1"_s.arg(wallet));
    WriteIniString(u"import"_s, u"2"_s, u"빈 이름 없음"_s);
    WriteIniInt(u"import"_s, u"size"_s, 3);
    WriteIniInt(u"import"_s, u"last"_s, 7);
    {
        CExcelImportData data;
        CExcelImportDlg d(table, data);
        d.show();
        // Preset 0 applied at start: the income combo blank, the income
        // total from the negative expenses, the account and member restored.
        EXPECT_EQ(Combo(d, ExcelImportId::Preset)->currentIndex(), 0);
        EXPECT_EQ(GetIniInt(u"import"_s, u"last"_s, -1), 0);
        EXPECT_EQ(Combo(d, ExcelImportId::IncomeField)->currentIndex(), -1);
        EXPECT_EQ(Combo(d, ExcelImportId::ExpenseField)->currentIndex(), 2);
        EXPECT_TRUE(d.Item<QCheckBox>(ExcelImportId::Reverse)->isChecked());
        EXPECT_EQ(Combo(d, ExcelImportId::Account)->currentData().toInt(), card);
        EXPECT_EQ(Combo(d, ExcelImportId::User)->currentData().toInt(), mom);
        EXPECT_EQ(Label(d, ExcelImportId::IncomeSum), u"수입합계: 0"_s);
        EXPECT_EQ(Combo(d, ExcelImportId::Preset)->itemText(2), QString()); // a line without "|": an empty name

        // Another preset: a column the table lacks shows no selection.
        Choose(d, ExcelImportId::Preset, 1);
        EXPECT_EQ(GetIniInt(u"import"_s, u"last"_s, -1), 1);
        EXPECT_EQ(Combo(d, ExcelImportId::DateField)->currentIndex(), 4);
        EXPECT_EQ(Combo(d, ExcelImportId::ShopField)->currentIndex(), 3);
        EXPECT_EQ(Combo(d, ExcelImportId::Account)->currentData().toInt(), wallet);
        EXPECT_EQ(Column(d, 1), QStringList{u"0"_s});

        // Delete: asks, rewrites the keys, selects the one before and applies it.
        boxes.answer(IDNO);
        Click(d, ExcelImportId::DeletePreset);
        EXPECT_EQ(boxes.lastText(), u"국민\n\n삭제하겠습니까?"_s);
        EXPECT_EQ(Combo(d, ExcelImportId::Preset)->count(), 3);
        boxes.answer(IDYES);
        Click(d, ExcelImportId::DeletePreset);
        EXPECT_EQ(Combo(d, ExcelImportId::Preset)->count(), 2);
        EXPECT_EQ(Combo(d, ExcelImportId::Preset)->currentIndex(), 0);
        EXPECT_EQ(GetIniInt(u"import"_s, u"size"_s, 0), 2);
        EXPECT_EQ(GetIniString(u"import"_s, u"1"_s), u"빈 이름 없음"_s);
        EXPECT_EQ(GetIniInt(u"import"_s, u"last"_s, -1), 0);
        Choose(d, ExcelImportId::Preset, 1);
        boxes.answer(IDYES);
        Click(d, ExcelImportId::DeletePreset);
        boxes.answer(IDYES);
        Click(d, ExcelImportId::DeletePreset);
        // The only preset deleted: the combo is empty, "size" 0, "last" kept.
        EXPECT_EQ(Combo(d, ExcelImportId::Preset)->count(), 0);
        EXPECT_EQ(GetIniInt(u"import"_s, u"size"_s, -1), 0);
        EXPECT_EQ(GetIniInt(u"import"_s, u"last"_s, -1), 0);
        Click(d, ExcelImportId::Cancel);
    }
}

TEST(ExcelImportPresets, ALineWithoutTheOptionalColumnsMapsNone)
{
    // Lines as a preset stores them and as older or damaged ones read: the
    // income and category fields that a line lacks map no column.
    const struct {
        const char16_t* line;
        const char16_t* name;
        int date, memo, expense;
        bool reverse;
        int income, item;
    } cases[] = {
        {u"신한|0|1|2|1|5|6|3|4", u"신한", 0, 1, 2, true, 3, 4},
        {u"신한|0|1|2|0|5|6|-1|-1", u"신한", 0, 1, 2, false, -1, -1},
        {u"국민|4|3|2|0|5|6", u"국민", 4, 3, 2, false, -1, -1},
        {u"국민|4|3|2|0|5|6|7", u"국민", 4, 3, 2, false, 7, -1},
        {u"이름뿐", u"", 0, 0, 0, false, -1, -1},
        {u"글자|a|1|2|x|5|6|b|4", u"글자", 0, 1, 2, false, 0, 4}, // a piece that is no number reads 0
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        SCOPED_TRACE(line.toStdString());
        const CExcelImportDlg::Preset p = CExcelImportDlg::ParsePresetLine(line);
        EXPECT_EQ(p.name, QString::fromUtf16(c.name));
        EXPECT_EQ(p.date, c.date);
        EXPECT_EQ(p.memo, c.memo);
        EXPECT_EQ(p.expense, c.expense);
        EXPECT_EQ(p.reverse, c.reverse);
        EXPECT_EQ(p.income, c.income);
        EXPECT_EQ(p.item, c.item);
    }
}

TEST_F(ExcelImportTest, DatesAreCheckedAndAcceptedRowsHandedOverOnce)
{
    // The date rule as a table.
    const struct {
        const char16_t* cell;
        const char16_t* date; // empty: a bad row
    } dates[] = {
        {u"2024-07-10", u"2024-07-10"},
        {u"2024.07.10 13:45", u"2024-07-10"},   // cut at the blank, dots to dashes
        {u" 2024/7/1 ", u"2024-07-01"},         // zero-padded when it goes over
        {u"2024년7월10일", u"2024-07-10"},
        {u"2024년 7월 10일", u""},               // cut to "2024년": "2024-"
        {u"24.07.10", u""},                      // year 24
        {u"2024-02-30", u""},
        {u"2024-13-01", u""},
        {u"1899-12-31", u""},
        {u"2101-01-01", u""},
        {u"2100-12-31", u"2100-12-31"},
        {u"45000", u""},                         // a date stored as a number
        {u"18:00:00", u""},
        {u"", u""},
    };
    for (const auto& c : dates)
        EXPECT_EQ(CExcelImportDlg::AcceptedDate(QString::fromUtf16(c.cell)), QString::fromUtf16(c.date))
            << QString::fromUtf16(c.cell).toStdString();

    CListImport table;
    QJsonArray rows{Heads()};
    rows.append(QJsonArray{u"2024.07.10 09:30"_s, u" 편의점 "_s, u"1500"_s, QJsonValue(), u" 간식 "_s});
    for (int i = 0; i < 12; ++i)
        rows.append(QJsonArray{u"2024년 7월 %1일"_s.arg(i + 1), u"가게%1"_s.arg(i), 100 + i});
    rows.append(QJsonArray{u"2024/7/5"_s, u"환불"_s, -3000, 0});
    Table(table, rows);

    CExcelImportData data;
    data.SetFileName(u"/tmp/statement.xlsx"_s);
    CExcelImportDlg d(table, data);
    d.show();
    MapAtoE(d);
    Choose(d, ExcelImportId::Account, Combo(d, ExcelImportId::Account)->findData(card));
    Choose(d, ExcelImportId::User, Combo(d, ExcelImportId::User)->findData(mom));

    // Twelve bad rows: the count and the first ten lines. No: the dialog stays.
    boxes.answer(IDNO);
    Click(d, ExcelImportId::Import);
    ASSERT_EQ(boxes.count(), 1);
    const QString q = boxes.lastText();
    EXPECT_TRUE(q.startsWith(u"12 건, 날짜를 제대로 인식하지 못했습니다.\n날짜는 2014-07-10 과 같은 형식이어야 합니다.\n"
                             u"제외하고 계속 진행하겠니까?\n\n2 번째라인 > 2024- 가게0 (100)\n"_s))
        << q.toStdString();
    EXPECT_EQ(q.count(u"번째라인"_s), 10);
    EXPECT_TRUE(q.endsWith(u"11 번째라인 > 2024- 가게9 (109)\n"_s));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);

    // Yes on the second try: each accepted row once, dates as "YYYY-MM-DD",
    // texts trimmed (the category as it stands), amounts as shown.
    boxes.answer(IDYES);
    Click(d, ExcelImportId::Import);
    EXPECT_EQ(d.result(), CDialog::IDOK);
    EXPECT_EQ(data.accountKey, card);
    EXPECT_EQ(data.userKey, mom);
    EXPECT_EQ(Rows(data), (QList<Row>{{u"2024-07-10"_s, u"편의점"_s, u"1,500"_s, u""_s, u" 간식 "_s},
                                       {u"2024-07-05"_s, u"환불"_s, u"-3,000"_s, u"0"_s, u""_s}}));
    EXPECT_EQ(data.GetFileName(), u"/tmp/statement.xlsx"_s);
}

TEST_F(ExcelImportTest, EveryDateBadListsTheRowsFirstThenSaysNothingIsLeft)
{
    // Dates the check refuses: a number, words, and days outside 1900 to
    // 2100 as texts and as date cells of the sheet.
    CListImport table;
    QJsonArray rows{Heads()};
    rows.append(QJsonArray{45000, u"숫자 날짜"_s, 100});
    rows.append(QJsonArray{u"어제"_s, u"글자 날짜"_s, 200});
    rows.append(QJsonArray{u"1899-12-31"_s, u"너무 이른 날"_s, 300});
    rows.append(QJsonArray{u"2101-01-01"_s, u"너무 늦은 날"_s, 400});
    Table(table, rows);
    CListImport cells;
    {
        // 2101-01-01 and 9999-12-31 as date cells.
        const QString path = m_sheets.file(u"late.xlsx"_s);
        QProcess p;
        p.start(u"/usr/bin/python3"_s, {u"-c"_s, uR"(import datetime, sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws.append(["일시", "가맹점", "지출"])
ws.append([datetime.datetime(2101, 1, 1), "다음 세기", 100])
ws.append([datetime.datetime(9999, 12, 31, 12, 0), "마지막 날", 200])
wb.save(sys.argv[1]))"_s, path});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        ASSERT_TRUE(cells.Read(path)) << cells.LastError().toStdString();
    }
    const struct {
        const CListImport* table;
        int bad;
        const char16_t* first;
        const char16_t* last;
    } cases[] = {
        {&table, 4, u"1 번째라인 > 45000 숫자 날짜 (100)\n", u"4 번째라인 > 2101-01-01 너무 늦은 날 (400)\n"},
        {&cells, 2, u"1 번째라인 > 2101-01-01 다음 세기 (100)\n", u"2 번째라인 > 9999-12-31 마지막 날 (200)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.first).toStdString());
        CExcelImportData data;
        CExcelImportDlg d(*c.table, data);
        d.show();
        MapAtoE(d);
        // No: the list of bad rows alone; the dialog stays.
        boxes.clear();
        boxes.answer(IDNO);
        Click(d, ExcelImportId::Import);
        ASSERT_EQ(boxes.count(), 1);
        const QString q = boxes.lastText();
        EXPECT_TRUE(q.startsWith(u"%1 건, 날짜를 제대로 인식하지 못했습니다.\n"_s.arg(c.bad))) << q.toStdString();
        EXPECT_TRUE(q.contains(QString::fromUtf16(c.first))) << q.toStdString();
        EXPECT_TRUE(q.endsWith(QString::fromUtf16(c.last))) << q.toStdString();
        EXPECT_EQ(boxes.shown().first().type & 0xF, unsigned(MB_YESNO));
        EXPECT_TRUE(d.isVisible());
        // Yes: then nothing is left to import; the dialog stays.
        boxes.answer(IDYES);
        Click(d, ExcelImportId::Import);
        ASSERT_EQ(boxes.count(), 3);
        EXPECT_EQ(boxes.shown()[1].text, q);
        EXPECT_TRUE(boxes.lastText().startsWith(u"가져올 수 있는 행이 없습니다."_s));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(data.GetRowCount(), 0);
    }
}

TEST_F(ExcelImportTest, HelpOpensAtTheConfiguredServer)
{
    CListImport table;
    CExcelImportData data;
    CExcelImportDlg d(table, data);
    d.show();
    EXPECT_EQ(d.Preview()->GetItemCount(), 0); // an empty table: no rows, no crash
    Click(d, ExcelImportId::Help);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(boxes.lastText(), u"웹 서버 주소가 설정되어 있지 않습니다."_s);
    qpx::SetServerBaseAddress(u"http://127.0.0.1:8123/"_s);
    Click(d, ExcelImportId::Help);
    EXPECT_EQ(opened, QStringList{u"http://127.0.0.1:8123/sorami/help/import.htm"_s});
}

TEST_F(ExcelImportTest, TheCommandRunsPickerReaderDialogAndReviewThenReloads)
{
    ImportShell importShell;
    ScreenRegistry registry;
    RegisterAllScreens(registry);
    const CommandRow* row = registry.FindCommand(cmd::ExcelImport);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(bool(row->handler));
    EXPECT_EQ(row->counterKey, u"mnu.excelimport"_s);

    QString picked;
    QString filter;
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString& f, bool save) {
        EXPECT_FALSE(save);
        filter = f;
        return picked;
    });
    // The review saves what it gets, as the several-expenses dialog would.
    int reviews = 0;
    bool reviewSaves = true;
    services->expenses.reviewImportedRows = [&](QWidget*, CExcelImportData& rows) {
        ++reviews;
        if (!reviewSaves)
            return false;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const StatementRow r = rows.GetRow(i);
            _tagTransfer t;
            t.year = r.date.year();
            t.month = r.date.month();
            t.day = r.date.day();
            t.memo = r.memo;
            t.money = r.expense.value;
            t.from = rows.accountKey;
            t.type = 1;
            t.property = 2;
            t.user = rows.userKey;
            EXPECT_TRUE(TransferDao::InsertTransfer(t));
        }
        return true;
    };
    const auto count = [this] { return Cli(u"select count(*) from t_transfer"_s); };
    const QString before = count();

    // Cancel in the picker: nothing.
    picked.clear();
    row->handler(importShell);
    EXPECT_TRUE(filter.contains(u"*.xls"_s));
    EXPECT_EQ(reviews, 0);
    EXPECT_EQ(boxes.count(), 0);

    // A file that is no workbook: the reader's one box, no dialog.
    picked = kFixtures + u"bad_html.xls"_s;
    row->handler(importShell);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(reviews, 0);

    // Cancel in the dialog.
    picked = kFixtures + u"generic.xlsx"_s;
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CExcelImportDlg*>(w);
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->Item<QPushButton>(CDialog::IDCANCEL), Qt::LeftButton);
    });
    row->handler(importShell);
    EXPECT_EQ(reviews, 0);

    // The review cancelled: nothing saved, no reload.
    const auto mapAndImport = [this](QWidget* w) {
        auto* d = qobject_cast<CExcelImportDlg*>(w);
        ASSERT_NE(d, nullptr);
        MapAtoE(*d);
        Choose(*d, ExcelImportId::Account, Combo(*d, ExcelImportId::Account)->findData(card));
        QTest::mouseClick(d->Item<QPushButton>(ExcelImportId::Import), Qt::LeftButton);
    };
    reviewSaves = false;
    boxes.setDefaultAnswer(IDYES); // the bad-row question (the number date and the Korean words)
    OnNextModal(mapAndImport);
    row->handler(importShell);
    EXPECT_EQ(reviews, 1);
    EXPECT_FALSE(importShell.announced);
    EXPECT_EQ(count(), before);

    // Saved: the ledger holds the five accepted rows, announced to the panel.
    reviewSaves = true;
    OnNextModal(mapAndImport);
    row->handler(importShell);
    EXPECT_EQ(reviews, 2);
    EXPECT_TRUE(importShell.announced);
    EXPECT_TRUE(boxes.lastText().startsWith(u"2 건, 날짜를 제대로 인식하지 못했습니다."_s)) << boxes.lastText().toStdString();
    EXPECT_EQ(Cli(u"select t_date, t_memo, t_money, t_from from t_transfer order by t_key"_s),
              u"2024-07-10|스타벅스 강남점|4500.0|%1\n"
              u"2024-07-11|이마트 (할인)|123456.78|%1\n"
              u"2024-07-12|GS25|-3000.0|%1\n"
              u"2024-07-14|교보문고|0.3|%1\n"
              u"2024-07-15|큰 금액|1.23456789012346e+17|%1"_s.arg(card));
    EXPECT_EQ(Cli(u"pragma integrity_check"_s), u"ok"_s);
}

TEST_F(ExcelImportTest, WithoutTheReviewDialogTheCommandSaysItIsNotAvailable)
{
    ImportShell importShell;
    QStringList notAvailable;
    importShell.notAvailableYet = [&](const QString& what) { notAvailable << what; };
    ui::SetFilePicker([](QWidget*, const QString&, const QString&, const QString&, bool) {
        return kFixtures + u"lo_calc.xlsx"_s;
    });
    boxes.setDefaultAnswer(IDYES);
    OnNextModal([this](QWidget* w) {
        auto* d = qobject_cast<CExcelImportDlg*>(w);
        ASSERT_NE(d, nullptr);
        MapAtoE(*d);
        QTest::mouseClick(d->Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
    });
    EXPECT_FALSE(RunExcelImport(nullptr));
    EXPECT_EQ(notAvailable.size(), 1);
    EXPECT_FALSE(importShell.announced);
}

TEST_F(ExcelImportTest, AStatementWithATitleAboveItsHeadingsIsToldToLoseTheTitleFirst)
{
    // A card download with its title in row 1 and the headings in row 3:
    // the first row is still the headings (the title and "2 번째" are the
    // columns offered), and a box says why before the dialog opens. A sheet
    // whose first row holds the headings gets no box.
    ImportShell importShell;
    CListImport unused;
    Table(unused, {QJsonArray{u"신한카드 이용내역서"_s}, QJsonArray{}, Heads(),
                   QJsonArray{u"2024-07-01"_s, u"가게"_s, 1000}},
          u"titled.xlsx"_s);
    Table(unused, {Heads(), QJsonArray{u"2024-07-01"_s, u"가게"_s, 1000}}, u"plain.xlsx"_s);
    QString picked;
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) { return picked; });
    const struct {
        const char16_t* file;
        int boxes;
        QStringList columns;
    } cases[] = {
        {u"titled.xlsx", 1, {u"신한카드 이용내역서"_s, u"2 번째"_s}},
        {u"plain.xlsx", 0, {u"일시"_s, u"가맹점"_s, u"지출"_s, u"입금"_s, u"분류"_s, u"6 번째"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.file).toStdString());
        picked = m_sheets.file(QString::fromUtf16(c.file));
        const int before = boxes.count();
        bool opened = false;
        OnNextModal([&](QWidget* w) {
            auto* d = qobject_cast<CExcelImportDlg*>(w);
            ASSERT_NE(d, nullptr);
            opened = true;
            EXPECT_EQ(boxes.count() - before, c.boxes);
            QStringList columns;
            for (int i = 0; i < Combo(*d, ExcelImportId::DateField)->count(); ++i)
                columns << Combo(*d, ExcelImportId::DateField)->itemText(i);
            EXPECT_EQ(columns, c.columns);
            QTest::mouseClick(d->Item<QPushButton>(CDialog::IDCANCEL), Qt::LeftButton);
        });
        EXPECT_FALSE(RunExcelImport(nullptr));
        EXPECT_TRUE(opened);
        EXPECT_EQ(boxes.count() - before, c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(boxes.lastText(),
                      u"엑셀 파일의 첫 행에서 열 제목을 읽지 못했거나 그 아래에 읽을 행이 없습니다.\n"
                      u"첫 행에는 이용일시, 가맹점명, 이용금액 같은 열 제목이 있고, 바로 아래 행부터 이용 내역이 이어져야 "
                      u"합니다.\n"
                      u"열 제목 위에 카드 이름 같은 제목 행이나 빈 행이 있으면 그 행들을 지우고 저장한 뒤 다시 가져와 "
                      u"주세요."_s);
        }
    }
}

namespace {
// Lays the shown dialog out at a size (within its minimum and maximum),
// however late a loaded machine runs the window system's events.
void LayOut(QWidget& w, const QSize& size)
{
    w.resize(size);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QSize taken = size.expandedTo(w.minimumSize()).boundedTo(w.maximumSize());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.size() == taken; }, 10000));
    QApplication::processEvents();
}
} // namespace

TEST_F(ExcelImportTest, Screenshots)
{
    {
        // No preset: the optional columns read nothing.
        CListImport table;
        ASSERT_TRUE(table.Read(kFixtures + u"generic.xlsx"_s));
        CExcelImportData data;
        CExcelImportDlg d(table, data);
        d.show();
        LayOut(d, QSize(800, 600));
        test::ExpectShowsWell(&d);
        Shot(&d, u"ExcelImportDlg_defaults"_s);
    }
    WriteIniString(u"import"_s, u"0"_s, u"신한카드 (개인)|0|1|2|0|%1|%2|3|4"_s.arg(card).arg(mom));
    WriteIniInt(u"import"_s, u"size"_s, 1);
    CListImport table;
    ASSERT_TRUE(table.Read(kFixtures + u"generic.xlsx"_s));
    CExcelImportData data;
    CExcelImportDlg d(table, data);
    d.show();
    MapAtoE(d);
    for (const auto& [size, name] : {std::pair{d.size(), u"ExcelImportDlg"_s},
                                     std::pair{QSize(1280, 800), u"ExcelImportDlg_large"_s},
                                     std::pair{d.minimumSizeHint(), u"ExcelImportDlg_small"_s}}) {
        SCOPED_TRACE(name.toStdString());
        LayOut(d, size);
        test::ExpectShowsWell(&d, {u"신한카드 (개인)"_s, u"스타벅스 강남점"_s});
        Shot(&d, name);
    }
}

// On a screen of 800x600 the dialog opens inside the screen, window frame
// included, and every control keeps at least the room it needs, with long
// column headings, a long card name and a long preset name too.
TEST_F(ExcelImportTest, TheDialogFitsAScreenOf800x600WithNothingCut)
{
    const QString longName = u"신한카드 Deep Dream 체크 (생활비 자동이체, 공과금, 보험료 결제용)"_s;
    Add(credit, longName, 0);
    WriteIniString(u"import"_s, u"0"_s, longName + u"|0|1|2|0|%1|%2|3|4"_s.arg(card).arg(mom));
    WriteIniInt(u"import"_s, u"size"_s, 1);
    CListImport table;
    Table(table, {QJsonArray{u"이용일시 (승인일자 기준)"_s, u"가맹점명 (해외이용 포함)"_s, u"이용금액 (원화 환산)"_s,
                             u"입금금액 (취소 포함)"_s, u"업종 분류"_s},
                  QJsonArray{u"2025-12-01"_s, u"동네 마트"_s, 12000, QJsonValue(), u"식료품"_s}});
    CExcelImportData data;
    CExcelImportDlg d(table, data);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    MapAtoE(d);
    test::ExpectFitsASmallScreen(&d);
    Shot(&d, u"ExcelImportDlg_800x600"_s);
}
