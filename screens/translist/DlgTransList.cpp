/*
 * Shows the ledger's transactions for a period and filter, with totals in a grid above and, if
 * wanted, as sum rows at the end of the list. The filter handlers and Refresh read the panel and
 * call LoadList, which stores the query in m_loaded. Edits go through TransferDao or the entry
 * dialogs; OnDataChanges then updates single rows and the totals for the stored query, or calls
 * Reload when that is not possible. Sum rows carry the item data -1, and code that acts on
 * transactions has to skip them. m_rowColors keeps colours by key, since sorting moves the rows.
 */
#include "screens/translist/DlgTransList.h"
#include "screens/translist/TransColumns.h"

#include "screens/Services.h"
#include "screens/ShellContext.h"
#include "screens/common/Fillers.h"
#include "screens/export/ExportList.h"

#include "DB/AccountDao.h"
#include "DB/ItemDao.h"
#include "DB/UsersDao.h"
#include "controls/Appearance.h"
#include "controls/DbListCtrl.h"
#include "controls/ListHelpers.h"
#include "controls/PeriodNav.h"
#include "core/AppServices.h"
#include "core/Settings.h"
#include "print/ListCtrlPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;
using sorami::translist::Col;
using sorami::translist::TransCol;

namespace sorami::screens {

namespace {

constexpr TransListId kStartEdit = TransListId::StartDate;
constexpr TransListId kEndEdit = TransListId::EndDate;

// Filter kinds of list 1081: text and code.
struct FilterKind {
    const char16_t* text;
    int code;
};
// Codes 11, 12 and 16 make OnFilterKindChanged show a sub-list, whose choice narrows the load; the
// other codes show none. SetupAnchors reserves height for exactly these nine entries.
const FilterKind kFilterKinds[] = {
    {u"수입,지출,이체 모두 보기", 0},
    {u"수입과 지출만 보기", 1},
    {u"수입만 보기", 2},
    {u"지출만 보기", 3},
    {u"이체만 보기", 9},
    {u"거래 속성별로 보기", 16},
    {u"특정 계좌의 거래만 보기", 11},
    {u"특정 항목의 거래만 보기", 12},
    {u"항목이 정해지지 않는 거래만 보기", 10},
};

// Property filters of list 1085: text and list filter code.
const FilterKind kPropertyFilters[] = {
    {u"단순 지출만 보기", 18},
    {u"카드 지출만 보기", 6},
    {u"고정 지출만 보기", 4},
    {u"고정 지출빼고 보기", 5},
    {u"1회성 지출만 보기", 7},
    {u"실수 지출만 보기", 8},
    {u"저축/투자 지출만 보기", 17},
    {u"지출중 지출제외 속성만 보기", 20},
    {u"수입중 수입제외 속성만 보기", 21},
    {u"투자 이체만 보기", 19},
    {u"부채 이체만 보기", 22},
};

int g_screenHeightForTesting = 0;

QListWidget* MakeListBox(QWidget* parent, TransListId id)
{
    auto* l = new QListWidget(parent);
    CDialog::SetId(l, id);
    l->setUniformItemSizes(true);
    return l;
}

// Constructing the item with the list as parent appends it. The data is the code read back when
// the entry is chosen, and the 18-pixel height is the row height SetupAnchors counts with.
void AddEntry(QListWidget* list, const QString& text, int data)
{
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, data);
    item->setSizeHint(QSize(0, 18));
}

// A list widget can have a current row that is not selected, so both are tested. Without a
// selection the result is -1.
int SelectedData(QListWidget* list)
{
    return list->currentRow() >= 0 && list->currentItem() && list->currentItem()->isSelected()
               ? ListWidgetData(list, list->currentRow())
               : -1;
}

bool HasSelection(QListWidget* list)
{
    return list->currentRow() >= 0 && list->currentItem() && list->currentItem()->isSelected();
}

QString SelectedText(QListWidget* list) { return HasSelection(list) ? list->currentItem()->text() : QString(); }

// The category kind a transaction type chooses from.
int KindOfType(int type)
{
    return type == Code(TransferType::Income) ? Code(ItemKind::Income)
        : type == Code(TransferType::Transfer) ? Code(ItemKind::Transfer)
                                         : Code(ItemKind::Expense);
}

// The names stay blank for a transaction whose category cannot be found, giving "[ memo / -> /
// amount ]". All four values go into one arg call, so a percent sign and digit inside the memo are
// not taken for a placeholder.
QString MenuSummary(const _tagTransfer& t)
{
    QString high, low;
    if (!ItemDao::GetItem(t.item, nullptr, &high, &low, nullptr)) {
        high.clear();
        low.clear();
    }
    return u"[ %1 / %2->%3 / %4 ]"_s.arg(t.memo, high, low, FormatMoney(t.money));
}

// The day a row's date cell holds (false for a row without one).
bool RowDay(const CListCtrl* list, int row, int& year, int& month, int& day)
{
    // The cell's value is a Julian day number: 2460311 gives 2024, 1, 1. On failure the three
    // outputs keep what they held, so OnModify can ignore the result and pass its request on
    // unchanged.
    double julian = 0;
    if (!list->GetItemValue(row, Col(TransCol::Date), julian))
        return false;
    const QDate date = QDate::fromJulianDay(qint64(julian));
    if (!date.isValid())
        return false;
    year = date.year();
    month = date.month();
    day = date.day();
    return true;
}

} // namespace

// ---- the panel -------------------------------------------------------------------

void CDlgTransList::SetScreenHeightForTesting(int height) { g_screenHeightForTesting = height; }

CDlgTransList::CDlgTransList(QWidget* parent) : CResizingDialog(IDD, parent)
{
    // With a parent the panel is a page inside another window, so the dialog's own window flags
    // are replaced by those of a plain child widget.
    if (parent)
        setWindowFlags(Qt::Widget);
    SetRememberSize(false);

    auto* outer = new QHBoxLayout(this);
    auto* leftPane = new QWidget(this);
    leftPane->setFixedWidth(236);
    auto* left = new QVBoxLayout(leftPane);
    left->setContentsMargins(0, 0, 0, 0);
    auto* right = new QVBoxLayout;
    outer->addWidget(leftPane, 0);
    outer->addLayout(right, 1);

    // The buttons, the period and the filters.
    auto* buttons = new QGridLayout;
    const struct {
        TransListId id;
        const char16_t* text;
        int row, col;
    } specs[] = {{TransListId::AddExpense, u"지출추가", 0, 0}, {TransListId::SeveralExpenses, u"멀티지출", 0, 1},
                 {TransListId::AddIncome, u"수입추가", 1, 0},  {TransListId::AddTransfer, u"이체추가", 1, 1},
                 {TransListId::Modify, u"수정", 2, 0},         {TransListId::Delete, u"삭제", 2, 1}};
    QMap<TransListId, QPushButton*> made;
    for (const auto& s : specs) {
        made[s.id] = MakeButton(this, s.id, QString::fromUtf16(s.text));
        buttons->addWidget(made[s.id], s.row, s.col);
    }
    left->addLayout(buttons);

    auto* period = new QGridLayout;
    // Builds one period row and returns its edit. The click handler runs long after this call has
    // ended, so it copies editId; the list is loaded again only if PickDateForEdit reports
    // success.
    auto addDate = [&](const QString& caption, TransListId editId, TransListId pickId, int row) {
        period->addWidget(new QLabel(caption, this), row, 0);
        auto* e = new QLineEdit(this);
        SetId(e, editId);
        period->addWidget(e, row, 1);
        QPushButton* pick = MakeButton(this, pickId, u".."_s);
        pick->setFixedWidth(28);
        period->addWidget(pick, row, 2);
        connect(pick, &QPushButton::clicked, this, [this, editId] {
            if (ui::PickDateForEdit(this, editId))
                Refresh(true);
        });
        return e;
    };
    m_start = addDate(u"시작일"_s, kStartEdit, TransListId::PickStart, 0);
    m_end = addDate(u"끝일"_s, kEndEdit, TransListId::PickEnd, 1);
    left->addLayout(period);

    auto* months = new QHBoxLayout;
    months->setSpacing(2);
    const struct {
        TransListId id;
        const char16_t* text;
    } monthSpecs[] = {{TransListId::ExtendBack, u"<<"},
                      {TransListId::PrevMonth, u"이전달"},
                      {TransListId::ThisMonth, u"이번달"},
                      {TransListId::NextMonth, u"다음달"},
                      {TransListId::ExtendForward, u">>"}};
    for (const auto& s : monthSpecs) {
        QPushButton* b = MakeButton(this, s.id, QString::fromUtf16(s.text));
        // Narrow, but never narrower than its text ("<<" and ">>" included).
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 10);
        if (s.id == TransListId::ExtendBack || s.id == TransListId::ExtendForward)
            b->setMaximumWidth(30);
        months->addWidget(b);
        // The id is copied because the loop variable is gone when the button is clicked. The last
        // argument of the shift calls separates the extending buttons from the moving ones, and
        // "이번달" ends in the default branch, which counts as a change without a test.
        connect(b, &QPushButton::clicked, this, [this, id = s.id] {
            bool changed = false;
            switch (id) {
            case TransListId::ExtendBack: changed = ui::ShiftPeriodBack(this, kStartEdit, kEndEdit, true); break;
            case TransListId::PrevMonth: changed = ui::ShiftPeriodBack(this, kStartEdit, kEndEdit, false); break;
            case TransListId::NextMonth: changed = ui::ShiftPeriodForward(this, kStartEdit, kEndEdit, false); break;
            case TransListId::ExtendForward: changed = ui::ShiftPeriodForward(this, kStartEdit, kEndEdit, true); break;
            default:
                ui::ShowAccountingPeriod(this, kStartEdit, kEndEdit);
                changed = true;
                break;
            }
            if (changed)
                Refresh(true);
        });
    }
    left->addLayout(months);

    auto* memoRow = new QHBoxLayout;
    m_memo = new QLineEdit(this);
    SetId(m_memo, TransListId::Memo);
    memoRow->addWidget(m_memo, 1);
    QPushButton* search = MakeButton(this, TransListId::SearchMemo, u"메모 검색"_s);
    memoRow->addWidget(search);
    left->addLayout(memoRow);

    auto* printRow = new QHBoxLayout;
    QPushButton* print = MakeButton(this, TransListId::Print, u"인 쇄"_s);
    QPushButton* exportButton = MakeButton(this, TransListId::Export, u"내보내기"_s);
    printRow->addWidget(print);
    printRow->addWidget(exportButton);
    left->addLayout(printRow);

    m_appendSum = new QCheckBox(u"합계 넣기"_s, this);
    SetId(m_appendSum, TransListId::AppendSum);
    left->addWidget(m_appendSum);

    m_kind = MakeListBox(this, TransListId::Kinds);
    left->addWidget(m_kind, 0);
    m_accounts = MakeListBox(this, TransListId::Accounts);
    m_high = MakeListBox(this, TransListId::HighItems);
    m_low = MakeListBox(this, TransListId::LowItems);
    m_props = MakeListBox(this, TransListId::Properties);
    // Hidden until OnFilterKindChanged shows the one or two that belong to the chosen kind.
    for (QListWidget* l : {m_accounts, m_high, m_low, m_props}) {
        l->setMinimumHeight(40);
        left->addWidget(l, 1);
        l->hide();
    }
    left->addStretch(0);

    // The totals grid, the tick-all box, "▼" and the list.
    m_grid = new CDbListCtrl(this);
    SetId(m_grid, TransListId::Grid);
    right->addWidget(m_grid, 0);
    auto* tickRow = new QHBoxLayout;
    m_tickAll = new QCheckBox(this);
    SetId(m_tickAll, TransListId::TickAll);
    m_tickAll->setToolTip(u"모든 거래 체크/해제"_s);
    tickRow->addWidget(m_tickAll);
    m_changeTicked = MakeButton(this, TransListId::ChangeTicked, u"▼"_s);
    m_changeTicked->setToolTip(u"체크된 지출거래의 분류를 한 번에 수정"_s);
    m_changeTicked->setFixedWidth(32);
    m_changeTicked->hide();
    tickRow->addWidget(m_changeTicked);
    tickRow->addStretch(1);
    right->addLayout(tickRow);
    m_list = new CDbListCtrl(this);
    SetId(m_list, TransListId::List);
    right->addWidget(m_list, 1);

    // Anchors as the page was designed (the layouts do the moving here).
    AddAnchor(TransListId::List, 12);
    AddAnchor(TransListId::Grid, 4);
    for (TransListId id : {TransListId::Accounts, TransListId::LowItems, TransListId::HighItems, TransListId::Properties})
        AddAnchor(id, 10);

    connect(made[TransListId::AddExpense], &QPushButton::clicked, this, [this] { AddTransactions(1); });
    connect(made[TransListId::AddIncome], &QPushButton::clicked, this, [this] { AddTransactions(0); });
    connect(made[TransListId::AddTransfer], &QPushButton::clicked, this, [this] { AddTransactions(2); });
    connect(made[TransListId::SeveralExpenses], &QPushButton::clicked, this, [this] { OnSeveralExpenses(); });
    connect(made[TransListId::Modify], &QPushButton::clicked, this, [this] { OnModify(); });
    connect(made[TransListId::Delete], &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(search, &QPushButton::clicked, this, [this] { OnMemoSearch(); });
    connect(m_memo, &QLineEdit::returnPressed, this, [this] { OnMemoSearch(); });
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
    // clicked, unlike toggled, stays silent when code sets the box, so restoring the setting in
    // OnInitDialog neither writes it back nor loads the list.
    connect(m_appendSum, &QCheckBox::clicked, this, [this] { OnAppendSumClicked(); });
    connect(m_tickAll, &QCheckBox::clicked, this, [this](bool on) { OnTickAll(on); });
    connect(m_changeTicked, &QPushButton::clicked, this, [this] { OnChangeTickedCategory(); });
    // The list widgets report selection changes made by code as well, so refills and preselections
    // elsewhere block their signals to avoid extra loads.
    connect(m_kind, &QListWidget::itemSelectionChanged, this, [this] { OnFilterKindChanged(); });
    connect(m_accounts, &QListWidget::itemSelectionChanged, this, [this] { Refresh(true); });
    connect(m_props, &QListWidget::itemSelectionChanged, this, [this] { Refresh(true); });
    connect(m_high, &QListWidget::itemSelectionChanged, this, [this] { OnHighChosen(); });
    connect(m_low, &QListWidget::itemSelectionChanged, this, [this] { OnLowChosen(); });
    connect(m_list, &CListCtrl::itemCheckChanged, this, [this] { UpdateTickedSums(false); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OnModify();
    });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click outside the selection moves it to the clicked row; inside it, the selection is
    // kept.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_list->indexAt(pos);
        if (!index.isValid())
            return;
        if (!m_list->IsItemSelected(index.row()))
            SelectListRow(m_list, index.row(), true);
        OnListRightClick(index.column());
    });
    // A sort only reorders the transactions (the sum rows stay at the end):
    // the totals stay as they are.
    connect(m_list, &CDbListCtrl::beforeSort, this, [this] { m_list->ClearColors(); });
    connect(m_list, &CDbListCtrl::afterSort, this, [this] { AfterSort(); });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (!m_totalsStale)
            SpanSumNames();
    });
    resize(1000, 640);
    m_changes = DataChangeSubscription([this](const DataChanges& changes) { OnDataChanges(changes); });
}

CDlgTransList::~CDlgTransList() = default;

// Order matters: the sum box is set first because ShowTotals reads it, and the list columns, the
// grid rows and the period must be in place before Refresh loads.
bool CDlgTransList::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    // 1. The sum rows setting.
    m_appendSum->setChecked(bAppendSum.Get() != 0);
    // 2. The list, the filter kinds and the property filters.
    m_totalsStale = false;
    sorami::translist::InsertTransColumns(m_list, {60, 80, 120, 120, 100, 100, 80, 100, 100, 120, 60});
    m_list->verticalHeader()->setDefaultSectionSize(18);
    for (const FilterKind& k : kFilterKinds)
        AddEntry(m_kind, QString::fromUtf16(k.text), k.code);
    for (const FilterKind& k : kPropertyFilters)
        AddEntry(m_props, QString::fromUtf16(k.text), k.code);
    m_list->SetGridLines(true);
    m_list->SetCheckBoxes(true);
    m_list->horizontalHeader()->setSectionsMovable(true);
    m_list->setWordWrap(false);
    {
        // Choosing the first kind would otherwise run OnFilterKindChanged and ask for a load
        // before the grid and the period are ready.
        const QSignalBlocker quiet(m_kind);
        m_kind->setCurrentRow(0);
    }
    m_list->SetMoneyColumn(Col(TransCol::Out));
    m_list->SetMoneyColumn(Col(TransCol::In));

    // 3. The totals grid.
    m_grid->SetGridLines(true);
    m_grid->SetSingleSelection(true);
    // Three pairs of columns: even ones hold names, odd ones amounts. ShowTotals and
    // UpdateTickedSums address these cells by fixed row and column, so a label moved here must
    // move there too.
    for (int c = 0; c < 6; ++c)
        m_grid->InsertColumn(c, c % 2 ? u"금액"_s : u"항목"_s, LVCFMT_RIGHT, c % 2 ? 125 : 150);
    const char16_t* labels[5][2] = {{u"수입", u"고정 지출"},
                                    {u"전체지출", u"실수 지출"},
                                    {u"카드지출", u"1회성 지출"},
                                    {u"투자이체", u"저축/투자 지출"},
                                    {u"전체지출-고정지출", u"전체지출-고정-저축/투자"}};
    for (int r = 0; r < 5; ++r) {
        m_grid->InsertItem(r, QString::fromUtf16(labels[r][0]), r);
        m_grid->SetItemText(r, 2, QString::fromUtf16(labels[r][1]));
    }
    m_grid->SetItemText(2, 4, u"체크된 수입합"_s);
    m_grid->SetItemText(3, 4, u"체크된 지출합"_s);
    m_grid->SetItemText(4, 4, u"체크된 이체합"_s);
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->verticalHeader()->hide();
    // Room for the five rows and, on a narrow page, the horizontal scroll bar.
    m_grid->setFixedHeight(m_grid->horizontalHeader()->sizeHint().height() + 5 * 18 + 2 * m_grid->frameWidth() + 2 +
                           m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_changeTicked->show();
    m_grid->EnableSort(false);

    // 4. Column widths.
    m_list->PersistColumnWidths(true, u"grid"_s);
    m_grid->PersistColumnWidths(true, u"grid_sum"_s);

    // 5. The accounting month of today.
    ui::ShowAccountingPeriod(this, kStartEdit, kEndEdit);
    Refresh(false);

    // 6. Tint of ticked rows, font.
    m_list->SetCheckTint(true);
    GetFontManager().RegisterWindow(this);
    return true;
}

// Makes up for a Reload put off while the panel was hidden. Qt already counts the widget as
// visible in this event, so Reload goes through. LoadList clears the flag only when it succeeds,
// so a failed load is tried again at the next show.
void CDlgTransList::showEvent(QShowEvent* event)
{
    CResizingDialog::showEvent(event);
    if (m_reloadWhenShown)
        Reload();
}

// Nine filter kinds at 18 pixels need 162, plus frame and margin. With a frame of 1 that makes
// 166, and 83 on a screen lower than 768; a height of exactly 768, also the value taken when no
// screen is known, gets the full 166.
void CDlgTransList::SetupAnchors()
{
    // Small screens: the filter kinds get half their height, the sub-lists
    // start higher by as much.
    const int full = 9 * 18 + 2 * m_kind->frameWidth() + 2;
    int screenHeight = g_screenHeightForTesting;
    if (screenHeight <= 0) {
        QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        screenHeight = s ? s->geometry().height() : 768;
    }
    m_kind->setFixedHeight(screenHeight < 768 ? full / 2 : full);
}

// ---- loading ------------------------------------------------------------------------

bool CDlgTransList::ReadPeriod(_tagDateRange& period, bool tell)
{
    // y, m and d are only scratch: ParseDate checks that both texts are dates, and GetDateRange
    // builds the period. The message is left to callers that act on a user's request.
    int y, m, d;
    if (!ParseDate(m_start->text(), y, m, d) || !ParseDate(m_end->text(), y, m, d)) {
        if (tell)
            AppMessageBox(u"날짜가 올바르지 않습니다."_s);
        return false;
    }
    return GetDateRange(m_start->text(), m_end->text(), period);
}

// Loads by what the panel shows now, in contrast to Reload, which repeats the stored query. A kind
// with a sub-list loads only when an entry is chosen there.
void CDlgTransList::Refresh(bool userAsked)
{
    if (!IsInitialised())
        return; // the set-up loads
    _tagDateRange period;
    if (!ReadPeriod(period, userAsked))
        return;
    // Painting is held back so the rows are not drawn while they are removed and inserted. Each
    // path below has to reach the matching call that turns it on again; a return in between would
    // leave the list frozen.
    m_list->setUpdatesEnabled(false);
    const int code = HasSelection(m_kind) ? ListWidgetData(m_kind, m_kind->currentRow()) : 0;
    switch (code) {
    case Code(TransListFilter::Account):
        if (HasSelection(m_accounts))
            LoadList(period, Code(TransListFilter::Account), QString(), SelectedData(m_accounts));
        break;
    case Code(TransListFilter::ByItem):
        // A low category is narrower, so it wins over the high one that stays selected beside it.
        if (HasSelection(m_low))
            LoadList(period, Code(TransListFilter::LowItem), QString(), SelectedData(m_low));
        else if (HasSelection(m_high))
            LoadList(period, Code(TransListFilter::HighItem), QString(), SelectedData(m_high));
        break;
    case Code(TransListFilter::ByProperty):
        // The entry's data is the filter code itself, so the first property entry loads with
        // filter 18 and no key.
        if (HasSelection(m_props))
            LoadList(period, SelectedData(m_props), QString(), -1);
        break;
    default:
        LoadList(period, code, QString(), -1);
        break;
    }
    m_list->setUpdatesEnabled(true);
    UpdateTickedSums(true);
}

void CDlgTransList::SetGrid(int row, int col, const QString& text) { m_grid->SetItemText(row, col, text); }

// Sum rows put every amount in the withdrawal column, income included; the deposit column holds
// only the bracketed extra. A missing amount leaves the cell empty, whereas 0 is written as a
// value, which is how a blank separator row differs from a zero total.
ListCells CDlgTransList::SumRowCells(const QString& label, std::optional<double> amount, const QString& extra)
{
    ListCells cells;
    if (!label.isEmpty())
        cells.set(Col(TransCol::High), label);
    if (amount)
        cells.setValue(Col(TransCol::Out), CellKind::Money, *amount);
    if (!extra.isEmpty())
        cells.set(Col(TransCol::In), extra);
    return cells;
}

// Queries into local variables first: if that fails, the old rows and m_loaded stay. On success
// m_loaded takes the query, so that Reload and OnDataChanges keep using it whatever the panel
// shows later, and a reload put off earlier is settled.
bool CDlgTransList::LoadList(const _tagDateRange& p, int filter, const QString& text, int key)
{
    m_list->ClearSortMark();
    TransListTotals s;
    std::vector<TransListRow> rows;
    if (!TransferDao::LoadTransferList(p.startYear, p.startMonth, p.startDay, p.endYear, p.endMonth, p.endDay, filter,
                                       text, key, rows, &s))
        return false;

    m_loaded = Loaded{p, filter, text, key, true};
    m_reloadWhenShown = false;
    m_list->DeleteAllItems();
    m_rowColors.clear();
    const int paletteSize = GetHighlightColorCount();
    // Cells and tags are written straight into the model's rows. The spare 20 has room for the sum
    // rows ShowTotals may add, at most 15, without growing the vector again.
    std::vector<ListRow>& model = m_list->listModel()->rows();
    model.reserve(rows.size() + 20);
    QString description;
    for (const TransListRow& r : rows) {
        const int at = m_list->InsertItem(m_list->GetItemCount(), QString(), r.key);
        model[size_t(at)].cells = sorami::translist::TransListCells(r);
        model[size_t(at)].tag = translist::RowTag(r);
        // A colour number beyond the palette is ignored: with 10 colours, 0 to 9 are looked up and
        // 10 leaves the row plain. Coloured keys are also remembered for AfterSort.
        if (r.col >= 0 && r.col < paletteSize) {
            const COLORREF c = GetHighlightColor(r.col, description);
            m_list->SetRowColor(at, c);
            m_rowColors.insert(r.key, c);
        }
    }

    ShowTotals(s);
    return true;
}

// Writes the same totals into fixed grid cells and, when the box is ticked, as sum rows. With
// expenses of 500, fixed 200 and saving 100, the two difference fields show 300 and 200.
void CDlgTransList::ShowTotals(const TransListTotals& s)
{
    // The grid.
    const double fixedLess = s.expense - s.fixed;
    SetGrid(0, 1, FormatMoney(s.income));
    SetGrid(1, 1, FormatMoney(s.expense));
    SetGrid(2, 1, FormatMoney(s.card));
    SetGrid(3, 1, FormatMoney(s.investTransfer));
    SetGrid(4, 1, FormatMoney(fixedLess));
    SetGrid(0, 3, FormatMoney(s.fixed));
    SetGrid(1, 3, FormatMoney(s.mistake));
    SetGrid(2, 3, FormatMoney(s.oneOff));
    SetGrid(3, 3, FormatMoney(s.saving));
    SetGrid(4, 3, FormatMoney(fixedLess - s.saving));
    // Both cells are blanked when nothing is excluded, since an earlier load may have left a label
    // and amount there. With an income of 1000, of which 300 is excluded, the cell shows 700.
    if (s.excludedIncome == 0) {
        SetGrid(0, 4, QString());
        SetGrid(0, 5, QString());
    } else {
        SetGrid(0, 4, u"수입제외속성뺀 전체수입"_s);
        SetGrid(0, 5, FormatMoney(s.income - s.excludedIncome));
    }
    if (s.excludedExpense == 0) {
        SetGrid(1, 4, QString());
        SetGrid(1, 5, QString());
    } else {
        SetGrid(1, 4, u"지출제외속성뺀 전체지출"_s);
        SetGrid(1, 5, FormatMoney(s.expense - s.excludedExpense));
    }

    // The sum rows (when asked for), written over the ones shown.
    std::vector<ListCells> sums;
    // Without the tick the set stays empty, and ShowSumRows then removes the sum rows still
    // listed.
    if (m_appendSum->isChecked()) {
        const auto AppendSumRow = [&sums](const QString& label, std::optional<double> amount,
                                          const QString& extra = QString()) {
            sums.push_back(SumRowCells(label, amount, extra));
        };
        AppendSumRow(QString(), std::nullopt);
        AppendSumRow(u"수입"_s, s.income,
                     s.excludedIncome != 0 ? u"("_s + FormatMoney(s.income - s.excludedIncome) + u")"_s : QString());
        AppendSumRow(u"전체지출"_s, s.expense,
                     s.excludedExpense != 0 ? u"("_s + FormatMoney(s.expense - s.excludedExpense) + u")"_s : QString());
        AppendSumRow(u"카드지출"_s, s.card);
        AppendSumRow(u"투자이체"_s, s.investTransfer);
        AppendSumRow(QString(), std::nullopt);
        AppendSumRow(u"고정 지출"_s, s.fixed);
        AppendSumRow(u"실수 지출"_s, s.mistake);
        AppendSumRow(u"1회성 지출"_s, s.oneOff);
        AppendSumRow(u"저축/투자 지출"_s, s.saving);
        if (s.excludedExpense != 0)
            AppendSumRow(u"지출제외속성 지출"_s, s.excludedExpense);
        if (s.excludedIncome != 0)
            AppendSumRow(u"수입제외속성 수입"_s, s.excludedIncome);
        AppendSumRow(QString(), std::nullopt);
        AppendSumRow(u"전체지출-고정지출"_s, fixedLess);
        AppendSumRow(u"전체지출-고정-저축/투자"_s, fixedLess - s.saving);
    }
    ShowSumRows(sums);
    SpanSumNames();
    m_totalsStale = false;
}

void CDlgTransList::ShowSumRows(const std::vector<ListCells>& sums)
{
    // The sum rows are the rows of no transaction at the list's end. Each is
    // known by its name: a row the new set keeps is written in its place
    // (only when its cells change), one it no longer has goes, a new one is
    // inserted where the set has it (the "제외속성" rows come and go).
    const int high = Col(TransCol::High);
    // Counts back over the sum rows to find the first one; this works because they stand together
    // at the end, below the last transaction.
    int row = m_list->GetItemCount();
    while (row > 0 && m_list->GetItemData(row - 1) == -1)
        --row;
    for (size_t i = 0; i < sums.size();) {
        if (row < m_list->GetItemCount()) {
            const QString shown = m_list->GetItemText(row, high);
            if (shown == sums[i].value(high)) {
                if (!(m_list->listModel()->rows()[size_t(row)].cells == sums[i]))
                    m_list->SetItemCells(row, sums[i]);
                ++row;
                ++i;
                continue;
            }
            // A shown name that the new set still has further on stays, and the missing row goes
            // in before it. Say a blank row stands where "지출제외속성 지출" is now due: a blank comes
            // later in the set, so the new row is inserted above it. In the opposite case that
            // name is found nowhere later, and its row is deleted.
            const bool later = std::any_of(sums.begin() + qsizetype(i) + 1, sums.end(),
                                           [&](const ListCells& c) { return c.value(high) == shown; });
            if (!later) {
                m_list->DeleteItem(row);
                continue;
            }
        }
        m_list->InsertItem(row, QString(), -1);
        m_list->SetItemCells(row, sums[i]);
        ++row;
        ++i;
    }
    while (m_list->GetItemCount() > row)
        m_list->DeleteItem(m_list->GetItemCount() - 1);
}

// Lets a sum row's name run on into the empty cell beside it. The user can move columns, so this
// is done only while column 3 stands directly right of column 2 on screen; otherwise the old spans
// are cleared and none is set.
void CDlgTransList::SpanSumNames()
{
    m_list->clearSpans();
    QHeaderView* header = m_list->horizontalHeader();
    if (header->visualIndex(3) != header->visualIndex(2) + 1)
        return;
    m_list->listModel()->flush(); // the view knows the rows it spans
    const std::vector<ListRow>& rows = m_list->listModel()->rows();
    // Runs up from the end and stops at the first transaction; blank separators have no name and
    // get no span.
    for (int r = int(rows.size()) - 1; r >= 0 && rows[size_t(r)].data == -1; --r)
        if (!rows[size_t(r)].cells.value(Col(TransCol::High)).isEmpty()
            && rows[size_t(r)].cells.value(Col(TransCol::Low)).isEmpty())
            m_list->setSpan(r, Col(TransCol::High), 1, 2);
}

void CDlgTransList::ClearTotals()
{
    if (m_totalsStale)
        return;
    m_totalsStale = true;
    for (int r = 0; r < 5; ++r) {
        SetGrid(r, 1, QString());
        SetGrid(r, 3, QString());
    }
    SetGrid(0, 5, QString());
    SetGrid(1, 5, QString());
    m_list->clearSpans();
    for (int row = m_list->GetItemCount() - 1; row >= 0; --row)
        if (m_list->GetItemData(row) == -1)
            m_list->DeleteItem(row);
}

// After a load, skipScan writes three zero sums without looking at the rows; after a tick or a row
// change the model is scanned. Sum rows, with data -1, and rows whose tag yields no type add
// nothing.
void CDlgTransList::UpdateTickedSums(bool skipScan)
{
    double income = 0, expense = 0, transfer = 0;
    if (!skipScan) {
        const std::vector<ListRow>& rows = m_list->listModel()->rows();
        for (const ListRow& r : rows) {
            if (r.data <= 0 || !r.checked)
                continue;
            // The row's type is kept with it; its amount is the value of
            // its amount cell.
            const std::optional<TransferType> type = translist::TypeOfTag(r.tag);
            if (!type)
                continue;
            switch (*type) {
            case TransferType::Expense:
                expense += r.cells.number(Col(TransCol::Out));
                break;
            case TransferType::Income:
                income += r.cells.number(Col(TransCol::In));
                break;
            case TransferType::Transfer:
                transfer += r.cells.number(Col(TransCol::In));
                break;
            }
        }
    }
    SetGrid(2, 5, FormatMoney(income));
    SetGrid(3, 5, FormatMoney(expense));
    SetGrid(4, 5, FormatMoney(transfer));
}

// Sets the flags in the model directly instead of row by row through the control, so the viewport
// must be told to repaint. Sum rows are passed over.
void CDlgTransList::OnTickAll(bool on)
{
    // One pass over the rows and one sum, however many rows there are.
    std::vector<ListRow>& rows = m_list->listModel()->rows();
    for (ListRow& r : rows)
        if (r.data > 0)
            r.checked = on;
    m_list->viewport()->update();
    UpdateTickedSums(false);
}

// Spans hang on row numbers just as colours do, so both are set anew for the new order. A key
// missing from m_rowColors leaves its row plain.
void CDlgTransList::AfterSort()
{
    SpanSumNames(); // the sums rows stay last
    const int n = m_list->GetItemCount();
    for (int row = 0; row < n; ++row) {
        const auto it = m_rowColors.constFind(int(m_list->GetItemData(row)));
        if (it != m_rowColors.constEnd())
            m_list->SetRowColor(row, *it);
    }
}

// ---- filters -------------------------------------------------------------------------

void CDlgTransList::RefillAccounts()
{
    const QSignalBlocker quiet(m_accounts);
    AccountDao::FillAccountCombos(nullptr, nullptr, nullptr, m_accounts);
}

// Shows the sub-list of the chosen kind, fills it with signals blocked and selects its first
// entry, so that a single load at the end is enough.
void CDlgTransList::OnFilterKindChanged()
{
    for (QListWidget* l : {m_accounts, m_high, m_low, m_props})
        l->hide();
    const int code = HasSelection(m_kind) ? ListWidgetData(m_kind, m_kind->currentRow()) : 0;
    if (code == 11) {
        m_accounts->show();
        RefillAccounts();
        const QSignalBlocker quiet(m_accounts);
        if (m_accounts->count() > 0)
            m_accounts->setCurrentRow(0);
    } else if (code == 12) {
        m_high->show();
        m_low->show();
        {
            const QSignalBlocker quiet(m_high);
            const QSignalBlocker quietLow(m_low);
            ItemDao::FillChildList(m_high, -1);
            m_low->clear();
            if (m_high->count() > 0)
                m_high->setCurrentRow(0);
        }
        if (m_high->count() > 0) {
            OnHighChosen();
            return; // that choice loaded the list
        }
    } else if (code == 16) {
        m_props->show();
        const QSignalBlocker quiet(m_props);
        m_props->setCurrentRow(0);
    }
    Refresh(true);
}

// Refills the low list quietly and then loads the whole high category; choosing a low one narrows
// it later through OnLowChosen.
void CDlgTransList::OnHighChosen()
{
    _tagDateRange period;
    if (!ReadPeriod(period, true))
        return;
    const int key = SelectedData(m_high);
    {
        const QSignalBlocker quiet(m_low);
        ItemDao::FillChildList(m_low, key);
    }
    if (HasSelection(m_high))
        LoadList(period, Code(TransListFilter::HighItem), QString(), key);
    UpdateTickedSums(true);
}

void CDlgTransList::OnLowChosen()
{
    if (!HasSelection(m_low))
        return;
    _tagDateRange period;
    if (!ReadPeriod(period, true))
        return;
    LoadList(period, Code(TransListFilter::LowItem), QString(), SelectedData(m_low));
    UpdateTickedSums(true);
}

// Searches within the period but leaves the filter kind selected as it was. m_loaded holds the
// memo query, so change notices follow the search until another choice loads something else.
void CDlgTransList::OnMemoSearch()
{
    if (m_memo->text().isEmpty())
        return;
    _tagDateRange period;
    if (!ReadPeriod(period, true))
        return;
    LoadList(period, Code(TransListFilter::Memo), m_memo->text(), -1);
    UpdateTickedSums(true);
}

void CDlgTransList::OnAppendSumClicked()
{
    // The setting is stored at once, but the list is loaded again only under the first filter
    // kind. Under another kind the box takes effect the next time ShowTotals runs.
    bAppendSum.Set(m_appendSum->isChecked() ? 1 : 0);
    if (m_kind->currentRow() == 0 && HasSelection(m_kind))
        Refresh(true);
}

// ---- print and export -------------------------------------------------------------

QString CDlgTransList::GetPrintTitle()
{
    // A bad period or no chosen kind gives an empty title, without a message. Otherwise the text
    // is, for example, "수입만 보기 (2024/3/1 ~ 2024/3/31)", followed by the entries chosen in the
    // sub-lists.
    _tagDateRange p;
    if (!ReadPeriod(p, false) || !HasSelection(m_kind))
        return QString();
    QString title = m_kind->currentItem()->text() +
                    FormatString(u" (%d/%d/%d ~ %d/%d/%d)"_s, p.startYear, p.startMonth, p.startDay, p.endYear,
                                 p.endMonth, p.endDay);
    const int code = ListWidgetData(m_kind, m_kind->currentRow());
    if (code == 11) {
        title += u" "_s + SelectedText(m_accounts);
    } else if (code == 12) {
        if (!HasSelection(m_low))
            title += u" "_s + SelectedText(m_high);
        else
            title += u" ("_s + SelectedText(m_high) + u" > "_s + SelectedText(m_low) + u")"_s;
    } else if (code == 16) {
        title += u" "_s + SelectedText(m_props);
    }
    return title;
}

void CDlgTransList::OnPrint() { PrintListCtrl(this, m_list, GetPrintTitle()); }

void CDlgTransList::OnFilePrint() { PrintListCtrlNow(this, m_list); }

void CDlgTransList::OnExport() { screens::ExportListCtrl(this, m_list, u"가계부 내역"_s, {4}); }

// ---- actions -----------------------------------------------------------------------------

void CDlgTransList::AddTransactions(int type)
{
    // type is a TransferType code; the buttons pass 1 for an expense, 0 for an income and 2 for a
    // transfer. An item of -1 means no category yet.
    screens::TransferEntryRequest req;
    req.type = TransferType(type);
    req.item = -1;
    const int selected = GetSelectedRow(m_list, false);
    // A new transaction takes the date of the selected row; no selection, or a row without a date
    // such as a sum row, falls back to today.
    if (selected < 0 || !RowDay(m_list, selected, req.year, req.month, req.day)) {
        const QDate today = Today();
        req.year = today.year();
        req.month = today.month();
        req.day = today.day();
    }
    // Each transaction saved (and a fee saved as an expense of its own)
    // reaches the list by its notice; the one saved is selected.
    for (;;) {
        // The key and goOn are reset each round, since they come back from the dialog as the saved
        // transaction and the wish for another entry; the rest of req is not reset between rounds.
        req.key = -1;
        req.goOn = false;
        if (!screens::RunTransferEntry(this, req))
            break;
        SelectKey(req.key);
        if (!req.goOn)
            break;
    }
    // The account list is read again after saving, and the account chosen before is found by its
    // key, as its row may have changed. Signals are blocked, so this does not load the
    // transactions once more.
    if (m_accounts->isVisible()) {
        const int key = SelectedData(m_accounts);
        RefillAccounts();
        if (key >= 0) {
            const QSignalBlocker quiet(m_accounts);
            for (int i = 0; i < m_accounts->count(); ++i)
                if (ListWidgetData(m_accounts, i) == key)
                    m_accounts->setCurrentRow(i);
        }
    }
}

// Sum rows have data -1 and cannot be edited. If the row tells no type, expense is assumed. The
// row itself changes through the notice, so only the selection is left to do here.
void CDlgTransList::OnModify()
{
    const int row = GetSelectedRow(m_list, true);
    if (row < 0 || m_list->GetItemData(row) < 0)
        return;
    screens::TransferEntryRequest req;
    req.key = int(m_list->GetItemData(row));
    req.type = translist::RowType(m_list, row).value_or(TransferType::Expense);
    RowDay(m_list, row, req.year, req.month, req.day);
    if (screens::RunTransferEntry(this, req))
        SelectKey(req.key);
}

// Row numbers come back from the bottom up and hold only until the list changes, so callers turn
// them into keys before writing. Expenses are recognised by the text of the kind cell, "지출", which
// therefore has to match what is written into the row.
QList<int> CDlgTransList::TickedRows(bool expensesOnly) const
{
    QList<int> out;
    for (int row = m_list->GetItemCount() - 1; row >= 0; --row) {
        if (m_list->GetItemData(row) <= 0 || !m_list->GetCheck(row))
            continue;
        if (expensesOnly && m_list->GetItemText(row, Col(TransCol::Kind)) != u"지출"_s)
            continue;
        out.append(row);
    }
    return out;
}

void CDlgTransList::OnDelete()
{
    const QList<int> rows = TickedRows(false);
    if (rows.isEmpty()) {
        DeleteSelectedRow();
        return;
    }
    if (AppMessageBox(FormatString(u"선택된 %d개의 거래를 삭제하겠습니까?"_s, int(rows.size())), MB_OKCANCEL | MB_ICONWARNING) !=
        IDOK)
        return;
    std::vector<int> keys;
    for (int row : rows)
        keys.push_back(int(m_list->GetItemData(row)));
    // The rows deleted leave the list by their notices.
    std::vector<int> failed;
    if (!TransferDao::DeleteTransfers(keys, failed))
        Reload(); // nothing was deleted: show the file as it is
}

void CDlgTransList::DeleteSelectedRow()
{
    const int row = GetSelectedRow(m_list, true);
    if (row < 0 || m_list->GetItemData(row) < 0)
        return;
    const auto cell = [&](TransCol c) { return m_list->GetItemText(row, Col(c)); };
    const QString text = u"%1\n%2 > %3\n%4\n%5"_s.arg(cell(TransCol::Date), cell(TransCol::High), cell(TransCol::Low),
                                                      cell(TransCol::Out), cell(TransCol::Note));
    if (!ConfirmDelete(text))
        return;
    TransferDao::DeleteTransfer(int(m_list->GetItemData(row)));
}

void CDlgTransList::OnSeveralExpenses()
{
    const QDate today = Today();
    screens::RunOutgoings(this, today.year(), today.month(), today.day());
}

// Takes only ticked expenses, because the one category picked comes from the expense kind. Ticked
// incomes and transfers are passed over and not counted in the question.
void CDlgTransList::OnChangeTickedCategory()
{
    const QList<int> rows = TickedRows(true);
    if (rows.isEmpty()) {
        AppMessageBox(u"체크된 지출거래의 분류를 한 번에 수정하는 기능입니다.\n\n체크된 지출거래가 없습니다."_s,
                      MB_ICONINFORMATION);
        return;
    }
    if (AppMessageBox(FormatString(u"체크된 %d 건의 지출거래의 분류를 한 번에 수정하겠습니까?"_s, int(rows.size())),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    screens::PickedCategory picked;
    if (!screens::PickCategory(nullptr, Code(ItemKind::Expense), picked))
        return;
    std::vector<int> keys;
    for (int row : rows)
        keys.push_back(int(m_list->GetItemData(row)));
    std::vector<int> failed;
    if (!TransferDao::SetItems(keys, picked.lowKey, failed))
        Reload(); // nothing was changed: show the file as it is
}

void CDlgTransList::OnListRightClick(int column)
{
    const int row = GetSelectedRow(m_list, false);
    if (row < 0 || m_list->GetItemData(row) < 0)
        return;
    const int key = int(m_list->GetItemData(row));
    // The transaction is read from the ledger first, so the choices below depend on the saved
    // record and not on the text of the cells.
    _tagTransfer t;
    if (!TransferDao::GetTransfer(key, t))
        return;

    // The quick category change.
    if (column == 3 || (t.item == -1 && (column == 2 || column == 8))) {
        // Column 3 opens this menu for any transaction, columns 2 and 8 only for one without a
        // category. The choice is written only if the category exists, and the row then follows by
        // its notice.
        int chosen = -1;
        if (!ItemDao::ShowQuickItemMenu(&chosen, KindOfType(t.type), QCursor::pos(), this))
            return;
        if (ItemDao::GetItem(chosen, nullptr, nullptr, nullptr, nullptr))
            TransferDao::SetItem(key, chosen);
        return;
    }

    // The row menu.
    QStringList texts;
    QList<int> commands;
    // Texts and commands grow in step, because the menu returns a position and not a command. For
    // an uncategorised expense clicked in column 0, position 0 is command 8, position 1 the
    // separator with command 0, and position 2 command 3.
    auto add = [&](const QString& text, int command) {
        texts.append(text);
        commands.append(command);
    };
    if ((t.type == Code(TransferType::Income) || t.type == Code(TransferType::Expense)) && column == 0) {
        add(u"이 거래를 대체거래(이체)로 변경하기.."_s, 8);
        add(QString(), 0);
    }
    if (t.item != -1) {
        add(u"[%1] 대분류 거래만 보기"_s.arg(m_list->GetItemText(row, Col(TransCol::High))), 1);
        add(u"[%1] 소분류 거래만 보기"_s.arg(m_list->GetItemText(row, Col(TransCol::Low))), 2);
    }
    add(u"수정"_s, 3);
    add(u"삭제"_s, 4);
    add(u"지출 추가"_s, 5);
    add(MenuSummary(t) + u" 오늘 거래로 입력하기"_s, 6);
    add(u"잔고 추적"_s, 7);
    add(QString(), 0);
    const int paletteSize = GetHighlightColorCount();
    // Colour i becomes command 101 + i, and RunRowCommand takes 101 off again; as 200 is a command
    // of its own, the range has room for 99 colours.
    for (int i = 0; i < paletteSize; ++i) {
        QString description;
        GetHighlightColor(i, description);
        add(description, 101 + i);
    }
    add(u"컬러 없애기"_s, 100);
    add(u"색/설명 변경하기"_s, 200);
    const int picked = screens::Shell().PopupMenu(this, texts);
    if (picked < 0 || picked >= commands.size() || commands[picked] == 0)
        return;
    RunRowCommand(commands[picked], row, t);
}

void CDlgTransList::RunRowCommand(int command, int row, const _tagTransfer& t)
{
    const int key = t.key;
    switch (command) {
    case 1:
    case 2: {
        // Read once more, since the transaction may have changed while the menu was open. Command
        // 1 loads by the parent category, command 2 by the category itself.
        _tagTransfer again;
        int highKey = -1;
        _tagDateRange period;
        if (!TransferDao::GetTransfer(key, again) || !ItemDao::GetItem(again.item, &highKey, nullptr, nullptr, nullptr))
            return;
        if (!ReadPeriod(period, true))
            return;
        if (command == 1)
            LoadList(period, Code(TransListFilter::HighItem), QString(), highKey);
        else
            LoadList(period, Code(TransListFilter::LowItem), QString(), again.item);
        UpdateTickedSums(true);
        return;
    }
    case 3:
        // Queued, so the action starts from the event loop after this handler has returned. It
        // then works on the ticks and selection of that moment, and not on row.
        QMetaObject::invokeMethod(this, [this] { OnModify(); }, Qt::QueuedConnection);
        return;
    case 4:
        QMetaObject::invokeMethod(this, [this] { OnDelete(); }, Qt::QueuedConnection);
        return;
    case 5:
        QMetaObject::invokeMethod(this, [this] { AddTransactions(1); }, Qt::QueuedConnection);
        return;
    case 6: {
        // A copy dated today; an installment schedule does not come with it.
        _tagTransfer copy = t;
        const QDate today = Today();
        copy.year = today.year();
        copy.month = today.month();
        copy.day = today.day();
        copy.halbu = 0;
        copy.halburate.clear();
        if (TransferDao::InsertTransfer(copy))
            SelectKey(copy.key);
        return;
    }
    case 7:
        // Tracks the source account; a negative from means there is none, and the receiving
        // account is taken.
        screens::RunBalanceTracker(nullptr, t.from >= 0 ? t.from : t.to);
        return;
    case 8: {
        if (AppMessageBox(MenuSummary(t) + u"\n\n대체거래로 변경하겠습니까?"_s, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        // The conversion works on a copy, so t still holds the transaction as it was before and
        // can be written back if the dialog is cancelled.
        _tagTransfer converted = t;
        if (!TransferDao::ConvertToTransfer(converted))
            return;
        screens::TransferEntryRequest req;
        req.key = key;
        req.type = TransferType::Transfer;
        req.year = t.year;
        req.month = t.month;
        req.day = t.day;
        if (!screens::RunTransferEntry(nullptr, req)) {
            // Left unfinished, the transfer would have no accounts: put the
            // transaction back as it was.
            _tagTransfer original = t;
            TransferDao::UpdateTransfer(original);
        }
        SelectKey(key);
        return;
    }
    case 200: {
        // New palette colours reach the rows only by loading them again, since a coloured row
        // holds the colour value itself and not its number.
        if (screens::EditHighlightColors(nullptr))
            Refresh(false);
        return;
    }
    default:
        // Command 100 gives -1, a colour number that ShowRecord shows as no colour, and 103 gives
        // colour 2.
        if (command == 100 || (command > 100 && command < 200)) {
            TransferDao::SetColor(key, command - 101);
        }
        return;
    }
}

// ---- following the ledger's changes ----------------------------------------------------

void CDlgTransList::OnDataChanges(const DataChanges& changes)
{
    if (!m_loaded.valid)
        return;
    const translist::TransListChanges sorted = translist::SortTransListChanges(changes);
    if (sorted.reload) {
        Reload();
        return;
    }
    if (sorted.keys.empty())
        return;
    // The first row that cannot be loaded ends the pass: the reload replaces all rows, so the
    // remaining keys need no handling.
    for (int key : sorted.keys) {
        if (!ApplyRowChange(key)) {
            Reload();
            return;
        }
    }
    // A list the user sorted by a column keeps that order.
    m_list->KeepSorted();
    // The totals of the loaded period and filter, written over the shown ones.
    const _tagDateRange& p = m_loaded.period;
    // The totals come from the ledger for the stored query, not from adding up the rows. The
    // ticked sums have no such source and are scanned from the list afterwards.
    TransListTotals totals;
    if (!TransferDao::LoadTransferListTotals(p.startYear, p.startMonth, p.startDay, p.endYear, p.endMonth, p.endDay,
                                             m_loaded.filter, m_loaded.text, m_loaded.key, totals)) {
        Reload();
        return;
    }
    ShowTotals(totals);
    UpdateTickedSums(false);
}

// Brings one transaction in line with the stored query. false means only that the ledger could not
// be read, and the caller reloads; a transaction that no longer fits the query is removed and
// counts as success.
bool CDlgTransList::ApplyRowChange(int key)
{
    const _tagDateRange& p = m_loaded.period;
    TransListRow record;
    bool shown = false;
    if (!TransferDao::LoadTransferListRow(p.startYear, p.startMonth, p.startDay, p.endYear, p.endMonth, p.endDay,
                                          m_loaded.filter, m_loaded.text, m_loaded.key, key, record, shown))
        return false;
    int row = translist::RowOfKey(m_list, key);
    if (!shown) {
        if (row >= 0)
            m_list->DeleteItem(row);
        m_rowColors.remove(key);
        return true;
    }
    // A row whose date changed moves to its place; one in place is rewritten there.
    if (!translist::RowInPlace(m_list, row, record.day, key)) {
        // The old row goes first, so it cannot count when InsertRowFor looks for the new place. A
        // negative row is a transaction not listed so far.
        if (row >= 0)
            m_list->DeleteItem(row);
        row = m_list->InsertItem(translist::InsertRowFor(m_list, record.day, key), QString(), key);
    }
    ShowRecord(row, record);
    return true;
}

// Keeps m_rowColors in step with the row, removing as well as adding; a stale entry would bring
// the old colour back at the next sort.
void CDlgTransList::ShowRecord(int row, const TransListRow& record)
{
    translist::ShowTransListRow(m_list, row, record);
    QString description;
    if (record.col >= 0 && record.col < GetHighlightColorCount()) {
        const COLORREF c = GetHighlightColor(record.col, description);
        m_list->SetRowColor(row, c);
        m_rowColors.insert(record.key, c);
    } else {
        m_list->RemoveRowColor(row);
        m_rowColors.remove(record.key);
    }
}

// A transaction saved outside the loaded period or filter has no row, and the selection is then
// left as it is.
void CDlgTransList::SelectKey(int key)
{
    if (key < 0)
        return;
    if (const int row = translist::RowOfKey(m_list, key); row >= 0)
        SelectListRow(m_list, row, true);
}

// Repeats the stored query, whatever the panel's controls say by now. A hidden panel only notes
// the need, and showEvent makes up for it.
void CDlgTransList::Reload()
{
    if (!m_loaded.valid)
        return;
    if (!isVisible()) {
        // A hidden list loads again when it is shown.
        m_reloadWhenShown = true;
        return;
    }
    // A copy, because LoadList takes the period and text by reference and itself assigns m_loaded.
    const Loaded loaded = m_loaded;
    m_list->setUpdatesEnabled(false);
    LoadList(loaded.period, loaded.filter, loaded.text, loaded.key);
    m_list->setUpdatesEnabled(true);
    UpdateTickedSums(true);
}

} // namespace sorami::screens
