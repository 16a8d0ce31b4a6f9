#include "screens/reports/DlgReport.h"

#include "screens/Services.h"
#include "screens/ShellContext.h"
#include "screens/export/ExportList.h"
#include "screens/reports/ChartData.h"
#include "screens/reports/DlgChart.h"
#include "screens/reports/ReportList.h"

#include "DB/ReportDao.h"
#include "controls/Appearance.h"
#include "controls/DbListCtrl.h"
#include "controls/ListHelpers.h"
#include "controls/PeriodNav.h"
#include "controls/SmallDialogs.h"
#include "core/AppServices.h"
#include "core/FormatString.h"
#include "core/IniFile.h"
#include "core/Utility.h"
#include "print/ListCtrlPrint.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace {

struct KindRow {
    const char16_t* text;
    int code;
};

// The list box order; positions 7 and 8 carry the codes 8 and 7.
const KindRow kKinds[10] = {
    {u"기간별 대분류 합계", 0},        {u"기간별 소분류 합계", 1},        {u"1년단위 월별 대분류 합계", 2},
    {u"1년단위 월별 소분류 합계", 3},  {u"1년단위 거래 속성별 합계", 4},  {u"대차 대조표", 5},
    {u"손익계산서(대분류/거래)", 6},   {u"손익계산서(대분류/요약)", 8},   {u"손익계산서(지출속성/거래)", 7},
    {u"손익계산서(지출속성/요약)", 9},
};

constexpr ReportId kStartEdit = ReportId::StartDate;
constexpr ReportId kEndEdit = ReportId::EndDate;

QSet<int> ExportColumns(int position)
{
    switch (position) {
    case 0:
        return {1};
    case 1:
        return {2};
    case 2:
    case 3:
    case 4: {
        QSet<int> set;
        for (int c = position == 3 ? 2 : 1; c <= 99; ++c)
            set.insert(c);
        return set;
    }
    case 5:
        return {2, 6};
    default:
        return {3, 7};
    }
}

} // namespace

CDlgReport::CDlgReport(QWidget* parent) : CResizingDialog(IDD, parent)
{
    if (parent)
        setWindowFlags(Qt::Widget);
    SetRememberSize(false);
    auto* outer = new QVBoxLayout(this);

    // The period, the type and the buttons.
    auto* top = new QHBoxLayout;
    auto* period = new QGroupBox(u"기간설정"_s, this);
    auto* pl = new QHBoxLayout(period);
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, period);
        pl->addWidget(l);
    };
    auto dateEdit = [&](ReportId id) {
        auto* e = new QLineEdit(period);
        SetId(e, id);
        e->setReadOnly(true);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(u"0000-00-00"_s) + 16);
        e->setMaximumWidth(e->minimumWidth() + 20);
        pl->addWidget(e);
        return e;
    };
    auto small = [&](ReportId id, const QString& text) {
        QPushButton* b = MakeButton(period, id, text);
        pl->addWidget(b);
        return b;
    };
    label(u"시작일"_s);
    m_start = dateEdit(kStartEdit);
    QPushButton* pickStart = small(ReportId::PickStart, u".."_s);
    label(u"끝일"_s);
    m_end = dateEdit(kEndEdit);
    QPushButton* pickEnd = small(ReportId::PickEnd, u".."_s);
    for (QPushButton* b : {pickStart, pickEnd})
        b->setMaximumWidth(28);
    QPushButton* prev = small(ReportId::PrevMonth, u"<< 이전달"_s);
    QPushButton* next = small(ReportId::NextMonth, u"다음달 >>"_s);
    QPushButton* current = small(ReportId::ThisMonth, u"이번달"_s);
    top->addWidget(period);
    top->addStretch(1);
    outer->addLayout(top);

    // The type, then the buttons.
    auto* second = new QHBoxLayout;
    auto* typeBox = new QHBoxLayout;
    const ReportId typeIds[3] = {ReportId::Income, ReportId::Expense, ReportId::Transfer};
    const char16_t* typeTexts[3] = {u"수입", u"지출", u"이체"};
    auto* types = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_types[i] = new QRadioButton(QString::fromUtf16(typeTexts[i]), this);
        SetId(m_types[i], typeIds[i]);
        types->addButton(m_types[i], i);
        typeBox->addWidget(m_types[i]);
    }
    second->addLayout(typeBox);
    second->addStretch(1);
    QPushButton* print = MakeButton(this, ReportId::Print, u"인 쇄"_s);
    m_chart = MakeButton(this, ReportId::Chart, u"차 트"_s);
    m_extras = MakeButton(this, ReportId::Extras, u"부가기능 ▼"_s);
    QPushButton* help = MakeButton(this, ReportId::Help, u"? (도움말)"_s);
    QPushButton* exportButton = MakeButton(this, ReportId::Export, u"내보내기"_s);
    for (QPushButton* b : {print, m_chart, m_extras, help, exportButton})
        second->addWidget(b);
    outer->addLayout(second);

    // The kinds and years at the left, the report at the right.
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_kinds = new QListWidget(this);
    SetId(m_kinds, ReportId::Kinds);
    m_kinds->setFixedWidth(m_kinds->fontMetrics().horizontalAdvance(u"손익계산서(지출속성/요약)"_s) + 28);
    left->addWidget(m_kinds, 1);
    m_years = new QListWidget(this);
    SetId(m_years, ReportId::Years);
    m_years->setFixedWidth(m_kinds->width());
    m_years->setMaximumHeight(10 * m_years->fontMetrics().height() + 12);
    m_years->hide();
    left->addWidget(m_years);
    body->addLayout(left);
    m_list = new CDbListCtrl(this);
    SetId(m_list, ReportId::List);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    body->addWidget(m_list, 1);
    outer->addLayout(body, 1);

    connect(pickStart, &QPushButton::clicked, this, [this] {
        if (ui::PickDateForEdit(this, kStartEdit))
            Refresh();
    });
    connect(pickEnd, &QPushButton::clicked, this, [this] {
        if (ui::PickDateForEdit(this, kEndEdit))
            Refresh();
    });
    connect(prev, &QPushButton::clicked, this, [this] {
        if (ui::ShiftPeriodBack(this, kStartEdit, kEndEdit, false))
            Refresh();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        if (ui::ShiftPeriodForward(this, kStartEdit, kEndEdit, false))
            Refresh();
    });
    connect(current, &QPushButton::clicked, this, [this] {
        ui::ShowAccountingPeriod(this, kStartEdit, kEndEdit);
        Refresh();
    });
    connect(types, &QButtonGroup::idClicked, this, [this](int) { Refresh(); });
    connect(m_kinds, &QListWidget::currentRowChanged, this, [this](int) { OnKindChanged(); });
    connect(m_years, &QListWidget::currentRowChanged, this, [this](int) { Refresh(); });
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(m_chart, &QPushButton::clicked, this, [this] { OnChart(); });
    connect(m_extras, &QPushButton::clicked, this, [this] { OnExtras(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint&) { OnListRightClick(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnListDoubleClick(); });
    connect(m_list->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ShowRowNames(); });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_room.reset(); // the user sizes the columns now
    });
    resize(1000, 600);
}

CDlgReport::~CDlgReport() = default;

bool CDlgReport::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    {
        const QSignalBlocker block(m_kinds);
        for (const KindRow& k : kKinds) {
            auto* item = new QListWidgetItem(QString::fromUtf16(k.text), m_kinds);
            item->setData(Qt::UserRole, k.code);
        }
    }
    // Every row 18 pixels high; grid lines, movable columns, whole rows.
    m_list->verticalHeader()->setMinimumSectionSize(10);
    m_list->verticalHeader()->setDefaultSectionSize(18);
    m_list->SetGridLines(true);
    m_list->horizontalHeader()->setSectionsMovable(true);

    ui::ShowAccountingPeriod(this, kStartEdit, kEndEdit);
    Refresh(); // nothing selected yet: nothing to fill
    {
        const QSignalBlocker block(m_kinds);
        m_kinds->setCurrentRow(0);
    }
    m_types[1]->setChecked(true);
    for (int c = 2; c <= 14; ++c)
        m_list->SetMoneyColumn(c);
    Refresh();
    m_list->SetMoneyColumn(1);

    {
        const QSignalBlocker block(m_years);
        const int year = Today().year();
        for (int y = year; y > year - 9; --y)
            m_years->addItem(FormatString(u"%d 년"_s, y));
        m_years->setCurrentRow(0);
    }
    GetFontManager().RegisterWindow(this);
    return true;
}

int CDlgReport::Position() const { return m_kinds->currentRow(); }

int CDlgReport::KindCode() const
{
    const QListWidgetItem* item = m_kinds->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

int CDlgReport::GetEntryType() const
{
    for (int i = 0; i < 3; ++i)
        if (m_types[i]->isChecked())
            return i;
    return -1;
}

int CDlgReport::GetSelectedYear() const
{
    const QListWidgetItem* item = m_years->currentItem();
    return item ? LeadingInt(item->text()) : 0;
}

bool CDlgReport::ReadPeriod(int& sy, int& sm, int& sd, int& ey, int& em, int& ed, bool) const
{
    _tagDateRange r;
    if (!GetDateRange(m_start->text(), m_end->text(), r))
        return false;
    sy = r.startYear;
    sm = r.startMonth;
    sd = r.startDay;
    ey = r.endYear;
    em = r.endMonth;
    ed = r.endDay;
    return true;
}

void CDlgReport::Refresh()
{
    if (!IsInitialised())
        return; // the set-up refreshes
    m_list->ClearSortMark();
    m_list->DeleteAllItems();
    m_room.reset();
    m_list->verticalHeader()->hide();
    // The list's content is new: its empty group names are not filled.
    m_highNamesFilled = false;
    const int type = GetEntryType();
    if (Position() < 0)
        return;
    const int code = KindCode();
    int sy = 0, sm = 0, sd = 0, ey = 0, em = 0, ed = 0;
    if (!ReadPeriod(sy, sm, sd, ey, em, ed, true))
        return;

    ReportGrid grid;
    switch (code) {
    case 0:
    case 1:
        ReportDao::FillItemTotals(sy, sm, sd, ey, em, ed, type, code == 1, &grid);
        break;
    case 2:
    case 3:
        ReportDao::FillYearItemReport(GetSelectedYear(), type, code == 2, &grid);
        break;
    case 4:
        ReportDao::FillPropertyReport(GetSelectedYear(), &grid);
        break;
    case 5:
        ReportDao::FillBalanceSheet(&grid);
        break;
    case 6:
        ReportDao::FillIncomeExpenseDetail(sy, sm, sd, ey, em, ed, &grid);
        break;
    case 7:
        ReportDao::FillPropertyDetail(sy, sm, sd, ey, em, ed, &grid);
        break;
    case 8:
        ReportDao::FillItemSums(sy, sm, sd, ey, em, ed, &grid);
        break;
    case 9:
        ReportDao::FillPropertyItemSums(sy, sm, sd, ey, em, ed, &grid);
        break;
    default:
        return;
    }
    // A failed fill has reported its error; what it filled is shown.
    reports::ShowReportGrid(grid, m_list);
    // A year report is named by its first column, or by its first two (the
    // low categories).
    m_list->SetRowNameColumns(0, code == 3 ? 2 : code == 2 || code == 4 ? 1 : 0);
    if (code >= 5) {
        m_room = std::make_unique<reports::ColumnRoom>(reports::MeasureColumnRoom(m_list));
        FitHalves();
    } else if (code >= 2) {
        ShowThisMonth();
    }
    ShowRowNames();
    // The fill's records are gone; a long report gives their memory back.
    ReleaseFreedMemory(m_list->GetItemCount());
}

void CDlgReport::FitHalves()
{
    if (!m_room)
        return;
    m_fitting = true;
    reports::FitColumns(m_list, *m_room, m_list->viewport()->width());
    m_fitting = false;
}

void CDlgReport::ShowThisMonth()
{
    int sy = 0, sm = 0, sd = 0, ey = 0, em = 0, ed = 0;
    GetAccountingPeriod(sy, sm, sd, ey, em, ed);
    QScrollBar* bar = m_list->horizontalScrollBar();
    if (GetSelectedYear() != sy) {
        m_list->doItemsLayout();
        bar->setValue(0);
        return;
    }
    // The months are the columns after the names (one name column, two for
    // the low categories). Twice: once scrolled, the rows' names take room
    // at the left.
    const int column = (KindCode() == 3 ? 2 : 1) + sm - 1;
    const QHeaderView* header = m_list->horizontalHeader();
    for (int pass = 0; pass < 2; ++pass) {
        m_list->doItemsLayout(); // the scroll range and the room of the moment
        bar->setValue(std::max(0, header->sectionPosition(column) + header->sectionSize(column)
                                      - m_list->viewport()->width()));
    }
}

void CDlgReport::ShowRowNames()
{
    const int code = KindCode();
    const bool yearReport = code >= 2 && code <= 4 && m_list->GetColumnCount() > 0;
    m_list->verticalHeader()->setVisible(yearReport && m_list->horizontalScrollBar()->value() > 0);
}

bool CDlgReport::eventFilter(QObject* watched, QEvent* event)
{
    // (The dialog filters every event of the program, the list's too; the
    // list may not be made yet.)
    if (event->type() == QEvent::Resize && m_list && watched == m_list->viewport())
        FitHalves();
    return CResizingDialog::eventFilter(watched, event);
}

void CDlgReport::OnKindChanged()
{
    const int pos = Position();
    if (pos == 0 || pos == 2 || pos == 4)
        m_list->SetMoneyColumn(1);
    else
        m_list->SetSortType(1, CDbListCtrl::SORT_TEXT);
    m_years->setVisible(pos >= 2 && pos <= 4);
    Refresh();
    m_highNamesFilled = false;
    m_chart->setEnabled(pos >= 0 && pos <= 4);
}

QString CDlgReport::GetReportTitle() const
{
    const int pos = Position();
    if (pos < 0)
        return QString();
    int sy = 0, sm = 0, sd = 0, ey = 0, em = 0, ed = 0;
    switch (pos) {
    case 0:
    case 1:
        if (!ReadPeriod(sy, sm, sd, ey, em, ed, true))
            return QString();
        return FormatString(u"%s분류 합계(%d/%d/%d ~ %d/%d/%d)"_s,
                            pos == 0 ? u"대"_s : u"소"_s, sy, sm, sd, ey, em, ed);
    case 2:
    case 3:
        return FormatString(u"%d년 월별 %s분류 합계"_s, GetSelectedYear(),
                            pos == 2 ? u"대"_s : u"소"_s);
    case 4:
        return FormatString(u"%d년 거래 속성별 합계"_s, GetSelectedYear());
    case 5: {
        const QDate today = Today();
        return FormatString(u"대차대조표 (%d년%d월%d일)"_s, today.year(), today.month(), today.day());
    }
    default:
        // Positions 6 to 9: the statement's name and the period.
        if (!ReadPeriod(sy, sm, sd, ey, em, ed, true))
            return QString();
        return FormatString(u"%s (%d/%d/%d ~ %d/%d/%d)"_s, m_kinds->item(pos)->text(), sy, sm, sd, ey,
                            em, ed);
    }
}

void CDlgReport::OnPrint()
{
    QString title = GetReportTitle();
    if (title.isNull())
        title = u""_s; // printed untitled, not with the stored title
    PrintListCtrl(this, PrintedList(), title);
}

void CDlgReport::OnFilePrint() { PrintListCtrlNow(this, PrintedList()); }

ListSnapshot CDlgReport::PrintedList()
{
    if (!m_room)
        return ListSnapshot::FromList(m_list);
    m_fitting = true;
    for (int c = 0; c < m_list->GetColumnCount() && c < int(m_room->natural.size()); ++c)
        m_list->SetColumnWidth(c, m_room->natural[size_t(c)]);
    ListSnapshot list = ListSnapshot::FromList(m_list);
    m_fitting = false;
    FitHalves();
    return list;
}

void CDlgReport::OnExport()
{
    const int pos = Position();
    if (pos < 0)
        return;
    screens::ExportListCtrl(this, m_list, GetReportTitle(), ExportColumns(pos));
}

void CDlgReport::OnHelp() { ShowHelp(4); }

int CDlgReport::FirstAmountColumn() const
{
    const int pos = Position();
    return (pos == 0 || pos == 2 || pos == 4) ? 1 : 2;
}

void CDlgReport::FillEmptyHighNames()
{
    if (m_highNamesFilled)
        return;
    QString last;
    const int n = m_list->GetItemCount();
    for (int r = 0; r < n; ++r) {
        const QString text = m_list->GetItemText(r, 0);
        if (text.isEmpty())
            m_list->SetItemText(r, 0, last);
        else
            last = text;
    }
    m_highNamesFilled = true;
}

void CDlgReport::OnExtras()
{
    const int pos = Position();
    QList<screens::PopupMenuEntry> entries;
    if (pos >= 0 && pos <= 3)
        entries.append({.text = u"비어있는 대분류 채우기"_s, .id = 1});
    entries.append({.text = u"선택된 라인 지우기(화면에서만 지우는것임)"_s, .id = 3});
    entries.append({.text = u"금액이 없는 라인 지우기(화면에서만 지우는것임)"_s, .id = 4});
    const int id = screens::Shell().PopupMenuAt(this, entries, m_extras->mapToGlobal(m_extras->rect().bottomLeft()));
    switch (id) {
    case 1:
        FillEmptyHighNames();
        break;
    case 3:
        if (m_list->GetSelectedCount() > 0) {
            FillEmptyHighNames();
            DeleteSelectedRows(m_list, FirstAmountColumn());
        }
        break;
    case 4:
        if (DeleteEmptyRows(m_list, FirstAmountColumn(), true)) {
            FillEmptyHighNames();
            DeleteEmptyRows(m_list, FirstAmountColumn(), false);
        }
        break;
    default:
        break;
    }
}

bool CDlgReport::PreTranslateMessage(QObject* target, QEvent* event)
{
    const bool handled = CResizingDialog::PreTranslateMessage(target, event);
    // A press on the header may sort: the group names go onto their rows
    // first, so that no row is parted from its group's name.
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        QHeaderView* header = m_list->horizontalHeader();
        if (target == header || (target->isWidgetType() && header->isAncestorOf(static_cast<QWidget*>(target))))
            FillEmptyHighNames();
    }
    return handled;
}

namespace {

// Whether a row of a report by category has a detail view: a category's
// row or the "(항목 없음)" row, not the sums row.
bool HasDetail(qintptr itemData) { return itemData >= 0 || itemData == ReportDao::kNoItemData; }

} // namespace

void CDlgReport::OnListRightClick()
{
    const int pos = Position();
    if (pos < 0 || pos > 3)
        return;
    const QList<int> selected = m_list->GetSelectedRows();
    if (selected.isEmpty() || !HasDetail(m_list->GetItemData(selected.first())))
        return;
    const int key = int(m_list->GetItemData(selected.first()));
    if (screens::Shell().PopupMenu(this, {u"상세히 보기"_s}) == 0)
        ShowDetail(key, pos);
}

void CDlgReport::OnListDoubleClick()
{
    const int pos = Position();
    if (pos < 0 || pos > 3)
        return;
    const QList<int> selected = m_list->GetSelectedRows();
    if (selected.isEmpty() || !HasDetail(m_list->GetItemData(selected.first())))
        return;
    ShowDetail(int(m_list->GetItemData(selected.first())), pos);
}

void CDlgReport::ShowDetail(int categoryKey, int position)
{
    screens::TransDetailRequest request;
    if (!ReadPeriod(request.startYear, request.startMonth, request.startDay, request.endYear, request.endMonth,
                    request.endDay, true))
        return;
    if (position == 2 || position == 3) {
        const int year = GetSelectedYear();
        request.startYear = request.endYear = year;
        request.startMonth = request.startDay = 1;
        request.endMonth = 12;
        request.endDay = 31;
    }
    // The "(항목 없음)" row: the transactions it sums.
    if (categoryKey == ReportDao::kNoItemData) {
        request.uncategorised = true;
        request.type = GetEntryType();
    }
    request.high = position == 0 || position == 2;
    request.key = categoryKey;
    if (screens::RunTransDetail(nullptr, request))
        Refresh();
}

std::unique_ptr<CChartData> CDlgReport::MakeChartData(ChartChoice choice) const
{
    const int pos = Position();
    if (pos < 0 || pos > 4)
        return nullptr;
    QList<int> rows;
    const bool onlySelected = HasMultipleSelection(m_list);
    for (int r = 0; r < m_list->GetItemCount(); ++r)
        if (m_list->GetItemData(r) != -1 && (!onlySelected || m_list->IsItemSelected(r)))
            rows.append(r);

    // A row is named by its category; the row of the transactions without
    // one is named in its first column alone.
    const auto rowName = [this](int row, int labelColumn) {
        return m_list->GetItemText(row, m_list->GetItemData(row) == ReportDao::kNoItemData ? 0 : labelColumn);
    };

    // A row's amount in a column (none: 0).
    const auto amount = [this](int row, int column) {
        double value = 0;
        return m_list->GetItemValue(row, column, value) ? value : 0.0;
    };

    auto data = std::make_unique<CChartData>();
    data->title = GetReportTitle();
    if (pos >= 2) {
        // Twelve months, in ten thousands.
        for (int m = 1; m <= 12; ++m)
            data->AddLabel(FormatString(u"%d월"_s, m));
        const int labelColumn = pos == 3 ? 1 : 0;
        const int firstMonth = pos == 3 ? 2 : 1;
        for (int r : rows) {
            QList<double>* values = data->AddSeries(rowName(r, labelColumn));
            for (int m = 0; m < 12; ++m)
                values->append(amount(r, firstMonth + m) / 10000);
        }
        data->pie = false;
        data->monthly = true;
        data->valueCaption = u"만원"_s;
        return data;
    }
    const int labelColumn = pos;
    const int amountColumn = pos + 1;
    // "파이차트로": one series, a slice per row; "막대차트로": a series per
    // row; the menu dismissed: one series as bars.
    const bool layoutA = choice == ChartBar;
    if (layoutA) {
        data->AddLabel(u"금액"_s);
        for (int r : rows)
            data->AddSeries(rowName(r, labelColumn))->append(amount(r, amountColumn));
    } else {
        QList<double>* values = data->AddSeries(u"금액"_s);
        for (int r : rows) {
            data->AddLabel(rowName(r, labelColumn));
            values->append(amount(r, amountColumn));
        }
    }
    data->pie = choice == ChartPie;
    data->monthly = false;
    return data;
}

void CDlgReport::OnChart()
{
    const int pos = Position();
    if (pos < 0)
        return;
    if (pos >= 5) {
        AppMessageBox(m_kinds->item(pos)->text() + u"\n\n차트를 그릴 수 없는 리포트 입니다."_s, MB_OK);
        return;
    }
    ChartChoice choice = ChartMenuDismissed;
    if (pos <= 1) {
        const int pick = screens::Shell().PopupMenu(this, {u"파이차트로"_s, u"막대차트로"_s});
        choice = pick == 0 ? ChartPie : pick == 1 ? ChartBar : ChartMenuDismissed;
    }
    std::unique_ptr<CChartData> data = MakeChartData(choice);
    if (!data || data->labels.isEmpty() || data->seriesNames.isEmpty()) {
        AppMessageBox(u"데이타가 없어서 그래프를 그릴수 없습니다."_s, MB_OK);
        return;
    }
    CDlgChart dlg(data.get(), nullptr);
    dlg.DoModal();
}
