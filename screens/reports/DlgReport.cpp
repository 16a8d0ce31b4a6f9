/*
 * Fills a list with the report picked from a table of report kinds, for a period or a year and an
 * entry type, and lets the user print, export, chart and thin out the rows shown. Changes of kind,
 * type, year or period end in Refresh, which reads the controls into a request, has the kind's
 * fill function build a grid and shows it; changes of the data go through OnDataChanges to
 * UpdateRows, which writes new rows over the old ones. The kind's layout then decides what happens
 * to the columns: fitted to the window, scrolled to the current month or left alone. Three pieces
 * of state tie the methods together: m_filled (a report is shown), m_room (the natural column
 * widths of a Halves report) and m_highNamesFilled (empty group names have been written out).
 * Group names must be written out before rows are sorted or deleted, because a group's name may
 * stand on its first row alone.
 */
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
#include "controls/ListRowsInPlace.h"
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

namespace sorami::screens {

namespace {

using reports::ReportChart;
using reports::ReportDetail;
using reports::ReportKind;
using reports::ReportLayout;
using reports::ReportSpan;

constexpr ReportId kStartEdit = ReportId::StartDate;
constexpr ReportId kEndEdit = ReportId::EndDate;

} // namespace

CDlgReport::CDlgReport(QWidget* parent, std::span<const ReportKind> kinds)
    : CResizingDialog(IDD, parent), m_reportKinds(kinds)
{
    // With a parent the dialog is a plain child panel inside it; without these flags it would open
    // as a window of its own.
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
    // The dates are read-only, so they change through the pick, month and current-period buttons,
    // whose handlers refresh the report afterwards. The width is measured for a ten-character date
    // in the current font.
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
    // The group makes the three types exclusive. The index serves as button id and as place in
    // m_types, so GetEntryType returns 0, 1 or 2 in this same order.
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
    // The kinds do not wrap or resize: the list is fixed at its longest text plus 28 pixels, and
    // the year list below takes the same width.
    int widest = 0; // the widest line
    for (const ReportKind& k : m_reportKinds)
        widest = std::max(widest, m_kinds->fontMetrics().horizontalAdvance(QString::fromUtf16(k.text)));
    m_kinds->setFixedWidth(widest + 28);
    left->addWidget(m_kinds, 1);
    m_years = new QListWidget(this);
    SetId(m_years, ReportId::Years);
    m_years->setFixedWidth(m_kinds->width());
    m_years->setMaximumHeight(10 * m_years->fontMetrics().height() + 12);
    // Stays hidden until OnKindChanged meets a kind that spans a year.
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

    // A picker that returns false leaves the report as it is, which spares a needless query. The
    // same holds for the month buttons below.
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
    // idClicked comes from clicks and not from setChecked, so choosing the first type in
    // OnInitDialog does not refresh by itself.
    connect(types, &QButtonGroup::idClicked, this, [this](int) { Refresh(); });
    // Unlike a click, currentRowChanged is also emitted when the program sets the row.
    // OnInitDialog therefore blocks the signals of both lists while it fills them.
    connect(m_kinds, &QListWidget::currentRowChanged, this, [this](int) { OnKindChanged(); });
    connect(m_years, &QListWidget::currentRowChanged, this, [this](int) { Refresh(); });
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(m_chart, &QPushButton::clicked, this, [this] { OnChart(); });
    connect(m_extras, &QPushButton::clicked, this, [this] { OnExtras(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint&) { OnListRightClick(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnListDoubleClick(); });
    // Scrolling sideways can move the name columns out of view, so each move decides anew whether
    // the row names are shown at the left.
    connect(m_list->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ShowRowNames(); });
    // sectionResized also reports widths set by the program. Code that sets them raises m_fitting
    // first; any other resize ends the automatic fitting until the next Refresh measures again.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_room.reset(); // the user sizes the columns now
    });
    m_changes = DataChangeSubscription([this](const DataChanges& changes) { OnDataChanges(changes); });
    resize(1000, 600);
}

CDlgReport::~CDlgReport() = default;

// Sets the controls up in an order that fills the report once with a kind and a type chosen.
// Signals are blocked around each list, since otherwise every step would start a fill of its own.
bool CDlgReport::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    {
        const QSignalBlocker block(m_kinds);
        for (const ReportKind& k : m_reportKinds) {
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
        // Blocked because OnKindChanged would fill the report while no type is checked yet and
        // GetEntryType still gives -1.
        const QSignalBlocker block(m_kinds);
        m_kinds->setCurrentRow(0);
    }
    // Index 1 is the expense type, the one the report opens with.
    m_types[1]->setChecked(true);
    for (int c = 2; c <= 14; ++c)
        m_list->SetMoneyColumn(c);
    Refresh();
    // Column 1 holds an amount for some kinds and a second name for others; OnKindChanged sets it
    // again at each change of kind.
    m_list->SetMoneyColumn(1);

    {
        const QSignalBlocker block(m_years);
        // Nine years, newest first: in 2024 the lines run from 2024 down to 2016. GetSelectedYear
        // reads the number back from the line's text, so the text must begin with the year.
        const int year = Today().year();
        for (int y = year; y > year - 9; --y)
            m_years->addItem(FormatString(u"%d 년"_s, y));
        m_years->setCurrentRow(0);
    }
    GetFontManager().RegisterWindow(this);
    return true;
}

int CDlgReport::Position() const { return m_kinds->currentRow(); }

// The code stored with the current line, or -1 when no line is current.
int CDlgReport::KindCode() const
{
    const QListWidgetItem* item = m_kinds->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// The lines were added in the order of m_reportKinds, so the row is also the index into it.
// Without a current line the row is -1 and the result is null, which callers must check.
const ReportKind* CDlgReport::Kind() const
{
    const int pos = Position();
    return pos >= 0 && size_t(pos) < m_reportKinds.size() ? &m_reportKinds[size_t(pos)] : nullptr;
}

int CDlgReport::GetEntryType() const
{
    for (int i = 0; i < 3; ++i)
        if (m_types[i]->isChecked())
            return i;
    return -1;
}

// Takes the leading number of the line, so "2024 년" gives 2024; 0 when no year is current.
int CDlgReport::GetSelectedYear() const
{
    const QListWidgetItem* item = m_years->currentItem();
    return item ? LeadingInt(item->text()) : 0;
}

// Returns false when the two dates give no valid range, and then leaves the output arguments as
// they were.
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

// Gathers what a fill needs from the controls. The year is read for every kind, also for those
// that go by the period; on false the request is unchanged.
bool CDlgReport::ReadRequest(reports::ReportRequest& request) const
{
    if (!ReadPeriod(request.startYear, request.startMonth, request.startDay, request.endYear, request.endMonth,
                    request.endDay, true))
        return false;
    request.type = GetEntryType();
    request.year = GetSelectedYear();
    return true;
}

// Empties the list and fills it from scratch, which also forgets the sort order and hand-set
// state. Use UpdateRows when only the data has changed.
void CDlgReport::Refresh()
{
    if (!IsInitialised())
        return; // the set-up refreshes
    // Cleared before the early returns below: if the kind or the period is missing, the list stays
    // empty and UpdateRows knows there is nothing to renew.
    m_filled = false;
    m_list->ClearSortMark();
    m_list->DeleteAllItems();
    // The measured widths belong to the old columns. Were they kept, a resize would fit the next
    // report with them.
    m_room.reset();
    m_list->verticalHeader()->hide();
    // The list's content is new: its empty group names are not filled.
    m_highNamesFilled = false;
    const ReportKind* kind = Kind();
    if (!kind)
        return;
    reports::ReportRequest request;
    if (!ReadRequest(request))
        return;

    ReportGrid grid;
    kind->fill(request, &grid);
    // A failed fill has reported its error; what it filled is shown.
    reports::ShowReportGrid(grid, m_list);
    m_filled = true;
    // A year report's rows are named by the columns before its months.
    m_list->SetRowNameColumns(0, kind->layout == ReportLayout::Months ? kind->firstAmountColumn : 0);
    // Measured right after the fill, while the columns still have the widths the grid gave them.
    // FitHalves changes those widths, and PrintedList later needs the original ones.
    if (kind->layout == ReportLayout::Halves) {
        m_room = std::make_unique<reports::ColumnRoom>(reports::MeasureColumnRoom(m_list));
        FitHalves();
    } else if (kind->layout == ReportLayout::Months) {
        ShowThisMonth();
    }
    // Comes after the scrolling above, since the row names depend on where the scroll bar stands.
    ShowRowNames();
    // The fill's records are gone; a long report gives their memory back.
    ReleaseFreedMemory(m_list->GetItemCount());
}

namespace {

// Writes each row's group name into the rows below it that leave it empty;
// the rows written.
std::vector<int> FillGroupNames(std::vector<ListRow>& rows)
{
    std::vector<int> written;
    // The last name seen going down. Column 0 of "식비", "", "", "교통" becomes "식비", "식비", "식비", "교통"
    // and rows 1 and 2 are returned; empty rows above the first name stay empty.
    QString last;
    for (size_t r = 0; r < rows.size(); ++r) {
        const QString text = rows[r].cells.value(0);
        if (!text.isEmpty()) {
            last = text;
        } else if (!last.isEmpty()) {
            rows[r].cells.set(0, last);
            written.push_back(int(r));
        }
    }
    return written;
}

} // namespace

void CDlgReport::OnDataChanges(const DataChanges& changes)
{
    // A hidden panel is filled again when it is shown.
    if (!IsInitialised() || !isVisible() || m_updatePending)
        return;
    // What no report shows.
    const bool shown = std::any_of(changes.begin(), changes.end(), [](const DataChange& c) {
        return c.kind != DataKind::MobileInput && c.kind != DataKind::Memo && c.kind != DataKind::DayInfo
               && c.kind != DataKind::Scheduled;
    });
    if (!shown)
        return;
    // The writes of one step (a run of them under a dialog) update the list once.
    m_updatePending = true;
    // Queued, so the update runs once control is back in the event loop and later changes of the
    // same step are covered by it. With this as the context object, Qt drops the call if the
    // dialog is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the update, so that a change arriving during it asks for another one.
            // UpdateRows checks visibility and kind again, as both may have changed since the call
            // was queued.
            m_updatePending = false;
            UpdateRows();
        },
        Qt::QueuedConnection);
}

// Runs the same fill as Refresh but into a grid off the screen, then replaces the list's rows in
// place instead of emptying it.
void CDlgReport::UpdateRows()
{
    const ReportKind* kind = Kind();
    // A list that shows no report (no kind, a reversed period) has nothing to update.
    if (!IsInitialised() || !isVisible() || !kind || !m_filled)
        return;
    reports::ReportRequest request;
    if (!ReadRequest(request))
        return;
    ReportGrid grid;
    kind->fill(request, &grid);
    // The new rows fit the list only if each column has the same title and kind as before. The
    // loop stops at the first difference, and the report is then rebuilt with its new columns.
    bool sameColumns = grid.ColumnCount() == m_list->GetColumnCount();
    for (int c = 0; sameColumns && c < grid.ColumnCount(); ++c)
        sameColumns = grid.columns[c].header == m_list->GetColumnTitle(c) && grid.columns[c].kind == m_list->GetColumnKind(c);
    if (!sameColumns) {
        Refresh();
        return;
    }
    std::vector<ListRow> rows = std::move(grid.rows);
    const int columns = m_list->GetColumnCount();
    // A row may carry more cells than the list has columns; the surplus is cut so that it compares
    // equal to the row shown.
    for (ListRow& r : rows)
        if (r.cells.size() > columns)
            r.cells.resize(columns);
    // Group names the user had filled in stay filled.
    if (m_highNamesFilled)
        FillGroupNames(rows);
    // A row is known by its key and its names (a category's group name,
    // filled in or not, aside).
    const int names = std::min(kind->firstAmountColumn, columns);
    // Builds the text by which an old and a new row are matched. With two name columns, a row with
    // data 12 and the cells "식비" and "외식" gives "12", the separator and "외식", so a filled-in group
    // name makes no difference. Rows with negative data include column 0 too. The separator keeps
    // "ab" + "c" apart from "a" + "bc".
    const auto identity = [names](const ListRow& r) {
        QString id = QString::number(r.data);
        for (int c = r.data >= 0 ? 1 : 0; c < names; ++c)
            id += u'\x1f' + r.cells.value(c);
        return id;
    };
    // A negative sort column means the user has not sorted and the rows stand in the order of the
    // fill.
    const bool sorted = m_list->GetSortColumn() >= 0;
    const RowsReplaced done = ReplaceRowsInPlace(m_list, std::move(rows), identity, sorted);
    // A list the user sorted keeps its order: new and changed rows take their places.
    if (done.inserted + done.rewritten > 0)
        m_list->KeepSorted();
    ShowRowNames();
}

// Spreads the columns over the viewport's width. Does nothing without m_room, so it may be called
// for every kind and after the user has taken over the widths.
void CDlgReport::FitHalves()
{
    if (!m_room)
        return;
    // Without this flag the sectionResized handler would take these widths for the user's and drop
    // m_room.
    m_fitting = true;
    reports::FitColumns(m_list, *m_room, m_list->viewport()->width());
    m_fitting = false;
}

// Scrolls a year report so that the month in which the current accounting period starts is in
// view. Another year than that period's is shown from its first column.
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
    const ReportKind* kind = Kind();
    if (!kind)
        return;
    // The month counts from 1: with two name columns March is column 2 + 3 - 1 = 4.
    const int column = kind->firstAmountColumn + sm - 1;
    const QHeaderView* header = m_list->horizontalHeader();
    for (int pass = 0; pass < 2; ++pass) {
        // Puts the month's right edge at the viewport's right edge: a column ending at 900 in a
        // viewport 600 wide scrolls by 300, one ending at 500 not at all. sectionPosition takes
        // the column's own number, so it stays right when the user has moved columns.
        m_list->doItemsLayout(); // the scroll range and the room of the moment
        bar->setValue(std::max(0, header->sectionPosition(column) + header->sectionSize(column)
                                      - m_list->viewport()->width()));
    }
}

// The vertical header stands in for the name columns of a year report while the list is scrolled
// away from its left end; at the left end the columns themselves show the names.
void CDlgReport::ShowRowNames()
{
    const ReportKind* kind = Kind();
    const bool yearReport = kind && kind->layout == ReportLayout::Months && m_list->GetColumnCount() > 0;
    m_list->verticalHeader()->setVisible(yearReport && m_list->horizontalScrollBar()->value() > 0);
}

bool CDlgReport::eventFilter(QObject* watched, QEvent* event)
{
    // (The dialog filters every event of the program, the list's too; the
    // list may not be made yet.)
    if (event->type() == QEvent::Resize && m_list && watched == m_list->viewport())
        FitHalves();
    // The resize is only watched here and still goes on to the base class.
    return CResizingDialog::eventFilter(watched, event);
}

void CDlgReport::OnKindChanged()
{
    const ReportKind* kind = Kind();
    // With a single name column, column 1 is already an amount and sorts by value; otherwise it is
    // treated as text. Set before Refresh brings in the new rows.
    if (kind && kind->firstAmountColumn == 1)
        m_list->SetMoneyColumn(1);
    else
        m_list->SetSortType(1, CDbListCtrl::SORT_TEXT);
    m_years->setVisible(kind && kind->span == ReportSpan::Year);
    Refresh();
    m_highNamesFilled = false;
    m_chart->setEnabled(kind && kind->chart != ReportChart::NoChart);
}

// Returns a null string, not just an empty one, when there is no kind or the period cannot be
// read. OnPrint tests for that difference.
QString CDlgReport::GetReportTitle() const
{
    const ReportKind* kind = Kind();
    if (!kind)
        return QString();
    // The period is read (and a reversed one said) only for a title that
    // names it.
    reports::ReportRequest request;
    if (kind->span == ReportSpan::Period && !ReadPeriod(request.startYear, request.startMonth, request.startDay,
                                                        request.endYear, request.endMonth, request.endDay, true))
        return QString();
    request.year = GetSelectedYear();
    return reports::ReportTitle(*kind, request);
}

void CDlgReport::OnPrint()
{
    QString title = GetReportTitle();
    if (title.isNull())
        title = u""_s; // printed untitled, not with the stored title
    PrintListCtrl(this, PrintedList(), title);
}

void CDlgReport::OnFilePrint() { PrintListCtrlNow(this, PrintedList()); }

// A Halves report is squeezed or stretched to the window on screen, but paper should get its
// natural widths. They are set for the moment of the snapshot and the list is fitted again
// afterwards; other reports are taken as they stand.
ListSnapshot CDlgReport::PrintedList()
{
    if (!m_room)
        return ListSnapshot::FromList(m_list);
    // Held over the whole loop: the first width set would otherwise make the sectionResized
    // handler free m_room while the loop still reads it.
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
    const ReportKind* kind = Kind();
    if (!kind)
        return;
    screens::ExportListCtrl(this, m_list, GetReportTitle(), kind->exported.Columns());
}

void CDlgReport::OnHelp() { ShowHelp(4); }

// Where the amounts begin, for the row deletions. Two name columns are assumed when no kind is
// current.
int CDlgReport::FirstAmountColumn() const
{
    const ReportKind* kind = Kind();
    return kind ? kind->firstAmountColumn : 2;
}

void CDlgReport::FillEmptyHighNames()
{
    // Done once for each content of the list. After a sort, an empty name would be given the name
    // of whatever row happens to stand above it.
    if (m_highNamesFilled)
        return;
    m_list->listModel()->flush();
    // FillGroupNames writes straight into the model's rows, so the model has to be told of each
    // cell it changed.
    for (int row : FillGroupNames(m_list->listModel()->rows()))
        m_list->listModel()->cellChanged(row, 0);
    m_highNamesFilled = true;
}

// The deletions take rows out of the list alone, as their menu texts say, so the next Refresh
// brings them back.
void CDlgReport::OnExtras()
{
    const ReportKind* kind = Kind();
    QList<screens::PopupMenuEntry> entries;
    if (kind && kind->fillHighNamesEntry)
        entries.append({.text = u"비어있는 대분류 채우기"_s, .id = 1});
    entries.append({.text = u"선택된 라인 지우기(화면에서만 지우는것임)"_s, .id = 3});
    entries.append({.text = u"금액이 없는 라인 지우기(화면에서만 지우는것임)"_s, .id = 4});
    const int id = screens::Shell().PopupMenuAt(this, entries, m_extras->mapToGlobal(m_extras->rect().bottomLeft()));
    switch (id) {
    case 1:
        FillEmptyHighNames();
        break;
    case 3:
        // Names first, then the deletion: if a group's first row went while the rows below had no
        // name, they would seem to belong to the group above.
        if (m_list->GetSelectedCount() > 0) {
            FillEmptyHighNames();
            DeleteSelectedRows(m_list, FirstAmountColumn());
        }
        break;
    case 4:
        // The names are filled once the first call returns true and before the second one is made,
        // for the same reason as with the selected rows; otherwise the list keeps its empty names.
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
        // A press normally lands on the header's viewport, a child widget, rather than on the
        // header itself, so both are accepted. isWidgetType guards the cast, because the target
        // may be any QObject.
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
    const ReportKind* kind = Kind();
    if (!kind || kind->detail == ReportDetail::NoDetail)
        return;
    // Position and key are read before the menu opens. The detail view then belongs to the row
    // that was clicked, even if the list is renewed while the menu is up.
    const int pos = Position();
    const QList<int> selected = m_list->GetSelectedRows();
    if (selected.isEmpty() || !HasDetail(m_list->GetItemData(selected.first())))
        return;
    const int key = int(m_list->GetItemData(selected.first()));
    if (screens::Shell().PopupMenu(this, {u"상세히 보기"_s}) == 0)
        ShowDetail(key, pos);
}

void CDlgReport::OnListDoubleClick()
{
    const ReportKind* kind = Kind();
    if (!kind || kind->detail == ReportDetail::NoDetail)
        return;
    const int pos = Position();
    const QList<int> selected = m_list->GetSelectedRows();
    if (selected.isEmpty() || !HasDetail(m_list->GetItemData(selected.first())))
        return;
    ShowDetail(int(m_list->GetItemData(selected.first())), pos);
}

void CDlgReport::ShowDetail(int categoryKey, int position)
{
    // The position comes from the caller, so it is checked against the table again.
    if (position < 0 || size_t(position) >= m_reportKinds.size())
        return;
    const ReportKind& kind = m_reportKinds[size_t(position)];
    if (kind.detail == ReportDetail::NoDetail)
        return;
    screens::TransDetailRequest request;
    if (!ReadPeriod(request.startYear, request.startMonth, request.startDay, request.endYear, request.endMonth,
                    request.endDay, true))
        return;
    // A year report ignores the two date fields: for 2024 the detail runs from 2024-01-01 to
    // 2024-12-31. The dates must still form a valid range, as they are read first.
    if (kind.span == ReportSpan::Year) {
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
    // The key means a high category or a low one depending on the kind, and this flag tells the
    // detail view which.
    request.high = kind.detail == ReportDetail::HighItem;
    request.key = categoryKey;
    // What the view changed is written over the rows in place.
    if (screens::RunTransDetail(nullptr, request))
        UpdateRows();
}

// Turns the rows shown into labels and series, so rows deleted on the screen are missing from the
// chart too. Returns null when there is no kind or it has no chart.
std::unique_ptr<reports::CChartData> CDlgReport::MakeChartData(ChartChoice choice) const
{
    const ReportKind* kind = Kind();
    if (!kind || kind->chart == ReportChart::NoChart)
        return nullptr;
    QList<int> rows;
    // Several selected rows limit the chart to themselves; a single one, often just the row last
    // clicked, does not. Rows with item data -1 are left out even when selected.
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

    auto data = std::make_unique<reports::CChartData>();
    data->title = GetReportTitle();
    // A row is labelled by the last of its name columns.
    const int labelColumn = kind->firstAmountColumn - 1;
    if (kind->chart == ReportChart::TwelveMonths) {
        // Twelve months, in ten thousands.
        for (int m = 1; m <= 12; ++m)
            data->AddLabel(FormatString(u"%d월"_s, m));
        const int firstMonth = kind->firstAmountColumn;
        // One series per row with exactly twelve values, one for each label; an amount of
        // 1,250,000 becomes 125. The pointer from AddSeries is used up before the next series is
        // added.
        for (int r : rows) {
            QList<double>* values = data->AddSeries(rowName(r, labelColumn));
            for (int m = 0; m < 12; ++m)
                values->append(amount(r, firstMonth + m) / 10000);
        }
        // This chart always opens as bars, whatever choice was passed in.
        data->pie = false;
        data->monthly = true;
        data->valueCaption = u"만원"_s;
        return data;
    }
    const int amountColumn = kind->firstAmountColumn;
    // "파이차트로": one series, a slice per row; "막대차트로": a series per
    // row; the menu dismissed: one series as bars.
    const bool layoutA = choice == ChartBar;
    // For rows "식비" 300 and "교통" 100, bars get the one label "금액" and two series of one value, so
    // each row has its own colour and legend entry. The other branch gives two labels and one
    // series holding 300 and 100.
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
    const ReportKind* kind = Kind();
    if (!kind)
        return;
    if (kind->chart == ReportChart::NoChart) {
        AppMessageBox(QString::fromUtf16(kind->text) + u"\n\n차트를 그릴 수 없는 리포트 입니다."_s, MB_OK);
        return;
    }
    // A twelve-month chart has no menu and keeps this value. Dismissing the menu gives it as well,
    // and the chart still opens, as bars of one series.
    ChartChoice choice = ChartMenuDismissed;
    if (kind->chart == ReportChart::PieOrBar) {
        const int pick = screens::Shell().PopupMenu(this, {u"파이차트로"_s, u"막대차트로"_s});
        choice = pick == 0 ? ChartPie : pick == 1 ? ChartBar : ChartMenuDismissed;
    }
    std::unique_ptr<reports::CChartData> data = MakeChartData(choice);
    // Both lists need testing: with no rows the bar and month charts still have labels but no
    // series, while the single-series chart has its series but no labels.
    if (!data || data->labels.isEmpty() || data->seriesNames.isEmpty()) {
        AppMessageBox(u"데이타가 없어서 그래프를 그릴수 없습니다."_s, MB_OK);
        return;
    }
    // The chart window keeps a plain pointer to the data and writes the pie/bar switch back into
    // it. The data outlives the window because DoModal returns before either goes out of scope.
    CDlgChart dlg(data.get(), nullptr);
    dlg.DoModal();
}

} // namespace sorami::screens
