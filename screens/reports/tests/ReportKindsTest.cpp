// The report kinds as rows of one table: each kind's title for a fixed
// period and year, its buttons, its detail view and the columns its export
// writes as numbers (read from the workbook by openpyxl); and a table with a
// kind inserted in the middle, under which every other kind does exactly
// what it does under the program's table.

#include "screens/reports/tests/ReportFixture.h"
#include "screens/reports/tests/ReportKindCases.h"

#include "screens/reports/ChartData.h"
#include "screens/reports/ReportKinds.h"

#include "DB/ReportGrid.h"
#include "controls/UiServices.h"

#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <vector>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::DetailCase;
using sorami::test::KindCase;
using sorami::test::Kinds;
using sorami::test::ReportScreenTest;

namespace {

// A kind of its own for the table with an inserted row: the request it was
// last filled for, a category row (key 10) and a sums row.
reports::ReportRequest g_trialRequest;

bool FillTrial(const reports::ReportRequest& request, ReportGrid* grid)
{
    g_trialRequest = request;
    grid->Clear();
    grid->AddColumn(u"항목"_s, false, 90);
    grid->AddColumn(u"금액"_s, true, 90);
    grid->SetMoneyColumn(1);
    grid->AddRow({u"시험 항목"_s}, 10);
    grid->SetMoney(0, 1, 4321);
    grid->AddRow({u"합계"_s}, -1);
    grid->SetMoney(1, 1, 4321);
    return true;
}

const reports::ReportKind kTrial{.text = u"시험 리포트",
                                 .code = 10,
                                 .span = reports::ReportSpan::Period,
                                 .title = u"시험 리포트 (%d/%d/%d ~ %d/%d/%d)",
                                 .fill = FillTrial,
                                 .firstAmountColumn = 1,
                                 .layout = reports::ReportLayout::Sums,
                                 .chart = reports::ReportChart::PieOrBar,
                                 .detail = reports::ReportDetail::HighItem,
                                 .exported = {.first = 1},
                                 .fillHighNamesEntry = false};

constexpr int kTrialPosition = 5;

QString Joined(const QList<int>& ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(u',');
}

QList<int> Sorted(const QSet<int>& set)
{
    QList<int> list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

std::string Lines(const QStringList& facts)
{
    return facts.join(u'\n').toStdString();
}

QString YesNo(bool on)
{
    return on ? u"yes"_s : u"no"_s;
}

} // namespace

class ReportKindsTest : public ReportScreenTest {
protected:
    // The fixed period and year of KindCase::fixedTitle.
    static void SetFixedPeriod(CDlgReport& dlg)
    {
        dlg.Item<QLineEdit>(ReportId::StartDate)->setText(QString::fromUtf16(test::kFixedStart));
        dlg.Item<QLineEdit>(ReportId::EndDate)->setText(QString::fromUtf16(test::kFixedEnd));
        dlg.Item<QListWidget>(ReportId::Years)->setCurrentRow(test::kFixedYearRow); // refreshes
    }

    // The detail view the first category row opens: "none", or its request.
    QString DetailOfFirstRow(CDlgReport& dlg)
    {
        CDbListCtrl* list = dlg.List();
        int row = 0;
        while (row < list->GetItemCount() && list->GetItemData(row) < 0)
            ++row;
        if (row == list->GetItemCount())
            row = 0; // no category row: the first row, which opens nothing
        details.clear();
        list->ClearSelection();
        list->SelectRow(row, true);
        dlg.OnListDoubleClick();
        if (details.isEmpty())
            return u"none"_s;
        const screens::TransDetailRequest& r = details.first();
        return u"key %1 high %2 uncategorised %3 from %4 to %5"_s.arg(
            QString::number(r.key), YesNo(r.high), YesNo(r.uncategorised),
            QDate(r.startYear, r.startMonth, r.startDay).toString(Qt::ISODate),
            QDate(r.endYear, r.endMonth, r.endDay).toString(Qt::ISODate));
    }

    // The list's rows: item data and texts.
    static QStringList Rows(CDbListCtrl* list)
    {
        QStringList rows;
        for (int r = 0; r < list->GetItemCount(); ++r)
            rows << u"row %1 [%2]: %3"_s.arg(r).arg(list->GetItemData(r)).arg(RowTexts(list, r).join(u'|'));
        return rows;
    }

    // Everything the panel shows and does for the kind at a position, fact
    // by fact, short of the export.
    QStringList Observe(CDlgReport& dlg, int position)
    {
        PickKind(dlg, position);
        QApplication::processEvents();
        CDbListCtrl* list = dlg.List();
        QStringList facts;
        facts << u"line %1, code %2"_s.arg(dlg.Item<QListWidget>(ReportId::Kinds)->item(position)->text())
                     .arg(dlg.KindCode());
        facts << u"title %1"_s.arg(dlg.GetReportTitle());
        facts << u"chart %1 print %2 export %3 years %4"_s.arg(
            YesNo(dlg.GetDlgItem(ReportId::Chart)->isEnabled()), YesNo(dlg.GetDlgItem(ReportId::Print)->isEnabled()),
            YesNo(dlg.GetDlgItem(ReportId::Export)->isEnabled()), YesNo(dlg.GetDlgItem(ReportId::Years)->isVisible()));
        facts << u"column 1 sorts as %1"_s.arg(list->GetSortType(1));
        facts << Rows(list);
        facts << u"row names shown %1, scrolled %2"_s.arg(YesNo(list->verticalHeader()->isVisible()),
                                                          YesNo(list->horizontalScrollBar()->value() > 0));
        QList<int> extras;
        shell.popupMenuAt = [&](QWidget*, const QList<screens::PopupMenuEntry>& entries, const QPoint&) {
            for (const auto& e : entries)
                extras.append(e.id);
            return -1;
        };
        Click(dlg, ReportId::Extras);
        facts << u"extras %1"_s.arg(Joined(extras));
        facts << u"detail %1"_s.arg(DetailOfFirstRow(dlg));
        list->ClearSelection();
        if (const auto chart = dlg.MakeChartData(CDlgReport::ChartMenuDismissed)) {
            QStringList values;
            for (int s = 0; s < chart->SeriesCount(); ++s)
                for (double v : chart->Values(s))
                    values << QString::number(v);
            facts << u"chart of %1 / %2: %3 (pie %4, monthly %5)"_s.arg(
                chart->labels.join(u','), chart->seriesNames.join(u','), values.join(u','), YesNo(chart->pie),
                YesNo(chart->monthly));
        } else {
            facts << u"no chart"_s;
        }
        // The rows without amounts, from the kind's first amount column on,
        // deleted on screen; then the report again.
        shell.popupMenuAt = [](QWidget*, const QList<screens::PopupMenuEntry>&, const QPoint&) { return 4; };
        Click(dlg, ReportId::Extras);
        facts << u"after deleting the rows without amounts:"_s << Rows(list);
        shell.popupMenuAt = nullptr;
        dlg.Refresh();
        return facts;
    }

    // Exports each position of the panel and reads the workbooks with
    // openpyxl: per position, the title in A1 and the list columns written
    // as numbers (a numeric column as a whole is right-aligned).
    QStringList Exported(CDlgReport& dlg, const QList<int>& positions)
    {
        QString path;
        ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) { return path; });
        shell.openUrl = [](const QUrl&) { return true; };
        QStringList files;
        for (int position : positions) {
            PickKind(dlg, position);
            path = out.file(u"kind-%1-%2"_s.arg(++exports).arg(position));
            Click(dlg, ReportId::Export);
            files << path + u".xlsx"_s;
        }
        ui::SetFilePicker(nullptr);
        const QString script = uR"(
import sys, openpyxl
for f in sys.argv[1:]:
    ws = openpyxl.load_workbook(f).active
    numeric = set()
    for dim in ws.column_dimensions.values():
        if dim.alignment.horizontal == 'right':
            numeric.update(range(dim.min - 1, dim.max))
    print(ws['A1'].value + '|' + ','.join(map(str, sorted(numeric))))
)"_s;
        const QStringList lines = PythonLines(script, files);
        EXPECT_EQ(lines.size(), positions.size());
        return lines;
    }

    test::TempFolder out;
    int exports = 0;
};

// For each kind, as a user sees it over a fixed period and year: the title,
// which buttons are on, the detail view of a category row (over the
// period, or the whole year of a year report) and the columns the export
// writes as numbers.
TEST_F(ReportKindsTest, EachKindsTitleButtonsDetailAndExportColumns)
{
    auto dlg = Open();
    SetFixedPeriod(*dlg);
    ASSERT_EQ(dlg->GetSelectedYear(), 2025);
    ASSERT_EQ(dlg->Item<QListWidget>(ReportId::Kinds)->count(), Kinds().size());
    QList<int> positions;
    for (const KindCase& k : Kinds()) {
        SCOPED_TRACE(k.position);
        positions << k.position;
        PickKind(*dlg, k.position);
        EXPECT_EQ(dlg->GetReportTitle(), k.fixedTitle);
        EXPECT_EQ(dlg->GetDlgItem(ReportId::Chart)->isEnabled(), k.chart);
        EXPECT_TRUE(dlg->GetDlgItem(ReportId::Print)->isEnabled());
        EXPECT_TRUE(dlg->GetDlgItem(ReportId::Export)->isEnabled());
        EXPECT_EQ(dlg->GetDlgItem(ReportId::Years)->isVisible(), k.years);
        const QString detail = DetailOfFirstRow(*dlg);
        if (k.detail == DetailCase::NoDetail) {
            EXPECT_EQ(detail, u"none"_s);
            continue;
        }
        ASSERT_EQ(details.size(), 1) << detail.toStdString();
        const screens::TransDetailRequest& r = details.first();
        EXPECT_EQ(r.key, dlg->List()->GetItemData(dlg->List()->GetSelectedRows().value(0)));
        EXPECT_EQ(r.high, k.detail == DetailCase::High);
        EXPECT_EQ(QDate(r.startYear, r.startMonth, r.startDay), k.years ? QDate(2025, 1, 1) : QDate(2026, 3, 5));
        EXPECT_EQ(QDate(r.endYear, r.endMonth, r.endDay), k.years ? QDate(2025, 12, 31) : QDate(2026, 6, 20));
    }
    const QStringList exported = Exported(*dlg, positions);
    for (const KindCase& k : Kinds()) {
        SCOPED_TRACE(k.position);
        EXPECT_EQ(exported.value(k.position).toStdString(),
                  (k.fixedTitle + u'|' + Joined(Sorted(k.numeric))).toStdString());
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The export's numeric columns of a row: the ones named, or every column
// from the first up to 99.
TEST(ReportKindTable, ExportColumnsNamedOrOnward)
{
    EXPECT_EQ(Sorted(reports::ReportExportColumns{.first = 1}.Columns()), QList<int>{1});
    EXPECT_EQ(Sorted(reports::ReportExportColumns{.first = 3, .second = 7}.Columns()), (QList<int>{3, 7}));
    const QList<int> onward = Sorted(reports::ReportExportColumns{.first = 2, .onward = true}.Columns());
    EXPECT_EQ(onward.size(), 98);
    EXPECT_EQ(onward.first(), 2);
    EXPECT_EQ(onward.last(), 99);
}

// A kind inserted in the middle of the table: it is offered at its line and
// does what its row says, and every other kind, one line further down or
// where it was, shows and does exactly what it does under the program's
// table: line, code, title, buttons, list, extras, detail view, chart,
// deletions and export.
TEST_F(ReportKindsTest, AKindInsertedInTheMiddleChangesNoOtherKind)
{
    const std::span<const reports::ReportKind> program = reports::ReportKinds();
    std::vector<reports::ReportKind> table;
    for (size_t i = 0; i < program.size(); ++i) {
        if (i == size_t(kTrialPosition))
            table.push_back(kTrial);
        table.push_back(program[i]);
    }
    auto plain = Open();
    auto extended = Open(QSize(1100, 650), table);
    SetFixedPeriod(*plain);
    SetFixedPeriod(*extended);
    ASSERT_EQ(extended->Item<QListWidget>(ReportId::Kinds)->count(), qsizetype(program.size()) + 1);
    const auto movedTo = [](int position) { return position < kTrialPosition ? position : position + 1; };

    QList<int> plainPositions, extendedPositions;
    for (const KindCase& k : Kinds()) {
        SCOPED_TRACE(k.position);
        plainPositions << k.position;
        extendedPositions << movedTo(k.position);
        const QStringList expected = Observe(*plain, k.position);
        ASSERT_TRUE(expected.first().startsWith(u"line "_s + k.text + u','));
        const QStringList seen = Observe(*extended, movedTo(k.position));
        EXPECT_EQ(Lines(seen), Lines(expected));
    }
    const QStringList plainExports = Exported(*plain, plainPositions);
    const QStringList extendedExports = Exported(*extended, extendedPositions);
    EXPECT_EQ(Lines(extendedExports), Lines(plainExports));

    // The inserted kind itself.
    const QStringList trial = Observe(*extended, kTrialPosition);
    EXPECT_EQ(g_trialRequest.type, 1);
    EXPECT_EQ(g_trialRequest.year, 2025);
    EXPECT_EQ(QDate(g_trialRequest.startYear, g_trialRequest.startMonth, g_trialRequest.startDay), QDate(2026, 3, 5));
    EXPECT_EQ(QDate(g_trialRequest.endYear, g_trialRequest.endMonth, g_trialRequest.endDay), QDate(2026, 6, 20));
    const QStringList expected{
        u"line 시험 리포트, code 10"_s,
        u"title 시험 리포트 (2026/3/5 ~ 2026/6/20)"_s,
        u"chart yes print yes export yes years no"_s,
        u"column 1 sorts as %1"_s.arg(CDbListCtrl::SORT_MONEY),
        u"row 0 [10]: 시험 항목|4,321"_s,
        u"row 1 [-1]: 합계|4,321"_s,
        u"row names shown no, scrolled no"_s,
        u"extras 3,4"_s,
        u"detail key 10 high yes uncategorised no from 2026-03-05 to 2026-06-20"_s,
        u"chart of 시험 항목 / 금액: 4321 (pie no, monthly no)"_s,
        u"after deleting the rows without amounts:"_s,
        u"row 0 [10]: 시험 항목|4,321"_s,
        u"row 1 [-1]: 합계|4,321"_s,
    };
    EXPECT_EQ(Lines(trial), Lines(expected));
    EXPECT_EQ(Lines(Exported(*extended, {kTrialPosition})), "시험 리포트 (2026/3/5 ~ 2026/6/20)|1");
    EXPECT_EQ(boxes.count(), 0);
}
