// The report panel as a user drives it: the ten kinds and what each fills,
// the period, type and year controls, the extras menu, the group names, the
// category transactions view, help, print and export; judged on screen,
// against the report functions, in PDFs (poppler) and workbooks (openpyxl).

#include "screens/reports/tests/ReportFixture.h"
#include "screens/reports/tests/ReportKindCases.h"

#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/CommandIds.h"
#include "screens/reports/ChartData.h"
#include "screens/reports/DlgChart.h"

#include "DB/ReportDao.h"
#include "controls/SmallDialogs.h"
#include "controls/UiServices.h"
#include "core/Utility.h"
#include "print/tests/PrintTestUtil.h"
#include "testsupport/ScreenCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::KindCase;
using sorami::test::Kinds;
using sorami::test::ReportScreenTest;

namespace {

// The list shows exactly the grid: headers, alignment, cells, item data.
void ExpectListShowsGrid(CDbListCtrl* list, const ReportGrid& grid)
{
    ASSERT_EQ(list->GetColumnCount(), grid.ColumnCount());
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        EXPECT_EQ(list->GetColumnTitle(c), grid.columns[c].header) << c;
        EXPECT_EQ(list->GetColumnFormat(c), grid.columns[c].rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT) << c;
        EXPECT_GE(list->GetColumnWidth(c), grid.columns[c].width) << c; // widened to its texts when needed
    }
    ASSERT_EQ(list->GetItemCount(), grid.RowCount());
    for (int r = 0; r < grid.RowCount(); ++r) {
        EXPECT_EQ(list->GetItemData(r), grid.rows[r].data) << r;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            EXPECT_EQ(list->GetItemText(r, c), grid.Cell(r, c)) << r << "," << c;
    }
}

void DoubleClick(CDbListCtrl* list, int row)
{
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QString Start(CDlgReport& d) { return d.Item<QLineEdit>(ReportId::StartDate)->text(); }
QString End(CDlgReport& d) { return d.Item<QLineEdit>(ReportId::EndDate)->text(); }

} // namespace

class ReportPanelTest : public ReportScreenTest {};

TEST_F(ReportPanelTest, OpensOnThisMonthsExpensesByHighCategory)
{
    auto dlg = Open();
    auto* kinds = dlg->Item<QListWidget>(ReportId::Kinds);
    ASSERT_EQ(kinds->count(), 10);
    EXPECT_EQ(dlg->Position(), 0);
    EXPECT_TRUE(dlg->Item<QRadioButton>(ReportId::Expense)->isChecked());
    EXPECT_EQ(dlg->GetEntryType(), 1);
    EXPECT_EQ(Start(*dlg), u"2026-06-01"_s);
    EXPECT_EQ(End(*dlg), u"2026-06-30"_s);
    EXPECT_EQ(Column(dlg->List(), 0), (QStringList{u"식비"_s, u"교통"_s, u"합계"_s}));
    EXPECT_EQ(Column(dlg->List(), 1), (QStringList{u"1,246,500"_s, u"1,250"_s, u"1,247,750"_s}));
    // The year list: this year by the clock and eight before, newest first,
    // shown only for the year reports.
    auto* years = dlg->Item<QListWidget>(ReportId::Years);
    ASSERT_EQ(years->count(), 9);
    EXPECT_EQ(years->item(0)->text(), u"2026 년"_s);
    EXPECT_EQ(years->item(8)->text(), u"2018 년"_s);
    EXPECT_EQ(dlg->GetSelectedYear(), 2026);
    EXPECT_FALSE(years->isVisible());
    // Rows are 18 pixels high.
    EXPECT_EQ(dlg->List()->rowHeight(0), 18);
    EXPECT_EQ(boxes.count(), 0);
}

// position -> code -> fill -> title -> exported numeric columns -> chart button
TEST_F(ReportPanelTest, EachPositionFillsItsKindWithItsTitleAndChartButton)
{
    auto dlg = Open();
    auto* kinds = dlg->Item<QListWidget>(ReportId::Kinds);
    for (const KindCase& k : Kinds()) {
        SCOPED_TRACE(k.position);
        PickKind(*dlg, k.position);
        EXPECT_EQ(kinds->item(k.position)->text(), k.text);
        EXPECT_EQ(dlg->KindCode(), k.code);
        ReportGrid expected;
        k.fill(expected);
        ExpectListShowsGrid(dlg->List(), expected);
        EXPECT_GT(dlg->List()->GetItemCount(), 0);
        EXPECT_EQ(dlg->GetReportTitle(), k.title);
        EXPECT_EQ(dlg->GetDlgItem(ReportId::Chart)->isEnabled(), k.chart);
        EXPECT_EQ(dlg->GetDlgItem(ReportId::Years)->isVisible(), k.years);
        EXPECT_FALSE(dlg->HighNamesFilled());
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ReportPanelTest, ExportWritesTheTitleAndTheKindsNumericColumns)
{
    auto dlg = Open();
    test::TempFolder out;
    QString path;
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) { return path; });
    int opened = 0;
    shell.openUrl = [&](const QUrl&) { return ++opened > 0; };
    QStringList files;
    QList<QSet<int>> expected; // the kind's numeric columns that show an amount
    for (const KindCase& k : Kinds()) {
        PickKind(*dlg, k.position);
        QSet<int> shown;
        for (int c : k.numeric)
            if (Column(dlg->List(), c).join(QString()).size() > 0)
                shown.insert(c);
        expected.append(shown);
        path = out.file(u"kind%1"_s.arg(k.position));
        Click(*dlg, ReportId::Export);
        files << path + u".xlsx"_s;
    }
    ui::SetFilePicker(nullptr);
    ASSERT_EQ(opened, 10);
    // openpyxl reads each workbook: the title in A1, and the 0-based list
    // columns that hold numbers below the captions (row 3).
    const QString script = uR"(
import sys, openpyxl
for f in sys.argv[1:]:
    ws = openpyxl.load_workbook(f).active
    cols = sorted({c.column - 1 for row in ws.iter_rows(min_row=4) for c in row if c.data_type == 'n' and c.value is not None})
    print(ws['A1'].value + '|' + ','.join(map(str, cols)))
)"_s;
    const QStringList lines = PythonLines(script, files);
    ASSERT_EQ(lines.size(), 10);
    for (const KindCase& k : Kinds()) {
        SCOPED_TRACE(k.position);
        const QStringList parts = lines[k.position].split(u'|');
        EXPECT_EQ(parts.value(0), k.title);
        QList<int> numeric;
        for (int c : expected[k.position])
            numeric.append(c);
        EXPECT_FALSE(numeric.isEmpty());
        std::sort(numeric.begin(), numeric.end());
        QStringList texts;
        for (int c : numeric)
            texts << QString::number(c);
        EXPECT_EQ(parts.value(1), texts.join(u','));
    }
}

// The statement by transaction holds its days and amounts as values: the
// workbook (read by openpyxl) has real dates and numbers equal to the
// screen's; and the sums sort on their amount column by amount, which the
// amounts' texts would not ("1,234,500" < "1,250" < "12,000").
TEST_F(ReportPanelTest, StatementDaysAndAmountsAreValuesInTheWorkbookAndTheSort)
{
    auto dlg = Open();
    // The sums by low category, sorted by their amounts ascending, then
    // descending (the sums row aside).
    PickKind(*dlg, 1);
    CDbListCtrl* list = dlg->List();
    list->OnColumnClick(2);
    if (!list->IsAscending(2))
        list->OnColumnClick(2);
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending);
        QList<double> shown;
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (double v = 0; list->GetItemData(r) != -1 && list->GetItemValue(r, 2, v))
                shown.append(v);
        ASSERT_EQ(shown.size(), 3);
        QList<double> sorted = {1250, 12000, 1234500};
        if (!ascending)
            std::reverse(sorted.begin(), sorted.end());
        EXPECT_EQ(shown, sorted);
        list->OnColumnClick(2);
    }

    PickKind(*dlg, 6);
    ASSERT_GT(list->GetItemCount(), 3);
    test::TempFolder out;
    const QString path = out.file(u"statement"_s);
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) { return path; });
    shell.openUrl = [](const QUrl&) { return true; };
    Click(*dlg, ReportId::Export);
    ui::SetFilePicker(nullptr);
    const QString script = uR"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = []
for row in ws.iter_rows(min_row=4):
    cells = []
    for c in row:
        v = c.value
        if hasattr(v, 'isoformat'):
            v = v.isoformat()[:10]
        cells.append([c.data_type, v, c.number_format])
    rows.append(cells)
print(json.dumps(rows))
)"_s;
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {u"-c"_s, script, path + u".xlsx"_s});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), list->GetItemCount()) << p.readAllStandardError().toStdString();
    int days = 0, amounts = 0;
    for (int r = 0; r < list->GetItemCount(); ++r) {
        const QJsonArray cells = rows[r].toArray();
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            const QJsonArray cell = cells[c].toArray();
            double value = 0;
            if (!list->GetItemValue(r, c, value)) {
                const QString text = list->GetItemText(r, c);
                EXPECT_EQ(cell[1].isNull() ? QString() : cell[1].toVariant().toString(), text);
            } else if (list->GetColumnKind(c) == CellKind::Date) {
                EXPECT_EQ(cell[0].toString(), u"d"_s);
                EXPECT_EQ(cell[1].toString(), QDate::fromJulianDay(qint64(value)).toString(Qt::ISODate));
                EXPECT_EQ(cell[2].toString(), u"yyyy-mm-dd"_s);
                ++days;
            } else {
                EXPECT_EQ(cell[0].toString(), u"n"_s);
                EXPECT_EQ(cell[1].toDouble(), value);
                ++amounts;
            }
        }
    }
    EXPECT_GT(days, 3);
    EXPECT_GT(amounts, 3);

}

TEST_F(ReportPanelTest, ReversedPeriodStopsEveryKindWithItsMessageAndAnEmptyList)
{
    auto dlg = Open();
    for (const KindCase& k : Kinds()) {
        SCOPED_TRACE(k.position);
        PickKind(*dlg, k.position);
        ASSERT_GT(dlg->List()->GetItemCount(), 0);
        dlg->Item<QLineEdit>(ReportId::StartDate)->setText(u"2026-07-01"_s);
        boxes.clear();
        Click(*dlg, ReportId::Income); // any refresh
        EXPECT_EQ(boxes.lastText(), u"시작날짜가 끝날짜보다 더 뒤입니다."_s);
        EXPECT_EQ(dlg->List()->GetItemCount(), 0);
        dlg->Item<QLineEdit>(ReportId::StartDate)->setText(u"2026-06-01"_s);
        Click(*dlg, ReportId::Expense);
    }
}

TEST_F(ReportPanelTest, PeriodButtonsAndPickersMoveThePeriodAndRefresh)
{
    auto dlg = Open();
    Click(*dlg, ReportId::PrevMonth); // << 이전달
    EXPECT_EQ(Start(*dlg), u"2026-05-01"_s);
    EXPECT_EQ(End(*dlg), u"2026-05-31"_s);
    EXPECT_EQ(Column(dlg->List(), 1), (QStringList{u"2,500"_s, u"2,500"_s}));
    Click(*dlg, ReportId::NextMonth); // 다음달 >>
    Click(*dlg, ReportId::NextMonth);
    EXPECT_EQ(Start(*dlg), u"2026-07-01"_s);
    EXPECT_EQ(dlg->List()->GetItemCount(), 0);
    Click(*dlg, ReportId::ThisMonth); // 이번달
    EXPECT_EQ(Start(*dlg), u"2026-06-01"_s);
    EXPECT_EQ(dlg->List()->GetItemCount(), 3);

    // ".." picks a day; a cancelled picker changes nothing.
    static bool pick = false;
    ui::SetDatePicker([](int& y, int& m, int& d) {
        y = 2026;
        m = 3;
        d = 1;
        return pick;
    });
    Click(*dlg, ReportId::PickStart);
    EXPECT_EQ(Start(*dlg), u"2026-06-01"_s);
    pick = true;
    Click(*dlg, ReportId::PickStart);
    EXPECT_EQ(Start(*dlg), u"2026-03-01"_s);
    EXPECT_EQ(Column(dlg->List(), 1).last(), u"1,290,250"_s); // March to June
    ui::SetDatePicker(nullptr);

    // The type radios: income, then transfers.
    Click(*dlg, ReportId::Income);
    EXPECT_EQ(Column(dlg->List(), 0), (QStringList{u"급여"_s, u"합계"_s}));
    Click(*dlg, ReportId::Transfer);
    EXPECT_EQ(Column(dlg->List(), 0), (QStringList{u"저축이체"_s, u"합계"_s}));
}

TEST_F(ReportPanelTest, YearReportsFollowTheYearListAndTheTypeOnly)
{
    auto dlg = Open();
    PickKind(*dlg, 2);
    auto* years = dlg->Item<QListWidget>(ReportId::Years);
    EXPECT_TRUE(years->isVisible());
    const int sums = dlg->List()->GetItemCount() - 1;
    EXPECT_EQ(dlg->List()->GetItemText(0, 13), u"1,286,500"_s); // 식비 over the year
    EXPECT_EQ(dlg->List()->GetItemText(sums, 6), u"1,247,750"_s); // June
    // The period does not matter to a year report.
    Click(*dlg, ReportId::PrevMonth);
    EXPECT_EQ(dlg->List()->GetItemText(0, 13), u"1,286,500"_s);
    QTest::mouseClick(years->viewport(), Qt::LeftButton, {}, years->visualItemRect(years->item(1)).center());
    EXPECT_EQ(dlg->GetSelectedYear(), 2025);
    EXPECT_EQ(dlg->GetReportTitle(), u"2025년 월별 대분류 합계"_s);
    EXPECT_EQ(dlg->List()->GetItemText(sums, 12), u"5,000"_s);
    // With "이체" the year report lists the transfer categories.
    Click(*dlg, ReportId::Transfer);
    EXPECT_EQ(Column(dlg->List(), 0), (QStringList{u"저축이체"_s, u"합계"_s}));
    EXPECT_EQ(dlg->List()->GetItemText(0, 7), u"100,000"_s);
    PickKind(*dlg, 5);
    EXPECT_FALSE(years->isVisible());
}

TEST_F(ReportPanelTest, ExtrasMenuOffersItsEntriesPerPosition)
{
    auto dlg = Open();
    QList<QList<int>> offered;
    QPoint at;
    shell.popupMenuAt = [&](QWidget*, const QList<screens::PopupMenuEntry>& entries, const QPoint& p) {
        QList<int> ids;
        for (const auto& e : entries)
            ids.append(e.id);
        offered.append(ids);
        at = p;
        return 0;
    };
    for (const KindCase& k : Kinds()) {
        PickKind(*dlg, k.position);
        Click(*dlg, ReportId::Extras);
    }
    ASSERT_EQ(offered.size(), 10);
    for (const KindCase& k : Kinds())
        EXPECT_EQ(offered[k.position], k.extras) << k.position;
    // At the button's lower left corner.
    QWidget* b = dlg->GetDlgItem(ReportId::Extras);
    EXPECT_EQ(at, b->mapToGlobal(b->rect().bottomLeft()));
}

TEST_F(ReportPanelTest, DeletingSelectedRowsKeepsGroupNamesAndRebuildsTheSums)
{
    auto dlg = Open();
    PickKind(*dlg, 1);
    CDbListCtrl* list = dlg->List();
    EXPECT_EQ(Column(list, 0), (QStringList{u"식비"_s, QString(), u"교통"_s, u"합계"_s}));
    // Delete the first row of 식비 (식당) and the sums row: the sums row stays.
    list->SetItemSelected(0, true);
    list->SetItemSelected(3, true);
    shell.popupMenuAt = [](QWidget*, const QList<screens::PopupMenuEntry>&, const QPoint&) { return 3; };
    Click(*dlg, ReportId::Extras);
    EXPECT_EQ(Column(list, 0), (QStringList{u"식비"_s, u"교통"_s, u"합계"_s}));
    EXPECT_EQ(Column(list, 1), (QStringList{u"장보기"_s, u"버스"_s, QString()}));
    EXPECT_EQ(list->GetItemText(2, 2), u"1,235,750"_s);
    EXPECT_EQ(list->GetItemData(2), -1);
    EXPECT_TRUE(dlg->HighNamesFilled());
    EXPECT_EQ(ExecQuery(u"select count(*) from t_transfer"_s).getIntField(0), 9); // the ledger is untouched

    // Nothing selected: nothing goes.
    list->ClearSelection();
    Click(*dlg, ReportId::Extras);
    EXPECT_EQ(list->GetItemCount(), 3);
}

TEST_F(ReportPanelTest, DeletingRowsWithoutAmountsOnAYearReport)
{
    auto dlg = Open();
    PickKind(*dlg, 3);
    CDbListCtrl* list = dlg->List();
    // 주거/월세 has no amounts at all (its total is "0", outside the months).
    ASSERT_NE(FindRow(list, 1, u"월세"_s), -1);
    int pick = 4;
    shell.popupMenuAt = [&](QWidget*, const QList<screens::PopupMenuEntry>&, const QPoint&) { return pick; };
    Click(*dlg, ReportId::Extras);
    // The total column holds "0" for 월세, so it is not empty: the rule looks
    // at every column from the first amount column.
    const int before = list->GetItemCount();
    EXPECT_NE(FindRow(list, 1, u"월세"_s), -1);
    // Emptied on screen first, it goes, and the sums row is rebuilt.
    const int row = FindRow(list, 1, u"월세"_s);
    list->SetItemText(row, 14, QString());
    Click(*dlg, ReportId::Extras);
    EXPECT_EQ(list->GetItemCount(), before - 1);
    EXPECT_EQ(FindRow(list, 1, u"월세"_s), -1);
    EXPECT_EQ(list->GetItemData(list->GetItemCount() - 1), -1);
    EXPECT_EQ(list->GetItemText(list->GetItemCount() - 1, 7), u"1,247,750"_s); // June
    // Group names were filled before the deletion.
    EXPECT_FALSE(Column(list, 0).mid(0, list->GetItemCount() - 1).contains(QString()));
}

TEST_F(ReportPanelTest, HeaderClickFillsGroupNamesOncePerListContent)
{
    auto dlg = Open();
    PickKind(*dlg, 1);
    CDbListCtrl* list = dlg->List();
    ClickHeader(list, 2); // sort by amount
    EXPECT_TRUE(dlg->HighNamesFilled());
    // Every low row still names its group after the sort.
    EXPECT_EQ(list->GetItemText(FindRow(list, 1, u"장보기"_s), 0), u"식비"_s);
    EXPECT_EQ(list->GetItemText(FindRow(list, 1, u"식당"_s), 0), u"식비"_s);
    // Once filled, a later blank stays blank: the fill runs once per content.
    list->SetItemText(0, 0, QString());
    ClickHeader(list, 2);
    EXPECT_TRUE(Column(list, 0).contains(QString()));
    shell.popupMenuAt = [](QWidget*, const QList<screens::PopupMenuEntry>&, const QPoint&) { return 1; };
    Click(*dlg, ReportId::Extras); // "비어있는 대분류 채우기" after a header click: nothing more
    EXPECT_TRUE(Column(list, 0).contains(QString()));
    // Any refresh (here: the type) clears the flag, so the next header click
    // fills again; a refresh by period, type or year used to leave it set
    // and let a sort part rows from their group's name.
    Click(*dlg, ReportId::Income);
    Click(*dlg, ReportId::Expense);
    EXPECT_FALSE(dlg->HighNamesFilled());
    EXPECT_EQ(Column(list, 0), (QStringList{u"식비"_s, QString(), u"교통"_s, u"합계"_s}));
    ClickHeader(list, 2);
    EXPECT_FALSE(Column(list, 0).mid(0, 3).contains(QString()));
    EXPECT_EQ(list->GetItemText(list->GetItemCount() - 1, 0), u"합계"_s); // the sums row stays last
}

TEST_F(ReportPanelTest, DetailViewOpensForCategoryRowsWithTheirPeriod)
{
    auto dlg = Open();
    CDbListCtrl* list = dlg->List();
    // Position 0, double click on 식비: the high category over the period.
    DoubleClick(list, 0);
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details[0].key, 10);
    EXPECT_TRUE(details[0].high);
    EXPECT_EQ(QDate(details[0].startYear, details[0].startMonth, details[0].startDay), QDate(2026, 6, 1));
    EXPECT_EQ(QDate(details[0].endYear, details[0].endMonth, details[0].endDay), QDate(2026, 6, 30));
    // The sums row is ignored.
    DoubleClick(list, 2);
    EXPECT_EQ(details.size(), 1);

    // Right click: the menu's one entry "상세히 보기" opens it; dismissed, nothing.
    PickKind(*dlg, 1);
    QStringList offered;
    int answer = -1;
    shell.popupMenu = [&](QWidget*, const QStringList& texts) {
        offered = texts;
        return answer;
    };
    list->SelectRow(1, true);
    emit list->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(offered, QStringList{u"상세히 보기"_s});
    EXPECT_EQ(details.size(), 1);
    answer = 0;
    emit list->customContextMenuRequested(QPoint(5, 5));
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(details[1].key, 12);
    EXPECT_FALSE(details[1].high);

    // Year reports cover 1 January to 31 December of the chosen year.
    PickKind(*dlg, 3);
    auto* years = dlg->Item<QListWidget>(ReportId::Years);
    years->setCurrentRow(1);
    list->SelectRow(FindRow(list, 1, u"버스"_s), true);
    emit list->customContextMenuRequested(QPoint(5, 5));
    ASSERT_EQ(details.size(), 3);
    EXPECT_EQ(details[2].key, 21);
    EXPECT_FALSE(details[2].high);
    EXPECT_EQ(QDate(details[2].startYear, details[2].startMonth, details[2].startDay), QDate(2025, 1, 1));
    EXPECT_EQ(QDate(details[2].endYear, details[2].endMonth, details[2].endDay), QDate(2025, 12, 31));
    PickKind(*dlg, 2);
    list->SelectRow(0, true);
    emit list->customContextMenuRequested(QPoint(5, 5));
    ASSERT_EQ(details.size(), 4);
    EXPECT_TRUE(details[3].high);

    // No detail view from the other kinds.
    for (int position : {4, 5, 6}) {
        PickKind(*dlg, position);
        list->SelectRow(0, true);
        emit list->customContextMenuRequested(QPoint(5, 5));
        DoubleClick(list, 0);
    }
    EXPECT_EQ(details.size(), 4);
}

// Expenses without a category have one "(항목 없음)" row before the sums
// row, so the sum is the month's whole expense (sqlite3 sums it); the row
// opens the detail view of the uncategorised transactions of the type and
// period, and is a slice of the chart.
TEST_F(ReportPanelTest, ExpensesWithoutACategoryHaveOneRowOfTheirOwn)
{
    Tx(u"2026-06-11"_s, -1, 1, 2, 18000, u"카드 할부"_s);
    Tx(u"2026-06-12"_s, 999, 1, 2, 2000, u"지운 항목"_s);
    auto dlg = Open(QSize(900, 520));
    CDbListCtrl* list = dlg->List();
    EXPECT_EQ(Column(list, 0), (QStringList{u"식비"_s, u"교통"_s, u"(항목 없음)"_s, u"합계"_s}));
    EXPECT_EQ(Column(list, 1), (QStringList{u"1,246,500"_s, u"1,250"_s, u"20,000"_s, u"1,267,750"_s}));
    EXPECT_EQ(list->GetItemText(3, 1),
              FormatMoney(ParseDouble(Sqlite(LedgerPath(u"alice"_s), u"select sum(t_money) from t_transfer where t_type=1 and "
                                          "t_date between '2026-06-01' and '2026-06-30'"_s))));
    DoubleClick(list, 2);
    ASSERT_EQ(details.size(), 1);
    EXPECT_TRUE(details[0].uncategorised);
    EXPECT_EQ(details[0].type, 1);
    EXPECT_EQ(QDate(details[0].startYear, details[0].startMonth, details[0].startDay), QDate(2026, 6, 1));
    EXPECT_EQ(QDate(details[0].endYear, details[0].endMonth, details[0].endDay), QDate(2026, 6, 30));
    // Its right click too; the sums row opens nothing.
    shell.popupMenu = [](QWidget*, const QStringList&) { return 0; };
    list->SelectRow(2, true);
    emit list->customContextMenuRequested(QPoint(5, 5));
    ASSERT_EQ(details.size(), 2);
    EXPECT_TRUE(details[1].uncategorised);
    DoubleClick(list, 3);
    EXPECT_EQ(details.size(), 2);
    details.clear();
    EXPECT_EQ(dlg->MakeChartData(CDlgReport::ChartPie)->labels,
              (QStringList{u"식비"_s, u"교통"_s, u"(항목 없음)"_s}));
    ReportScreenTest::Shot(dlg.get(), u"report-0-no-item"_s);
    PickKind(*dlg, 6);
    EXPECT_GE(FindRow(list, 6, u"(항목 없음) 합계"_s), 0);
    QApplication::processEvents();
    ReportScreenTest::Shot(dlg.get(), u"report-6-no-item"_s);
}

// The year reports show the expenses without a category (none, a deleted
// one, one of income) in one "(항목 없음)" row before the sums row, so that
// each month's sum and the year's are the whole expense as sqlite3 sums it;
// the row opens the detail view of the uncategorised expenses of the
// chosen year and is named in the charts, by low category too, as it is in
// the period sums by low category.
TEST_F(ReportPanelTest, YearReportsCountExpensesWithoutACategory)
{
    Tx(u"2026-06-11"_s, -1, 1, 2, 18000, u"카드 할부"_s);
    Tx(u"2026-03-12"_s, 999, 1, 2, 2000, u"지운 항목"_s);
    Tx(u"2026-03-13"_s, 41, 1, 2, 300);
    const auto sqlite = [&](const QDate& from, const QDate& to) {
        return FormatMoney(ParseDouble(Sqlite(LedgerPath(u"alice"_s),
                                              u"select sum(t_money) from t_transfer where t_type=1 and "
                                              "t_date>='%1' and t_date<'%2'"_s.arg(from.toString(Qt::ISODate),
                                                                                    to.toString(Qt::ISODate)))));
    };
    auto dlg = Open();
    CDbListCtrl* list = dlg->List();
    const struct {
        int position;
        int firstMonth;
    } kinds[] = {{2, 1}, {3, 2}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.position);
        PickKind(*dlg, k.position);
        const int sums = list->GetItemCount() - 1;
        ASSERT_EQ(list->GetItemData(sums), -1);
        const int row = sums - 1;
        EXPECT_EQ(list->GetItemText(row, 0), u"(항목 없음)"_s);
        EXPECT_EQ(list->GetItemText(row, k.firstMonth + 2), u"2,300"_s);  // March
        EXPECT_EQ(list->GetItemText(row, k.firstMonth + 5), u"18,000"_s); // June
        EXPECT_EQ(list->GetItemText(row, k.firstMonth + 12), u"20,300"_s);
        for (int m = 1; m <= 12; ++m)
            EXPECT_EQ(list->GetItemText(sums, k.firstMonth + m - 1),
                      sqlite(QDate(2026, m, 1), QDate(2026, m, 1).addMonths(1)))
                << "month " << m;
        double year = 0;
        for (int r = 0; r < sums; ++r)
            year += ParseDouble(list->GetItemText(r, k.firstMonth + 12));
        EXPECT_EQ(FormatMoney(year), sqlite(QDate(2026, 1, 1), QDate(2027, 1, 1)));
        DoubleClick(list, row);
        ASSERT_EQ(details.size(), 1);
        EXPECT_TRUE(details[0].uncategorised);
        EXPECT_EQ(details[0].type, 1);
        EXPECT_EQ(QDate(details[0].startYear, details[0].startMonth, details[0].startDay), QDate(2026, 1, 1));
        EXPECT_EQ(QDate(details[0].endYear, details[0].endMonth, details[0].endDay), QDate(2026, 12, 31));
        details.clear();
        const auto chart = dlg->MakeChartData(CDlgReport::ChartMenuDismissed);
        ASSERT_TRUE(chart);
        const int series = chart->seriesNames.indexOf(u"(항목 없음)"_s);
        ASSERT_GE(series, 0) << chart->seriesNames.join(u'|').toStdString();
        EXPECT_EQ(chart->Values(series).value(5), 1.8); // in ten thousands
        EXPECT_FALSE(chart->seriesNames.contains(QString()));
        if (k.position == 3) {
            CDlgChart window(chart.get());
            window.resize(760, 560);
            window.show();
            QApplication::processEvents();
            EXPECT_TRUE(window.ChartImage().save(QStringLiteral(SORAMI_BINARY_DIR) +
                                                 u"/screenshots/chart-year-low-no-item.png"_s));
        }
    }
    PickKind(*dlg, 1);
    const auto pie = dlg->MakeChartData(CDlgReport::ChartPie);
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->labels.value(pie->labels.size() - 1), u"(항목 없음)"_s);

    for (const QSize size : {QSize(800, 600), QSize(1500, 900)}) {
        auto shown = Open(size);
        for (const int position : {2, 3}) {
            PickKind(*shown, position);
            QApplication::processEvents();
            ReportScreenTest::Shot(shown.get(), u"report-%1-year-no-item-%2"_s.arg(position).arg(size.width()));
        }
    }
}

TEST_F(ReportPanelTest, DetailViewThatChangedTransactionsRefreshesTheReport)
{
    auto dlg = Open();
    CDbListCtrl* list = dlg->List();
    detailAnswer = [] {
        // The view deleted the 장보기 transaction.
        EXPECT_TRUE(ExecDML(u"delete from t_transfer where t_low=12"_s));
        return true;
    };
    list->SelectRow(0, true);
    dlg->OnListDoubleClick();
    EXPECT_EQ(Column(list, 1), (QStringList{u"12,000"_s, u"1,250"_s, u"13,250"_s}));
    // Nothing changed: the list stays as it is (a row deleted on screen stays gone).
    detailAnswer = [] { return false; };
    list->SelectRow(1, true);
    DeleteSelectedRows(list, 1);
    list->SelectRow(0, true);
    dlg->OnListDoubleClick();
    EXPECT_EQ(list->GetItemCount(), 2);
}

TEST_F(ReportPanelTest, HelpShowsTheReportTopic)
{
    auto dlg = Open();
    Click(*dlg, ReportId::Help);
    CDlgHelp& help = GetHelpDialog();
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.TextEdit()->toPlainText().startsWith(u"부가가능을 이용해서 필요없는 줄을 지울 수 있습니다."_s));
    EXPECT_TRUE(help.TextEdit()->toPlainText().contains(u"만약 기준일이 5일이면 1월은 1월5일에서 2월4일까지를 의미합니다."_s));
    help.hide();
}

TEST_F(ReportPanelTest, PrintButtonPrintsTheListUnderItsTitle)
{
    auto dlg = Open();
    PickKind(*dlg, 8);
    printtest::TestPrintService service(u"report-kind8"_s);
    Click(*dlg, ReportId::Print);
    EXPECT_EQ(service.setups, 1);
    ASSERT_EQ(printtest::PdfPages(service.output), 1);
    const QString text = printtest::PdfText(service.output);
    EXPECT_TRUE(printtest::HasText(text, u"손익계산서(지출속성/거래) (2026/6/1 ~ 2026/6/30)"_s));
    EXPECT_TRUE(printtest::HasText(text, u"1,234,500"_s));
}

// Every kind printed from the panel, after a year of large amounts: each
// amount, date and total on paper (pdftotext) is the text on screen, at a
// small and a large panel.
TEST_F(ReportPanelTest, EveryKindPrintsItsFiguresWhole)
{
    for (int m = 1; m <= 12; ++m) {
        const QString day = u"2026-%1-"_s.arg(m, 2, 10, QChar(u'0'));
        Tx(day + u"02"_s, 31, 1, 7, 6380000, u"월세"_s);
        Tx(day + u"09"_s, 12, 1, 2, 987654.5, u"장보기"_s);
        Tx(day + u"25"_s, 41, 0, 0, 54816500, u"급여"_s);
        Tx(day + u"27"_s, 51, 2, 6, 12345678, u"적금"_s);
    }
    for (QSize size : {QSize(800, 600), QSize(1500, 900)}) {
        auto dlg = Open(size);
        for (const KindCase& k : Kinds()) {
            SCOPED_TRACE(u"%1 at %2"_s.arg(k.position).arg(size.width()).toStdString());
            PickKind(*dlg, k.position);
            ASSERT_GT(dlg->List()->GetItemCount(), 0);
            const QString name = u"report-figures-%1-%2"_s.arg(k.position).arg(size.width());
            printtest::TestPrintService service(name);
            dlg->OnFilePrint();
            ASSERT_GE(printtest::PdfPages(service.output), 1);
            const QStringList missing = printtest::MissingFigures(service.output, dlg->List());
            EXPECT_TRUE(missing.isEmpty()) << missing.join(u", "_s).toStdString();
            if (size.width() == 800 && (k.position == 3 || k.position == 6))
                printtest::Run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"110"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s,
                                              u"-singlefile"_s, service.output, printtest::OutDir() + u'/' + name});
        }
    }
}

// The main window's File/Print reaches the panel through its host: the list
// printed at once with the print dialog, no setup.
TEST_F(ReportPanelTest, PanelFiveIsTheReportPanelAndFilePrintReachesIt)
{
    screens::ScreenRegistry registry;
    screens::RegisterAllScreens(registry);
    const screens::CommandRow* row = registry.FindCommand(screens::cmd::PanelReport);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->panel, screens::PanelId::Report);
    EXPECT_EQ(row->text, u"리포트 차트"_s);
    EXPECT_EQ(row->counterKey, u"mnu.report"_s);
    EXPECT_FALSE(row->handler);
    std::unique_ptr<screens::CPanel> panel = registry.MakePanel(screens::PanelId::Report);
    ASSERT_TRUE(panel);
    QWidget view;
    view.resize(1000, 600);
    view.show();
    panel->Create(&view);
    auto* host = dynamic_cast<screens::CDlgPanel<CDlgReport>*>(panel.get());
    ASSERT_NE(host, nullptr);
    QWidget* w = panel->GetWnd();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), view.rect());
    EXPECT_EQ(host->dialog()->List()->GetItemCount(), 3);

    printtest::TestPrintService service(u"report-fileprint"_s);
    panel->OnFilePrint();
    EXPECT_EQ(service.setups, 0);
    EXPECT_EQ(service.choices, 1);
    EXPECT_EQ(printtest::PdfPages(service.output), 1);
    EXPECT_TRUE(printtest::HasText(printtest::PdfText(service.output), u"1,247,750"_s));

    // A reload from the host refills the list.
    ASSERT_TRUE(ExecDML(u"delete from t_transfer where t_low=21"_s));
    panel->Refresh();
    EXPECT_EQ(host->dialog()->List()->GetItemCount(), 2);
    panel->Destroy();
}

TEST_F(ReportPanelTest, Screenshots)
{
    for (QSize size : {QSize(900, 520), QSize(1500, 900)}) {
        auto dlg = Open(size);
        const QString suffix = u"-%1"_s.arg(size.width());
        const auto Shot = [](QWidget* w, const QString& name) {
            QApplication::processEvents(); // the layout follows a shown or hidden year list
            sorami::test::ExpectShowsWell(w);
            ReportScreenTest::Shot(w, name);
        };
        Shot(dlg.get(), u"report-0-high"_s + suffix);
        PickKind(*dlg, 3);
        Shot(dlg.get(), u"report-3-year-low"_s + suffix);
        PickKind(*dlg, 6);
        Shot(dlg.get(), u"report-6-statement"_s + suffix);
        PickKind(*dlg, 5);
        Shot(dlg.get(), u"report-5-balance"_s + suffix);
    }
}

// The reports of two halves side by side (the balance sheet, the income
// statements) show both halves in a panel of 800 pixels: the columns fit
// the list without a horizontal scroll, each amount, share and date whole,
// the names giving way where they must; a wide panel keeps every column as
// wide as the report made it, no name cut.
TEST_F(ReportPanelTest, BothHalvesOfATwoSidedReportShowAtEightHundredPixels)
{
    ASSERT_TRUE(ExecDML(u"insert into t_acctype (at_key, at_name, at_type, at_order) values (2, '신용카드', 2, 1), "
                        "(3, '투자', 5, 2)"_s));
    ASSERT_TRUE(ExecDML(u"insert into t_account (a_key, a_kind, a_name, a_money) values "
                        "(3, 2, '신한카드', -103000), (4, 3, '주식계좌 (키움증권 위탁)', 256458200), "
                        "(5, 1, '국민은행 급여통장 123-45', 109449800)"_s));
    // A name of more letters than another but narrower (the column is as
    // wide as the widest, not the longest).
    Tx(u"2026-06-08"_s, 41, 0, 0, 1000, u"abcdefghijklmnopqrstuvwxy"_s);
    // As many letters counted either way, the Korean one much wider.
    Tx(u"2026-06-10"_s, 41, 0, 0, 3000, u"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"_s);
    Tx(u"2026-06-11"_s, 41, 0, 0, 4000, u"가나다라마바사아자차카타파하가나다라"_s);
    for (QSize size : {QSize(800, 480), QSize(1500, 900)}) {
        auto dlg = Open(size);
        CDbListCtrl* list = dlg->List();
        const QFontMetrics fm = list->fontMetrics();
        for (int position : {5, 6, 7, 8, 9}) {
            SCOPED_TRACE(u"%1 at %2"_s.arg(position).arg(size.width()).toStdString());
            PickKind(*dlg, position);
            QCoreApplication::processEvents();
            int total = 0;
            for (int c = 0; c < list->GetColumnCount(); ++c)
                total += list->GetColumnWidth(c);
            EXPECT_LE(total, list->viewport()->width());
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
            for (int c = 0; c < list->GetColumnCount(); ++c) {
                const bool figure = list->GetColumnFormat(c) == LVCFMT_RIGHT || list->GetColumnKind(c) != CellKind::Text;
                for (int r = 0; r < list->GetItemCount(); ++r) {
                    const QString text = list->GetItemText(r, c);
                    if (!text.isEmpty() && (figure || size.width() > 800)) {
                        EXPECT_GE(list->GetColumnWidth(c), fm.horizontalAdvance(text) + 8) << text.toStdString();
                    }
                }
            }
            if (position == 5 && size.width() == 800) {
                EXPECT_GE(FindRow(list, 4, u"부채합계"_s), 0);
                test::ExpectShowsWell(dlg.get(), {u"신한카드"_s, u"부채합계"_s, u"103,000"_s});
            }
            if (position == 5 || position == 6)
                Shot(dlg.get(), u"report-%1-halves-%2"_s.arg(position).arg(size.width()));
        }
    }
}

// A year report of this year opens on this month, December included, with
// the months before it in view as far as they fit, the rows named at the
// list's left edge while their names are scrolled out of view; another year
// opens on January, its names in their own columns.
TEST_F(ReportPanelTest, AYearReportOpensOnThisMonth)
{
    clock.reset();
    clock = std::make_unique<test::PinnedClock>(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    Tx(u"2026-12-03"_s, 11, 1, 2, 12000, u"점심"_s);
    Tx(u"2026-12-05"_s, 12, 1, 7, 1234500);
    auto dlg = Open(QSize(800, 480));
    CDbListCtrl* list = dlg->List();
    auto* years = dlg->Item<QListWidget>(ReportId::Years);
    for (const KindCase& k : Kinds()) {
        if (k.firstNameColumn < 0)
            continue; // not a year report
        SCOPED_TRACE(k.position);
        PickKind(*dlg, k.position);
        QCoreApplication::processEvents();
        const int december = k.firstNameColumn + 12;
        ASSERT_EQ(list->GetColumnTitle(december), u"12월"_s);
        const int x = list->columnViewportPosition(december);
        EXPECT_GE(x, 0);
        EXPECT_LE(x + list->columnWidth(december), list->viewport()->width());
        EXPECT_GT(list->horizontalScrollBar()->value(), 0); // January is out of view at 800 pixels
        // The month before is in view too.
        EXPECT_GE(list->columnViewportPosition(december - 1), 0);
        QHeaderView* rowNames = list->verticalHeader();
        EXPECT_TRUE(rowNames->isVisible());
        for (int r = 0; r < list->GetItemCount(); ++r) {
            QString name = list->GetItemText(r, k.firstNameColumn);
            if (name.isEmpty())
                name = list->GetItemText(r, 0);
            EXPECT_EQ(list->model()->headerData(r, Qt::Vertical).toString(), name) << r;
        }
        if (list->GetItemData(list->GetItemCount() - 1) == -1) { // (the lines of the properties have no sums row)
            EXPECT_EQ(list->model()->headerData(list->GetItemCount() - 1, Qt::Vertical).toString(), u"합계"_s);
        }
        Shot(dlg.get(), u"report-%1-year-december-800"_s.arg(k.position));

        years->setCurrentRow(1); // 2025
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg->GetSelectedYear(), 2025);
        EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
        EXPECT_FALSE(list->verticalHeader()->isVisible());
        years->setCurrentRow(0);
        QCoreApplication::processEvents();
        EXPECT_GE(list->columnViewportPosition(december), 0);
    }
}

// What a report prints does not depend on the panel's width: a statement
// narrowed to show both halves at 800 pixels prints as it does from a wide
// panel, every column where the report put it (pdftotext -bbox).
TEST_F(ReportPanelTest, APrintoutIsTheSameFromANarrowAndAWidePanel)
{
    Tx(u"2026-06-07"_s, 41, 0, 0, 250000, u"아주 긴 이름의 부수입 (중고거래와 환급금)"_s);
    QList<QList<printtest::Word>> layouts;
    for (QSize size : {QSize(800, 480), QSize(1500, 900)}) {
        auto dlg = Open(size);
        PickKind(*dlg, 6);
        QCoreApplication::processEvents();
        printtest::TestPrintService service(u"report-6-from-%1"_s.arg(size.width()));
        dlg->OnFilePrint();
        ASSERT_EQ(printtest::PdfPages(service.output), 1);
        layouts.append(printtest::PdfWords(service.output));
    }
    ASSERT_EQ(layouts[0].size(), layouts[1].size());
    for (qsizetype i = 0; i < layouts[0].size(); ++i) {
        if (layouts[0][i].text.contains(u':')) // the time in the foot
            continue;
        EXPECT_EQ(layouts[0][i].text, layouts[1][i].text);
        EXPECT_NEAR(layouts[0][i].xMin, layouts[1][i].xMin, 0.5) << layouts[0][i].text.toStdString();
    }
}
