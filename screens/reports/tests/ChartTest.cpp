// Charts: the chart input the report panel builds from its list, the rules
// the chart engine draws by, what the drawn chart holds (read back from its
// own series), the chart window, renders of every chart kind (PNG files in
// the build folder) and a chart printed to PDF (judged by poppler).

#include "screens/reports/tests/ReportFixture.h"
#include "screens/reports/tests/ReportKindCases.h"

#include "screens/reports/ChartData.h"
#include "screens/reports/ChartEngine.h"
#include "screens/reports/DlgChart.h"

#include "core/DataFolder.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "print/tests/PrintTestUtil.h"
#include "testsupport/ScreenCheck.h"
#include "testsupport/WindowFrame.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGuiApplication>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QRegularExpression>
#include <QAction>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

using namespace sorami;
using namespace sorami::screens;
using sorami::reports::CChartData;
using namespace Qt::Literals::StringLiterals;
using sorami::test::KindCase;
using sorami::test::Kinds;
using sorami::test::ReportScreenTest;

namespace {

QChart* ChartOf(CDlgChart& dlg) { return static_cast<QChartView*>(dlg.ChartWidget())->chart(); }

QBarSeries* Bars(CDlgChart& dlg)
{
    const auto series = ChartOf(dlg)->series();
    return series.size() == 1 ? qobject_cast<QBarSeries*>(series[0]) : nullptr;
}

QPieSeries* Pie(CDlgChart& dlg)
{
    const auto series = ChartOf(dlg)->series();
    return series.size() == 1 ? qobject_cast<QPieSeries*>(series[0]) : nullptr;
}

QCategoryAxis* ValueAxis(CDlgChart& dlg)
{
    for (QAbstractAxis* a : ChartOf(dlg)->axes(Qt::Vertical))
        if (auto* c = qobject_cast<QCategoryAxis*>(a))
            return c;
    return nullptr;
}

// The sum of every value the chart draws.
double ChartSum(CDlgChart& dlg)
{
    double sum = 0;
    if (QBarSeries* bars = Bars(dlg)) {
        for (QBarSet* set : bars->barSets())
            for (int i = 0; i < set->count(); ++i)
                sum += set->at(i);
    } else if (QPieSeries* pie = Pie(dlg)) {
        for (QPieSlice* s : pie->slices())
            sum += s->value();
    }
    return sum;
}

QStringList MarkerLabels(CDlgChart& dlg)
{
    QStringList out;
    for (QLegendMarker* m : ChartOf(dlg)->legend()->markers())
        out << m->label();
    return out;
}

using Drawn = reports::IChartEngine::Text;

// The texts of a kind drawn over the chart.
QList<Drawn> DrawnOf(CDlgChart& dlg, Drawn::Kind kind)
{
    QApplication::processEvents(); // the chart lays itself out
    QList<Drawn> out;
    for (const Drawn& t : dlg.Engine()->DrawnTexts())
        if (t.kind == kind)
            out.append(t);
    return out;
}

QStringList DrawnTexts(CDlgChart& dlg, Drawn::Kind kind)
{
    QStringList out;
    for (const Drawn& t : DrawnOf(dlg, kind))
        out << t.text;
    return out;
}

QString ScreenshotDir()
{
    const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir;
}

// A chart dialog shown at a size, laid out.
std::unique_ptr<CDlgChart> ShowChart(CChartData& data, QSize size = QSize(760, 560))
{
    auto dlg = std::make_unique<CDlgChart>(&data);
    dlg->show();
    dlg->resize(size);
    QApplication::processEvents();
    return dlg;
}

void SaveRender(CDlgChart& dlg, const QString& name)
{
    QApplication::processEvents();
    EXPECT_TRUE(dlg.ChartImage().save(ScreenshotDir() + u"/chart-"_s + name + u".png"_s));
}

} // namespace

class ChartTest : public ReportScreenTest {
protected:
    void SetUp() override
    {
        ReportScreenTest::SetUp();
        dlg = Open();
    }
    void TearDown() override
    {
        dlg.reset();
        ReportScreenTest::TearDown();
    }
    std::unique_ptr<CDlgReport> dlg;
};

// ---- the chart input ---------------------------------------------------------

// menu choice -> layout -> pie, for both period reports
TEST_F(ChartTest, PeriodSumsLayoutFollowsTheMenuChoice)
{
    struct Case {
        CDlgReport::ChartChoice choice;
        bool layoutA;
        bool pie;
    };
    const Case cases[] = {{CDlgReport::ChartPie, false, true},
                          {CDlgReport::ChartBar, true, false},
                          {CDlgReport::ChartMenuDismissed, false, false}};
    const QStringList names[2] = {{u"식비"_s, u"교통"_s}, {u"식당"_s, u"장보기"_s, u"버스"_s}};
    const QList<double> amounts[2] = {{1246500, 1250}, {12000, 1234500, 1250}};
    for (int position : {0, 1}) {
        PickKind(*dlg, position);
        for (const Case& c : cases) {
            SCOPED_TRACE(u"%1/%2"_s.arg(position).arg(int(c.choice)).toStdString());
            auto data = dlg->MakeChartData(c.choice);
            ASSERT_TRUE(data);
            EXPECT_EQ(data->pie, c.pie);
            EXPECT_FALSE(data->monthly);
            EXPECT_EQ(data->title, dlg->GetReportTitle());
            EXPECT_EQ(data->valueCaption, u"원"_s);
            if (c.layoutA) {
                EXPECT_EQ(data->labels, QStringList{u"금액"_s});
                EXPECT_EQ(data->seriesNames, names[position]);
                for (int i = 0; i < data->SeriesCount(); ++i)
                    EXPECT_EQ(data->Values(i), QList<double>{amounts[position][i]});
            } else {
                EXPECT_EQ(data->seriesNames, QStringList{u"금액"_s});
                EXPECT_EQ(data->labels, names[position]);
                EXPECT_EQ(data->Values(0), amounts[position]);
            }
        }
    }
}

TEST_F(ChartTest, SelectionChoosesTheChartedRowsNeverTheSumsRow)
{
    PickKind(*dlg, 1);
    CDbListCtrl* list = dlg->List();
    // One row selected (even the sums row): every data row.
    list->SelectRow(3, true);
    EXPECT_EQ(dlg->MakeChartData(CDlgReport::ChartPie)->labels, (QStringList{u"식당"_s, u"장보기"_s, u"버스"_s}));
    // Two or more: only the selected data rows.
    list->SetItemSelected(0, true);
    list->SetItemSelected(2, true);
    EXPECT_EQ(dlg->MakeChartData(CDlgReport::ChartPie)->labels, (QStringList{u"식당"_s, u"버스"_s}));
    // The sums row and one data row: the data row alone.
    list->ClearSelection();
    list->SetItemSelected(1, true);
    list->SetItemSelected(3, true);
    EXPECT_EQ(dlg->MakeChartData(CDlgReport::ChartBar)->seriesNames, QStringList{u"장보기"_s});
}

TEST_F(ChartTest, YearReportsChartTwelveMonthsInTenThousands)
{
    PickKind(*dlg, 3);
    auto data = dlg->MakeChartData(CDlgReport::ChartMenuDismissed);
    ASSERT_TRUE(data);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << u"%1월"_s.arg(m);
    EXPECT_EQ(data->labels, months);
    EXPECT_EQ(data->seriesNames, (QStringList{u"식당"_s, u"장보기"_s, u"버스"_s, u"월세"_s}));
    EXPECT_TRUE(data->monthly);
    EXPECT_FALSE(data->pie);
    EXPECT_EQ(data->valueCaption, u"만원"_s);
    for (int i = 0; i < data->SeriesCount(); ++i)
        EXPECT_EQ(data->Values(i).size(), 12);
    EXPECT_DOUBLE_EQ(data->Values(1)[5], 123.45); // 1,234,500 in June
    EXPECT_DOUBLE_EQ(data->Values(0)[2], 4.0);    // 40,000 in March
    EXPECT_DOUBLE_EQ(data->Values(3)[0], 0.0);    // an empty cell is 0

    PickKind(*dlg, 2);
    data = dlg->MakeChartData(CDlgReport::ChartMenuDismissed);
    EXPECT_EQ(data->seriesNames, (QStringList{u"식비"_s, u"교통"_s, u"주거"_s}));
    EXPECT_DOUBLE_EQ(data->Values(0)[5], 124.65);
    PickKind(*dlg, 4);
    data = dlg->MakeChartData(CDlgReport::ChartMenuDismissed);
    EXPECT_EQ(data->seriesNames.size(), 12); // every property line
    EXPECT_EQ(data->seriesNames.first(), u"수입"_s);
    EXPECT_DOUBLE_EQ(data->Values(0)[5], 300.0);
    for (const KindCase& k : Kinds()) {
        PickKind(*dlg, k.position);
        EXPECT_EQ(bool(dlg->MakeChartData(CDlgReport::ChartPie)), k.chart) << k.position;
    }
}

TEST_F(ChartTest, ChartButtonMessagesForOtherKindsAndForNoData)
{
    int menus = 0;
    shell.popupMenu = [&](QWidget*, const QStringList&) {
        ++menus;
        return -1;
    };
    PickKind(*dlg, 5);
    EXPECT_FALSE(dlg->GetDlgItem(ReportId::Chart)->isEnabled());
    dlg->OnChart();
    EXPECT_EQ(boxes.lastText(), u"대차 대조표\n\n차트를 그릴 수 없는 리포트 입니다."_s);
    PickKind(*dlg, 9);
    dlg->OnChart();
    EXPECT_EQ(boxes.lastText(), u"손익계산서(지출속성/요약)\n\n차트를 그릴 수 없는 리포트 입니다."_s);
    EXPECT_EQ(menus, 0);

    // An empty list: the menu, then the message; no chart window.
    PickKind(*dlg, 0);
    Click(*dlg, ReportId::NextMonth);
    ASSERT_EQ(dlg->List()->GetItemCount(), 0);
    boxes.clear();
    Click(*dlg, ReportId::Chart);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(boxes.lastText(), u"데이타가 없어서 그래프를 그릴수 없습니다."_s);
    EXPECT_EQ(boxes.count(), 1);
}

// The chart button as the user presses it: the menu, then the chart window.
TEST_F(ChartTest, ChartButtonOpensTheChartOfTheMenuChoice)
{
    int menuAnswer = 0;
    QStringList offered;
    shell.popupMenu = [&](QWidget*, const QStringList& texts) {
        offered = texts;
        return menuAnswer;
    };
    struct Seen {
        bool pie = false;
        int slices = 0;
        QStringList sets;
        QString title;
        QString caption;
    } seen;
    auto inspect = [&](QWidget* w) {
        auto* chart = qobject_cast<CDlgChart*>(w);
        ASSERT_NE(chart, nullptr);
        seen.caption = chart->windowTitle();
        seen.pie = chart->Engine()->IsPie();
        seen.title = ChartOf(*chart)->title();
        seen.slices = Pie(*chart) ? int(Pie(*chart)->count()) : 0;
        seen.sets.clear();
        if (Bars(*chart))
            for (QBarSet* s : Bars(*chart)->barSets())
                seen.sets << s->label();
        chart->reject();
    };
    OnNextModal(inspect);
    Click(*dlg, ReportId::Chart);
    EXPECT_EQ(offered, (QStringList{u"파이차트로"_s, u"막대차트로"_s}));
    EXPECT_EQ(seen.caption, u"차트"_s);
    EXPECT_TRUE(seen.pie);
    EXPECT_EQ(seen.slices, 2);
    EXPECT_EQ(seen.title, u"대분류 합계(2026/6/1 ~ 2026/6/30)"_s);

    menuAnswer = 1; // 막대차트로: a set per row
    OnNextModal(inspect);
    Click(*dlg, ReportId::Chart);
    EXPECT_FALSE(seen.pie);
    EXPECT_EQ(seen.sets, (QStringList{u"식비"_s, u"교통"_s}));

    menuAnswer = -1; // dismissed: still a bar chart, one set over the rows
    OnNextModal(inspect);
    Click(*dlg, ReportId::Chart);
    EXPECT_FALSE(seen.pie);
    EXPECT_EQ(seen.sets, QStringList{u"금액"_s});

    // Twelve months: no menu, grouped bars.
    offered.clear();
    PickKind(*dlg, 2);
    OnNextModal(inspect);
    Click(*dlg, ReportId::Chart);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(seen.sets, (QStringList{u"식비"_s, u"교통"_s, u"주거"_s}));
    EXPECT_EQ(seen.title, u"2026년 월별 대분류 합계"_s);
    EXPECT_EQ(boxes.count(), 0);
}

// ---- the rules the engine draws by ---------------------------------------------

TEST(ChartRules, ValueTexts)
{
    const QPair<double, QString> cases[] = {
        {12.5, u"12.5"_s},   {100.0, u"100"_s},     {0.0, u"0"_s},        {1500000, u"1500000"_s},
        {3, u"3"_s},         {123.456, u"123.46"_s}, {-12.30, u"-12.3"_s}, {-0.001, u"0"_s},
        {-0.0, u"0"_s},      {0.004, u"0"_s},        {12.346, u"12.35"_s}, {99.999, u"100"_s},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(reports::ChartValueText(value), text) << value;
}

TEST(ChartRules, AxisTextsHaveThousandsSeparators)
{
    const QPair<double, QString> cases[] = {
        {0, u"0"_s},           {999, u"999"_s},           {1000, u"1,000"_s},         {1500000, u"1,500,000"_s},
        {-1234.5, u"-1,234.5"_s}, {-100, u"-100"_s},        {123456.789, u"123,456.79"_s}, {-0.0, u"0"_s},
        {1e12, u"1,000,000,000,000"_s}, {-999999, u"-999,999"_s},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(reports::AxisValueText(value), text) << value;
}

TEST(ChartRules, PieTurnsItsSmallSlicesToTheRight)
{
    struct Case {
        const char* name;
        QList<double> shares;
        qreal turn;
    } cases[] = {
        {"no small slices", {0.5, 0.3, 0.2}, 0},
        {"one small slice", {0.6, 0.38, 0.02}, 0},
        {"all small", QList<double>(25, 0.04), 0},
        // 0.02 + 0.02 at 345.6..360 degrees: their middle 352.8 turned to 90.
        {"a run at the end", {0.6, 0.3, 0.06, 0.02, 0.02}, 90 - 352.8 + 360},
        // The run goes round: 0.01 at the end and 0.01, 0.02 at the start.
        {"a run round the top", {0.01, 0.02, 0.5, 0.46, 0.01}, std::fmod(90 - (3.6 + 3.6 + 7.2) / 2 + 3.6 + 720, 360)},
        {"the longer run", {0.01, 0.02, 0.4, 0.01, 0.01, 0.01, 0.54}, 90 - (0.43 * 360 + 0.015 * 360) + 360},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(reports::PieTurn(c.shares), c.turn, 1e-9) << c.name;
}

TEST(ChartRules, LegendRowsFlowCentredAndWrap)
{
    using S = QSizeF;
    using R = QRectF;
    struct Case {
        const char* name;
        QList<S> sizes;
        qreal width;
        QList<R> expected;
    } cases[] = {
        {"one row, centred", {S(20, 10), S(30, 10)}, 100, {R(22, 0, 20, 10), R(48, 0, 30, 10)}},
        {"second row", {S(40, 10), S(40, 10), S(40, 12)}, 100, {R(7, 0, 40, 10), R(53, 0, 40, 10), R(30, 16, 40, 12)}},
        {"as wide as the row", {S(100, 30), S(10, 10)}, 100, {R(0, 0, 100, 30), R(45, 36, 10, 10)}},
        {"a row's height is its highest", {S(20, 10), S(20, 20)}, 100, {R(27, 5, 20, 10), R(53, 0, 20, 20)}},
        {"none", {}, 100, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::FlowLegend(c.sizes, c.width, 6), c.expected) << c.name;
}

// Labels beside a pie: never overlapping, within the bounds, on the side of
// their slices, at their arm's height when nothing is in the way; the
// smallest slices' labels left out when a side cannot hold them all.
TEST(ChartRules, PieLabelsStandApart)
{
    const QPointF centre(300, 200);
    const qreal radius = 100, arm = 15;
    const QRectF bounds(0, 50, 600, 300);
    const QSizeF size(80, 14);
    struct Case {
        const char* name;
        QList<qreal> angles;
        int placed;
    } cases[] = {
        {"apart", {45, 135, 225, 315}, 4},
        {"many small slices together", {1, 2, 3, 4, 5, 6, 7, 8}, 8},
        {"both sides crowded", {10, 12, 14, 170, 172, 350, 352, 190, 188}, 9},
        {"more than a side holds", [] { QList<qreal> a; for (int i = 0; i < 30; ++i) a << 90 + i * 0.5; return a; }(), 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<reports::PieLabelSpot> spots;
        for (int i = 0; i < c.angles.size(); ++i)
            spots.append({c.angles[i], size, double(100 - i)});
        const QList<QRectF> rects = reports::PlacePieLabels(centre, radius, arm, spots, bounds);
        ASSERT_EQ(rects.size(), spots.size());
        int placed = 0;
        for (int i = 0; i < rects.size(); ++i) {
            if (rects[i].isEmpty())
                continue;
            ++placed;
            EXPECT_TRUE(bounds.contains(rects[i])) << i;
            const bool right = c.angles[i] < 180;
            if (right)
                EXPECT_GE(rects[i].left(), centre.x() + radius);
            else
                EXPECT_LE(rects[i].right(), centre.x() - radius);
            for (int j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " " << j;
        }
        EXPECT_EQ(placed, c.placed);
        if (c.placed < c.angles.size()) { // the last (smallest) ones are left out
            EXPECT_TRUE(rects.last().isEmpty());
        }
    }
    // Alone, a label stands at its arm's end: 45 degrees up right.
    const QList<QRectF> one = reports::PlacePieLabels(centre, radius, arm, {{45, size, 1}}, bounds);
    EXPECT_NEAR(one[0].center().y(), centre.y() - (radius + arm) * std::cos(M_PI / 4), 1e-9);
    EXPECT_DOUBLE_EQ(one[0].left(), centre.x() + radius + arm);
}

TEST(ChartRules, ValueAxisAlwaysHoldsZeroAndIsNeverEmpty)
{
    using R = QPair<double, double>;
    const std::tuple<double, double, R> cases[] = {
        {1, 100, R(0, 110)},    {-50, -10, R(-55, 0)}, {0, 0, R(0, 1)},
        {-10, 20, R(-11, 22)},  {5, 5, R(0, 5.5)},     {-3, 0, R(-3.3, 0)},
    };
    for (const auto& [lo, hi, expected] : cases) {
        const R r = reports::ValueAxisRange(lo, hi);
        EXPECT_DOUBLE_EQ(r.first, expected.first) << lo << " " << hi;
        EXPECT_DOUBLE_EQ(r.second, expected.second) << lo << " " << hi;
    }
}

TEST(ChartRules, PieSlicesPerLabelPerSeriesOrPerYear)
{
    CChartData b; // layout B: one series over the labels
    b.monthly = false;
    for (const QString& l : {u"가"_s, u"나"_s, u"다"_s, u"라"_s})
        b.AddLabel(l);
    *b.AddSeries(u"금액"_s) << 10 << 0 << -5 << 30;
    using S = QList<QPair<QString, double>>;
    EXPECT_EQ(reports::PieSlices(b), (S{{u"가"_s, 10}, {u"라"_s, 30}})); // 0 and below: no slice

    CChartData a; // layout A: a series per row, one label
    a.monthly = false;
    a.AddLabel(u"금액"_s);
    *a.AddSeries(u"가"_s) << 10;
    *a.AddSeries(u"나"_s) << 20;
    EXPECT_EQ(reports::PieSlices(a), (S{{u"가"_s, 10}, {u"나"_s, 20}}));

    CChartData m; // twelve months: each series' year sum
    for (int i = 1; i <= 12; ++i)
        m.AddLabel(u"%1월"_s.arg(i));
    QList<double>* one = m.AddSeries(u"하나"_s);
    for (int i = 1; i <= 12; ++i)
        one->append(i);
    *m.AddSeries(u"둘"_s) << 1 << 2; // fewer values than labels
    EXPECT_EQ(reports::PieSlices(m), (S{{u"하나"_s, 78}, {u"둘"_s, 3}}));
}

// ---- what the chart draws --------------------------------------------------------

// For every chartable kind, the values read back from the chart's series add
// up to the report's sums; for the properties each set is its row.
TEST_F(ChartTest, TheChartSaysWhatTheReportSays)
{
    for (const KindCase& k : Kinds()) {
        if (!k.chart)
            continue;
        PickKind(*dlg, k.position);
        CDbListCtrl* list = dlg->List();
        const int last = list->GetItemCount() - 1;
        // The amounts (the months) start at the first numeric column.
        const int firstAmount = *std::min_element(k.numeric.begin(), k.numeric.end());
        for (auto choice : {CDlgReport::ChartPie, CDlgReport::ChartBar, CDlgReport::ChartMenuDismissed}) {
            SCOPED_TRACE(u"%1/%2"_s.arg(k.position).arg(int(choice)).toStdString());
            auto data = dlg->MakeChartData(choice);
            auto chart = ShowChart(*data);
            const double scale = data->monthly ? 10000 : 1;
            if (!data->monthly) {
                EXPECT_DOUBLE_EQ(ChartSum(*chart), ParseDouble(list->GetItemText(last, firstAmount)));
            } else if (list->GetItemData(last) == -1) { // a sums row
                double sums = 0;
                for (int m = 0; m < 12; ++m)
                    sums += ParseDouble(list->GetItemText(last, firstAmount + m));
                EXPECT_NEAR(ChartSum(*chart) * scale, sums, 1e-6);
            } else {
                QBarSeries* bars = Bars(*chart);
                ASSERT_NE(bars, nullptr);
                ASSERT_EQ(bars->count(), list->GetItemCount());
                for (int r = 0; r < list->GetItemCount(); ++r) {
                    QBarSet* set = bars->barSets()[r];
                    EXPECT_EQ(set->label(), list->GetItemText(r, 0));
                    for (int m = 0; m < 12; ++m)
                        EXPECT_NEAR(set->at(m) * scale, ParseDouble(list->GetItemText(r, firstAmount + m)), 1e-6)
                            << r << "," << m;
                }
            }
            if (data->monthly)
                break; // the menu does not matter
        }
    }
}

TEST_F(ChartTest, PiesCarryShareLabelsAndTheLegendNamesTheSlices)
{
    PickKind(*dlg, 1);
    auto data = dlg->MakeChartData(CDlgReport::ChartPie); // layout B as pie
    auto chart = ShowChart(*data);
    QPieSeries* pie = Pie(*chart);
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 3);
    // Each slice's label: its name and its share, 10 points, drawn beside the pie.
    const QRegularExpression share(u"^(\\S+) \\d+\\.\\d%$"_s);
    for (QPieSlice* s : pie->slices()) {
        EXPECT_TRUE(share.match(s->label()).hasMatch()) << s->label().toStdString();
        EXPECT_EQ(s->labelFont().pointSize(), 10);
    }
    EXPECT_EQ(pie->slices()[1]->label(), u"장보기 98.9%"_s); // 1,234,500 of 1,247,750
    EXPECT_EQ(DrawnTexts(*chart, Drawn::SliceLabel), (QStringList{u"식당 1.0%"_s, u"장보기 98.9%"_s, u"버스 0.1%"_s}));
    EXPECT_EQ(MarkerLabels(*chart), (QStringList{u"식당"_s, u"장보기"_s, u"버스"_s}));
    EXPECT_EQ(DrawnTexts(*chart, Drawn::Legend), (QStringList{u"식당"_s, u"장보기"_s, u"버스"_s}));
    EXPECT_EQ(ChartOf(*chart)->title(), u"소분류 합계(2026/6/1 ~ 2026/6/30)"_s);

    // "차트변경": bars of the same data, then a pie again with its labels.
    chart->Item<QPushButton>(ChartId::Change)->click();
    EXPECT_FALSE(chart->Engine()->IsPie());
    ASSERT_NE(Bars(*chart), nullptr);
    EXPECT_EQ(MarkerLabels(*chart), QStringList{u"금액"_s});
    EXPECT_EQ(DrawnTexts(*chart, Drawn::Legend), QStringList{u"금액"_s});
    EXPECT_TRUE(DrawnTexts(*chart, Drawn::SliceLabel).isEmpty());
    QCategoryAxis* axis = ValueAxis(*chart);
    ASSERT_NE(axis, nullptr);
    EXPECT_DOUBLE_EQ(axis->max(), 1.1 * 1234500);
    EXPECT_DOUBLE_EQ(axis->min(), 0);
    EXPECT_EQ(axis->titleText(), u"원"_s);
    EXPECT_TRUE(axis->categoriesLabels().contains(u"1,000,000"_s)) << axis->categoriesLabels().join(u' ').toStdString();
    for (const QString& label : axis->categoriesLabels())
        EXPECT_EQ(label, reports::AxisValueText(axis->endValue(label)));
    chart->Item<QPushButton>(ChartId::Change)->click();
    ASSERT_NE(Pie(*chart), nullptr);
    EXPECT_TRUE(ChartOf(*chart)->axes().isEmpty()); // nothing of the bars is left
    EXPECT_EQ(DrawnTexts(*chart, Drawn::SliceLabel).size(), 3);

    // A bar chart (layout A) switched to a pie: a slice per series, labelled.
    data = dlg->MakeChartData(CDlgReport::ChartBar);
    chart = ShowChart(*data);
    EXPECT_EQ(MarkerLabels(*chart), (QStringList{u"식당"_s, u"장보기"_s, u"버스"_s}));
    chart->Item<QPushButton>(ChartId::Change)->click();
    ASSERT_NE(Pie(*chart), nullptr);
    EXPECT_EQ(Pie(*chart)->count(), 3);
    EXPECT_EQ(MarkerLabels(*chart), (QStringList{u"식당"_s, u"장보기"_s, u"버스"_s}));
    EXPECT_EQ(DrawnTexts(*chart, Drawn::SliceLabel), (QStringList{u"식당 1.0%"_s, u"장보기 98.9%"_s, u"버스 0.1%"_s}));
}

// Many categories with long names and small shares, as a pie and as bars,
// in a small and a large window: every legend entry holds its whole name,
// no drawn text covers another or leaves the chart, each pie label names
// its slice and sits on its slice's side of the pie.
TEST_F(ChartTest, LongNamesAndSmallSlicesAreReadable)
{
    CChartData data;
    data.monthly = false;
    data.title = u"대분류 합계(2026/1/1 ~ 2026/12/31)"_s;
    const QStringList names{u"주거/관리비/공과금"_s, u"자녀 교육비(학원, 교재)"_s, u"식비와 외식"_s,
                            u"교통/자동차 유지비"_s, u"통신비(휴대폰, 인터넷)"_s, u"의료/건강"_s,
                            u"경조사비"_s, u"문화생활과 여가"_s, u"보험료(생명, 실손)"_s, u"의류/미용"_s,
                            u"반려동물"_s, u"기부금"_s, u"기타 잡비"_s, u"(항목 없음)"_s};
    const QList<double> values{6380000, 1500000, 980000, 420000, 120000, 95000, 50000,
                               30000,   12000,   9000,   3000,   2000,   1000,  500};
    QList<double>* amounts = data.AddSeries(u"금액"_s);
    for (int i = 0; i < names.size(); ++i) {
        data.AddLabel(names[i]);
        amounts->append(values[i]);
    }
    for (QSize size : {QSize(640, 480), QSize(760, 560), QSize(1400, 900)}) {
        for (bool pie : {true, false}) {
            SCOPED_TRACE(u"%1 %2"_s.arg(size.width()).arg(pie).toStdString());
            data.pie = pie;
            auto chart = ShowChart(data, size);
            const QRect inside = chart->ChartWidget()->rect();
            const auto legend = DrawnOf(*chart, Drawn::Legend);
            const auto labels = DrawnOf(*chart, Drawn::SliceLabel);
            const auto places = DrawnOf(*chart, Drawn::PlaceName);
            if (pie) {
                EXPECT_EQ(DrawnTexts(*chart, Drawn::Legend), names);
                EXPECT_TRUE(places.isEmpty());
            } else {
                EXPECT_EQ(DrawnTexts(*chart, Drawn::Legend), QStringList{u"금액"_s});
                EXPECT_EQ(DrawnTexts(*chart, Drawn::PlaceName), names); // whole, under the bars
                const QRectF plot = ChartOf(*chart)->plotArea();
                for (int k = 0; k < places.size(); ++k) {
                    EXPECT_GE(places[k].rect.top(), plot.bottom()) << k;
                    EXPECT_NEAR(places[k].rect.center().x(), plot.left() + (k + 0.5) * plot.width() / names.size(), 1)
                        << k;
                }
            }
            const auto all = legend + labels + places;
            for (int i = 0; i < all.size(); ++i) {
                EXPECT_TRUE(QRectF(inside).contains(all[i].rect)) << all[i].text.toStdString();
                for (int j = i + 1; j < all.size(); ++j)
                    EXPECT_FALSE(all[i].rect.intersects(all[j].rect))
                        << all[i].text.toStdString() << " / " << all[j].text.toStdString();
            }
            if (pie) {
                // Most slices named beside the pie; a name cut short there
                // ends in "…" and still begins as the slice's name.
                EXPECT_GE(labels.size(), 10);
                QPieSeries* series = Pie(*chart);
                ASSERT_NE(series, nullptr);
                const QList<QPieSlice*> slices = series->slices();
                for (const auto& l : labels) {
                    const auto it = std::find_if(slices.begin(), slices.end(), [&](QPieSlice* s) {
                        return s->label() == l.text
                            || (l.text.endsWith(u'…') && s->label().startsWith(l.text.chopped(1)));
                    });
                    ASSERT_NE(it, slices.end()) << l.text.toStdString();
                    const bool right = std::fmod((*it)->startAngle() + (*it)->angleSpan() / 2, 360.0) < 180;
                    EXPECT_EQ(l.rect.center().x() > inside.center().x(), right) << l.text.toStdString();
                }
                if (size.width() >= 760) {
                    EXPECT_EQ(labels.size(), names.size());
                }
            } else {
                QCategoryAxis* axis = ValueAxis(*chart);
                ASSERT_NE(axis, nullptr);
                EXPECT_EQ(axis->titleText(), u"원"_s);
                EXPECT_TRUE(axis->categoriesLabels().contains(u"6,000,000"_s))
                    << axis->categoriesLabels().join(u' ').toStdString();
            }
            SaveRender(*chart, u"long-names-%1-%2"_s.arg(pie ? u"pie"_s : u"bar"_s).arg(size.width()));
        }
    }
    // A bar chart of a series per category (layout A): the legend holds
    // every name whole.
    CChartData perRow;
    perRow.monthly = false;
    perRow.AddLabel(u"금액"_s);
    for (int i = 0; i < names.size(); ++i)
        perRow.AddSeries(names[i])->append(values[i]);
    auto chart = ShowChart(perRow, QSize(640, 480));
    EXPECT_EQ(DrawnTexts(*chart, Drawn::Legend), names);
    SaveRender(*chart, u"long-names-series-640"_s);

    // On paper: the pie and the bars each one page (kept as PNGs).
    for (bool pie : {true, false}) {
        data.pie = pie;
        auto shown = ShowChart(data);
        const QString name = pie ? u"chart-long-names-pie"_s : u"chart-long-names-bar"_s;
        printtest::TestPrintService service(name);
        shown->Item<QPushButton>(ChartId::Print)->click();
        EXPECT_EQ(printtest::PdfPages(service.output), 1);
        printtest::Run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"110"_s, u"-singlefile"_s, service.output,
                                      printtest::OutDir() + u'/' + name});
    }
}

TEST_F(ChartTest, TwelveMonthsAsPieShowYearSumsAndTheAxisIsInTenThousands)
{
    PickKind(*dlg, 2);
    auto data = dlg->MakeChartData(CDlgReport::ChartMenuDismissed);
    auto chart = ShowChart(*data);
    ASSERT_NE(Bars(*chart), nullptr);
    EXPECT_EQ(Bars(*chart)->count(), 3);
    EXPECT_EQ(Bars(*chart)->barSets()[0]->count(), 12);
    QCategoryAxis* axis = ValueAxis(*chart);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->titleText(), u"만원"_s);
    EXPECT_DOUBLE_EQ(axis->max(), 1.1 * 124.65);
    chart->Item<QPushButton>(ChartId::Change)->click();
    QPieSeries* pie = Pie(*chart);
    ASSERT_NE(pie, nullptr);
    // 주거 has nothing this year: no slice.
    EXPECT_EQ(MarkerLabels(*chart), (QStringList{u"식비"_s, u"교통"_s}));
    EXPECT_DOUBLE_EQ(pie->slices()[0]->value(), 128.65);
    EXPECT_DOUBLE_EQ(pie->slices()[1]->value(), 0.375);
}

TEST_F(ChartTest, AllNegativeAndAllZeroAxes)
{
    CChartData data;
    data.monthly = false;
    data.title = u"음수"_s;
    data.AddLabel(u"가"_s);
    data.AddLabel(u"나"_s);
    *data.AddSeries(u"금액"_s) << -100 << -50;
    auto chart = ShowChart(data);
    QCategoryAxis* axis = ValueAxis(*chart);
    ASSERT_NE(axis, nullptr);
    EXPECT_DOUBLE_EQ(axis->min(), -110);
    EXPECT_DOUBLE_EQ(axis->max(), 0);
    EXPECT_FALSE(axis->categoriesLabels().contains(u"-0"_s));
    EXPECT_TRUE(axis->categoriesLabels().contains(u"0"_s));
    chart->Item<QPushButton>(ChartId::Change)->click();
    ASSERT_NE(Pie(*chart), nullptr);
    EXPECT_EQ(Pie(*chart)->count(), 0);

    CChartData zero;
    zero.monthly = false;
    zero.AddLabel(u"가"_s);
    *zero.AddSeries(u"금액"_s) << 0;
    chart = ShowChart(zero);
    axis = ValueAxis(*chart);
    ASSERT_NE(axis, nullptr);
    EXPECT_DOUBLE_EQ(axis->min(), 0);
    EXPECT_DOUBLE_EQ(axis->max(), 1);
}

// ---- the window --------------------------------------------------------------

TEST_F(ChartTest, WindowKeepsItsPlaceAndTheChartBelowTheButtons)
{
    PickKind(*dlg, 0);
    auto data = dlg->MakeChartData(CDlgReport::ChartPie);
    auto chart = ShowChart(*data, QSize(640, 480));
    EXPECT_EQ(chart->windowTitle(), u"차트"_s);
    EXPECT_TRUE(chart->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(chart->ChartWidget()->geometry(), QRect(0, 40, 640, 440));
    for (ChartId id : {ChartId::Preview, ChartId::Print, ChartId::Change}) {
        QWidget* b = chart->GetDlgItem(id);
        ASSERT_NE(b, nullptr);
        EXPECT_LE(b->geometry().bottom(), 40) << int(id);
    }
    chart->resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(chart->ChartWidget()->geometry(), QRect(0, 40, 700, 460));

    // Closed with the close box: the place is written; the next chart opens there.
    chart->move(30, 40);
    const QRect closedAt = chart->geometry();
    chart->close();
    const IniRect stored = CIniSection(u"LastPos"_s, GetDataFilePath(u"Sorami.ini"_s)).GetRect(u"rcChart"_s);
    EXPECT_EQ(stored, (IniRect{closedAt.left(), closedAt.top(), closedAt.left() + closedAt.width(),
                               closedAt.top() + closedAt.height()}));
    auto again = std::make_unique<CDlgChart>(data.get());
    again->show();
    QApplication::processEvents();
    EXPECT_EQ(again->geometry(), closedAt);
    again->reject();

    // A place off every screen is brought back onto one.
    CIniSection(u"LastPos"_s, GetDataFilePath(u"Sorami.ini"_s)).WriteRect(u"rcChart"_s, IniRect{9000, 9000, 9600, 9400});
    auto moved = std::make_unique<CDlgChart>(data.get());
    moved->show();
    QApplication::processEvents();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(avail.contains(moved->geometry().topLeft())) << moved->geometry().x() << "," << moved->geometry().y();
    EXPECT_EQ(moved->size(), QSize(600, 400).boundedTo(avail.size()));
    moved->reject();
}

// A chart is built at the size its window opens with, at its first opening
// and where the window was last closed (at another size than the first
// opening's): its texts are laid out at that size alone, never first at the
// window's size before it took its place; and a new size lays them out once.
TEST_F(ChartTest, TheChartIsLaidOutAtTheSizeItsWindowOpensWith)
{
    for (const int kind : {1, 3}) {
        PickKind(*dlg, kind);
        auto data = dlg->MakeChartData(kind == 1 ? CDlgReport::ChartPie : CDlgReport::ChartMenuDismissed);
        CIniSection place(u"LastPos"_s, GetDataFilePath(u"Sorami.ini"_s));
        QSize firstSize;
        for (const IniRect& last : {IniRect{}, IniRect{20, 30, 20 + 520, 30 + 380}}) {
            place.WriteRect(u"rcChart"_s, last);
            CDlgChart chart(data.get());
            chart.show();
            QApplication::processEvents();
            const QSizeF size = chart.ChartWidget()->size();
            const QList<QSizeF> sizes = chart.Engine()->LayoutSizes();
            // Once as it is drawn, once more when Qt has placed its plot.
            EXPECT_GE(sizes.size(), 1) << kind;
            EXPECT_LE(sizes.size(), 2) << kind;
            EXPECT_EQ(sizes.count(size), sizes.size()) << kind << (last.IsEmpty() ? " first opening" : " again");
            if (last.IsEmpty())
                firstSize = chart.ChartWidget()->size();
            else
                EXPECT_NE(chart.ChartWidget()->size(), firstSize);

            // Taller, the legend and the names keep their room: one layout.
            chart.resize(chart.width(), chart.height() + 40);
            QApplication::processEvents();
            const QList<QSizeF> resized = chart.Engine()->LayoutSizes();
            ASSERT_EQ(resized.size(), sizes.size() + 1) << kind;
            EXPECT_EQ(resized.last(), QSizeF(chart.ChartWidget()->size())) << kind;
            chart.reject();
        }
    }
}

// The chart window opens inside the screen with its frame, at its first
// opening centred over the window it was asked from, else where it was
// closed, brought in where that was at the screen's edge: on a screen of
// 800x600 its title bar, with the close box, is on the screen. CTest runs it
// once more on such a screen under a window manager, which draws the frame.
TEST_F(ChartTest, TheWindowLiesOnTheScreenWithItsFrame)
{
    PickKind(*dlg, 0);
    auto data = dlg->MakeChartData(CDlgReport::ChartPie);
    QMainWindow main;
    main.setGeometry(100, 40, 600, 540);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const struct {
        const char* when;
        IniRect closedAt; // empty: never closed
        bool centred;     // over the window that asked
    } cases[] = {{"first opening", IniRect{}, true},
                 {"closed at the top-left corner", IniRect{0, 0, 760, 560}, false},
                 {"closed at the bottom-right corner", IniRect{40, 40, 800, 600}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        CIniSection(u"LastPos"_s, GetDataFilePath(u"Sorami.ini"_s)).WriteRect(u"rcChart"_s, c.closedAt);
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        CDlgChart chart(data.get(), nullptr);
        QRect outer, inner;
        sorami::test::OnNextModal([&](QWidget*) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
            // The window manager frames the window a moment after it shows
            // (longer on a busy machine); the frame is read from it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return sorami::test::FramedByWindowManager(&chart); }, 20000));
            inner = chart.geometry();
            outer = sorami::test::OuterFromWindowManager(&chart);
            chart.reject();
        });
        chart.DoModal();
        const QRect avail = main.screen()->availableGeometry();
        EXPECT_TRUE(avail.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                                           << outer.height() << " on " << avail.width() << "x" << avail.height();
        if (c.centred) {
            EXPECT_LE(std::abs(inner.center().x() - main.geometry().center().x()), 1);
        }
    }
}

// ---- renders and print ---------------------------------------------------------

// Every kind of chart rendered offscreen to PNG (build folder, screenshots/).
TEST_F(ChartTest, RendersOfEveryChartKind)
{
    PickKind(*dlg, 1);
    auto pieB = dlg->MakeChartData(CDlgReport::ChartPie);
    SaveRender(*ShowChart(*pieB), u"pie-by-label"_s);
    auto barA = dlg->MakeChartData(CDlgReport::ChartBar);
    auto chartA = ShowChart(*barA);
    SaveRender(*chartA, u"bar-series-per-row"_s);
    chartA->OnChangeChart();
    SaveRender(*chartA, u"pie-by-series-toggled"_s);
    auto barB = dlg->MakeChartData(CDlgReport::ChartMenuDismissed);
    SaveRender(*ShowChart(*barB, QSize(520, 380)), u"bar-one-series-small"_s);

    PickKind(*dlg, 3);
    auto months = dlg->MakeChartData(CDlgReport::ChartMenuDismissed);
    auto monthly = ShowChart(*months, QSize(1200, 700));
    SaveRender(*monthly, u"twelve-months"_s);
    monthly->OnChangeChart();
    SaveRender(*monthly, u"twelve-months-as-pie"_s);
    PickKind(*dlg, 4);
    auto properties = dlg->MakeChartData(CDlgReport::ChartMenuDismissed);
    SaveRender(*ShowChart(*properties, QSize(1200, 700)), u"properties"_s);

    CChartData negative;
    negative.monthly = false;
    negative.title = u"모두 음수"_s;
    for (const QString& l : {u"환불"_s, u"취소"_s, u"조정"_s})
        negative.AddLabel(l);
    *negative.AddSeries(u"금액"_s) << -12000 << -3500.5 << -800;
    SaveRender(*ShowChart(negative), u"all-negative"_s);

    // The whole window once, buttons included.
    auto window = ShowChart(*pieB);
    sorami::test::ExpectShowsWell(&*window);
    window->grab().save(ScreenshotDir() + u"/chart-window.png"_s);
}

// A chart printed: one PDF page with the picture inside the page.
TEST_F(ChartTest, PrintedChartIsOnePageWithInkInsideIt)
{
    PickKind(*dlg, 0);
    auto data = dlg->MakeChartData(CDlgReport::ChartPie);
    auto chart = ShowChart(*data);
    printtest::TestPrintService service(u"chart-print"_s);
    chart->Item<QPushButton>(ChartId::Print)->click();
    EXPECT_EQ(service.choices, 1);
    ASSERT_EQ(printtest::PdfPages(service.output), 1);
    const QString png = printtest::OutDir() + u"/chart-print"_s;
    printtest::Run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"50"_s, u"-singlefile"_s, service.output, png});
    QImage img(png + u".png"_s);
    ASSERT_FALSE(img.isNull());
    // ink: the drawing; picture: anything not white (the chart's own
    // background is nearly white, its frame shows).
    QRect ink, picture;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            if (g < 200)
                ink |= QRect(x, y, 1, 1);
            if (g < 252)
                picture |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(ink.isEmpty());
    // Centred across the page near its top, 85 % of the page wide, clear of
    // the edges.
    EXPECT_GT(ink.left(), 0);
    EXPECT_LT(ink.right(), img.width() - 1);
    EXPECT_GT(ink.top(), 0);
    EXPECT_LT(ink.bottom(), img.height() / 2);
    EXPECT_NEAR((ink.left() + ink.right()) / 2.0, img.width() / 2.0, img.width() * 0.05);
    EXPECT_TRUE(picture.contains(ink));
    EXPECT_GT(ink.width(), img.width() / 5);

    // The preview: one page.
    service.SetOutput(printtest::OutFile(u"chart-preview"_s));
    chart->Item<QPushButton>(ChartId::Preview)->click();
    EXPECT_EQ(service.pageSetups, 1);
    ASSERT_TRUE(service.preview);
    EXPECT_EQ(service.preview->PageCount(), 1);
    service.preview->Action(u"close"_s)->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The chart window is modal; its preview opens over it (a modal window of
// its own, the chart window its transient parent) and takes the user's
// clicks: the chart window waits while it is open, a real click on the
// preview's close button ends the preview, and the chart window is usable
// again.
TEST_F(ChartTest, PreviewOpensOverTheModalChartAndTakesClicks)
{
    QMainWindow main;
    main.resize(600, 400);
    main.show();
    PickKind(*dlg, 0);
    auto data = dlg->MakeChartData(CDlgReport::ChartPie);
    printtest::TestPrintService service(u"chart-modal-preview"_s);
    // A click as the window system delivers it: a window under a modal one
    // does not get it.
    const auto click = [](QWidget* w) {
        QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), w->rect().center()));
    };
    CDlgChart chart(data.get(), nullptr);
    QWindow* over = nullptr;
    bool shown = false, waited = false, closed = false, mainBack = false;
    QWidget* setupOwner = nullptr;
    QWidget* printOwner = nullptr;
    sorami::test::OnNextModal([&](QWidget* w) {
        ASSERT_EQ(w, &chart);
        click(chart.GetDlgItem(ChartId::Preview));
        // Its page setup belonged to the chart window, so it stood above it
        // and left the main window where it was, under the chart.
        setupOwner = service.dialogOwner;
        ASSERT_TRUE(service.preview);
        CPrintPreviewFrame* preview = service.preview;
        shown = preview->isVisible();
        over = preview->windowHandle() ? preview->windowHandle()->transientParent() : nullptr;
        // While it is open the preview has the input: the chart window waits.
        click(chart.GetDlgItem(ChartId::Change));
        waited = chart.Engine()->IsPie();
        auto* bar = preview->findChild<QToolBar*>(u"previewToolBar"_s);
        ASSERT_NE(bar, nullptr);
        click(bar->widgetForAction(preview->Action(u"close"_s)));
        closed = !service.preview || !service.preview->isVisible();
        mainBack = main.isVisible();
        click(chart.GetDlgItem(ChartId::Change)); // the chart window still answers
        // So does the printer dialog of its print button.
        service.chooseAnswer = false;
        service.dialogOwner = nullptr;
        click(chart.GetDlgItem(ChartId::Print));
        printOwner = service.dialogOwner;
        chart.reject();
    });
    chart.DoModal();
    EXPECT_TRUE(shown);
    EXPECT_EQ(over, chart.windowHandle());
    EXPECT_TRUE(waited);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(mainBack);
    EXPECT_FALSE(chart.Engine()->IsPie()); // the click on "차트변경" reached it
    EXPECT_EQ(setupOwner, &chart);
    EXPECT_EQ(printOwner, &chart);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The contrast of a colour against white (WCAG's relative luminance).
double ContrastOnWhite(QColor c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    return 1.05 / (l + 0.05);
}

// How far apart two colours look (the "redmean" weighting of the RGB distance).
double ColourDistance(QColor a, QColor b)
{
    const double r = (a.red() + b.red()) / 2.0;
    const double dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
    return std::sqrt((2 + r / 256) * dr * dr + 4 * dg * dg + (2 + (255 - r) / 256) * db * db);
}

} // namespace

// A pie of many slices (59 low categories) can be read by its colours: each
// legend entry's mark, as the picture shows it, stands out against the white
// page and from every other mark, and is its slice's colour; the same for
// the bars of a chart with a series per row.
TEST_F(ChartTest, ManySlicesHaveColoursThatStandApartOnWhite)
{
    for (const bool pie : {true, false}) {
        SCOPED_TRACE(pie);
        CChartData data;
        data.monthly = false;
        data.pie = pie;
        QList<double>* amounts = pie ? data.AddSeries(u"금액"_s) : nullptr;
        if (!pie)
            data.AddLabel(u"금액"_s);
        for (int i = 0; i < 59; ++i) {
            const QString name = u"소분류%1"_s.arg(i + 1);
            if (pie) {
                data.AddLabel(name);
                amounts->append(100000.0 / (i + 1));
            } else {
                data.AddSeries(name)->append(100000.0 / (i + 1));
            }
        }
        auto chart = ShowChart(data, QSize(1000, 760));
        const QList<Drawn> legend = DrawnOf(*chart, Drawn::Legend);
        ASSERT_EQ(legend.size(), 59);
        const QImage picture = chart->ChartImage();
        SaveRender(*chart, pie ? u"pie-59-colours"_s : u"bar-59-colours"_s);
        QList<QColor> marks;
        for (const Drawn& entry : legend)
            marks.append(picture.pixelColor(int(entry.rect.left()) + 2, int(entry.rect.center().y())));
        for (int i = 0; i < marks.size(); ++i) {
            EXPECT_GE(ContrastOnWhite(marks[i]), 3.0) << legend[i].text.toStdString() << ' ' << marks[i].name().toStdString();
            for (int j = i + 1; j < marks.size(); ++j)
                EXPECT_GE(ColourDistance(marks[i], marks[j]), 30.0)
                    << legend[i].text.toStdString() << " / " << legend[j].text.toStdString();
        }
        if (pie) {
            const QList<QPieSlice*> slices = Pie(*chart)->slices();
            ASSERT_EQ(slices.size(), 59);
            for (int i = 0; i < 59; ++i)
                EXPECT_EQ(slices[i]->brush().color().rgb(), marks[i].rgb()) << i;
        }
    }
}
