#include "screens/budget/DlgBuget.h"

#include "screens/budget/BudgetTable.h"
#include "screens/export/ExportList.h"

#include "controls/Appearance.h"
#include "controls/PeriodNav.h"
#include "core/Amount.h"
#include "core/FormatString.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "print/ListCtrlPrint.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

std::optional<QColor> CBudgetListCtrl::CellBackground(int row, int col) const
{
    if (row < 0 || row >= GetItemCount())
        return std::nullopt;
    if (BudgetRow::IsComputed(int(GetItemData(row))))
        return QColor(0xF4, 0xF2, 0xEB);
    if (col == kBudgetBudgetCol)
        return QColor(0xFF, 0xFF, 0xC8);
    return QColor(Qt::white);
}

CDlgBuget::CDlgBuget(QWidget* parent) : CResizingDialog(IDD, parent)
{
    if (parent)
        setWindowFlags(Qt::Widget);
    SetRememberSize(false);
    auto* outer = new QVBoxLayout(this);

    // The period and the month buttons.
    auto* top = new QHBoxLayout;
    auto* period = new QGroupBox(u"기간설정"_s, this);
    auto* periodRow = new QHBoxLayout(period);
    auto dateEdit = [&](BugetId id, const QString& label) {
        periodRow->addWidget(new QLabel(label, period));
        auto* e = new QLineEdit(period);
        SetId(e, id);
        e->setReadOnly(true);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(u"0000-00-00"_s) + 16);
        periodRow->addWidget(e);
        return e;
    };
    m_start = dateEdit(BugetId::StartDate, u"시작일"_s);
    m_end = dateEdit(BugetId::EndDate, u"끝일"_s);
    QPushButton* prev = MakeButton(period, BugetId::PrevMonth, u"<< 이전달"_s);
    QPushButton* next = MakeButton(period, BugetId::NextMonth, u"다음달 >>"_s);
    QPushButton* thisMonth = MakeButton(period, BugetId::ThisMonth, u"이번달"_s);
    periodRow->addWidget(prev);
    periodRow->addWidget(next);
    periodRow->addWidget(thisMonth);
    top->addWidget(period);
    top->addStretch(1);
    QPushButton* copy = MakeButton(this, BugetId::CopyLastMonth, u"전 달 예산가져오기"_s);
    QPushButton* print = MakeButton(this, BugetId::Print, u"인쇄"_s);
    QPushButton* exportButton = MakeButton(this, BugetId::Export, u"내보내기"_s);
    top->addWidget(copy, 0, Qt::AlignBottom);
    outer->addLayout(top);

    m_list = new CBudgetListCtrl(this);
    SetId(m_list, BugetId::List);
    // A budget is a number within the amount rule (an empty cell is none,
    // stored as 0); any other text is refused, naming the category when the
    // number breaks the rule, and the budget stays as it was.
    m_list->SetCellCheck([this](int row, int col, const QString& text) {
        if (col != sorami::screens::kBudgetBudgetCol || text.isEmpty())
            return QString();
        const std::optional<double> budget = ParseWholeNumberSaturating(text);
        if (!budget)
            return u"예산은 500,000처럼 숫자로 입력하세요.\n\n\"%1\"은(는) 숫자가 아니어서 예산을 바꾸지 않았습니다."_s.arg(text);
        if (!IsAmountInRange(*budget))
            return AmountOutOfRangeMessage(u"%1 예산"_s.arg(m_list->GetItemText(row, sorami::screens::kBudgetLabelCol)));
        return QString();
    });
    m_list->SetCellReader([](int col, const QString& text) -> std::optional<double> {
        if (col != sorami::screens::kBudgetBudgetCol || text.isEmpty())
            return std::nullopt;
        return ParseWholeNumberSaturating(text);
    });
    outer->addWidget(m_list, 1);

    // The memo, the note, print and export, and the save button.
    auto* bottom = new QHBoxLayout;
    auto* memoColumn = new QVBoxLayout;
    memoColumn->addWidget(new QLabel(u"예산 / 결산 메모 :"_s, this));
    m_memo = new QPlainTextEdit(this);
    SetId(m_memo, BugetId::Memo);
    m_memo->setTabChangesFocus(true);
    m_memo->setFixedHeight(6 * m_memo->fontMetrics().lineSpacing() + 12);
    memoColumn->addWidget(m_memo);
    memoColumn->addStretch(1);
    bottom->addLayout(memoColumn, 1);
    auto* side = new QVBoxLayout;
    auto* note = new QLabel(
        u":: 예산 입력/수정은 예산란의 비어있는 항목을 클릭하세요. \n일괄저장을 누르면 잔액과 퍼센트가 다시 계산됩니다."_s,
        this);
    note->setWordWrap(true);
    side->addWidget(note);
    side->addStretch(1);
    auto* output = new QHBoxLayout;
    output->addWidget(print);
    output->addWidget(exportButton);
    side->addLayout(output);
    QPushButton* save = MakeButton(this, BugetId::SaveAll, u"예산/메모  일괄 저장"_s);
    save->setMinimumHeight(save->sizeHint().height() * 3 / 2);
    side->addWidget(save);
    bottom->addLayout(side);
    outer->addLayout(bottom);

    connect(prev, &QPushButton::clicked, this, [this] { OnPrevMonth(); });
    connect(next, &QPushButton::clicked, this, [this] { OnNextMonth(); });
    connect(thisMonth, &QPushButton::clicked, this, [this] { OnThisMonth(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSaveAll(); });
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(copy, &QPushButton::clicked, this, [this] { OnCopyLastMonth(); });
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] { OnMemoChanged(); });
    connect(m_list, &CMyListCtrl::cellWritten, this, [this] { OnCellEdited(); });
    m_changes = DataChangeSubscription([this](const DataChanges& changes) { OnDataChanges(changes); });
    resize(1000, 560);
}

bool CDlgBuget::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    // The month columns, the budget, the remainder: amounts.
    InsertRecordColumns(m_list, BudgetColumns());
    // Rows 18 pixels high (or the font's height when that is more), grid
    // lines, full-row selection, a header whose columns can be dragged.
    m_list->SetRowHeight(std::max(18, m_list->fontMetrics().height() + 4));
    m_list->horizontalHeader()->setSectionsMovable(true);

    OnThisMonth(); // shows the current month; nothing is changed yet
    m_list->SetEditable(sorami::screens::kBudgetBudgetCol, true);
    m_list->PersistColumnWidths(true, u"buget"_s);
    GetFontManager().RegisterWindow(this);
    return true;
}

// ---- reading the period ----------------------------------------------------------

bool CDlgBuget::ReadPeriods(BudgetPeriods& out) const
{
    const QDate start = ParseDate(m_start->text());
    if (!start.isValid())
        return false;
    const int basisDay = bBasisDay.Get();
    QDate end = ParseDate(m_end->text());
    if (!end.isValid() || end < start) {
        // The panel always writes both; should the end be unreadable, the
        // accounting month that starts on the start date ends where the next begins.
        QDate s;
        GetAccountingPeriodFor(start, basisDay, s, end);
    }
    out = BudgetDao::MakePeriods(start, end, basisDay);
    return true;
}

void CDlgBuget::SetHeaderTitles()
{
    const BudgetPeriod& shown = m_periods[0];
    m_list->SetColumnTitle(kBudgetBudgetCol, FormatString(u"%d년 %d월 예산"_s, shown.year, shown.month));
    m_list->SetColumnTitle(kBudgetActualCol, FormatString(u"%d년 %d월 결산"_s, shown.year, shown.month));
    for (int i = 1; i <= 3; ++i)
        m_list->SetColumnTitle(kBudgetBudgetCol - i, FormatString(u"%d년 %d월 결산"_s, m_periods[i].year, m_periods[i].month));
}

// ---- building and saving --------------------------------------------------------------

QStringList CDlgBuget::BudgetTexts() const
{
    QStringList out;
    for (int r = 0; r < m_list->GetItemCount(); ++r)
        out << m_list->GetItemText(r, sorami::screens::kBudgetBudgetCol);
    return out;
}

void CDlgBuget::Rebuild()
{
    BudgetPeriods periods;
    if (!ReadPeriods(periods))
        return;
    m_periods = periods;
    SetHeaderTitles();
    m_loading = true;
    m_rows.clear();
    sorami::screens::FillBudgetTable(*m_list, m_memo, m_periods, m_rows);
    m_loading = false;
    m_baseline = BudgetTexts();
    m_modified = false;
}

void CDlgBuget::Refresh()
{
    if (!IsInitialised())
        return; // the set-up builds the table
    CommitEdits();
    if (m_modified && !SaveMonth())
        return; // what was typed stays on screen
    Rebuild();
}

void CDlgBuget::CommitEdits()
{
    m_list->CommitPendingEdit();
    if (BudgetTexts() != m_baseline)
        m_modified = true;
}

bool CDlgBuget::SaveMonth()
{
    CommitEdits();
    BudgetPeriods periods;
    if (!ReadPeriods(periods))
        return false;
    m_saving = true;
    const bool saved = sorami::screens::SaveBudgetTable(*m_list, periods[0].yearMonth(), m_memo->toPlainText());
    m_saving = false;
    if (!saved)
        return false; // still changed: the next save tries again
    m_modified = false;
    m_baseline = BudgetTexts();
    // The budgets as stored, with the remainders and shares they give.
    UpdateFigures();
    return true;
}

bool CDlgBuget::OnSaveAll()
{
    return SaveMonth();
}

bool CDlgBuget::SaveIfModified()
{
    CommitEdits();
    return m_modified ? OnSaveAll() : true;
}

// ---- month buttons ---------------------------------------------------------------------

bool CDlgBuget::LeaveMonth()
{
    CommitEdits();
    return !m_modified || SaveMonth();
}

void CDlgBuget::OnPrevMonth()
{
    if (!LeaveMonth())
        return;
    if (sorami::ui::ShiftPeriodBack(this, BugetId::StartDate, BugetId::EndDate, false))
        Rebuild();
}

void CDlgBuget::OnNextMonth()
{
    if (!LeaveMonth())
        return;
    if (sorami::ui::ShiftPeriodForward(this, BugetId::StartDate, BugetId::EndDate, false))
        Rebuild();
}

void CDlgBuget::OnThisMonth()
{
    if (!LeaveMonth())
        return;
    sorami::ui::ShowAccountingPeriod(this, BugetId::StartDate, BugetId::EndDate);
    Rebuild();
}

// ---- copy, print, export ---------------------------------------------------------------

void CDlgBuget::OnCopyLastMonth()
{
    CommitEdits();
    const BudgetPeriod& before = m_periods[1];
    if (!before.start.isValid())
        return;
    const BudgetPeriods previous = BudgetDao::MakePeriods(before.start, before.end, bBasisDay.Get());
    m_loading = true;
    sorami::screens::FillBudgetTable(*m_list, nullptr, previous, m_rows);
    m_loading = false;
    // The copied budgets are this month's until the user says otherwise:
    // they are saved with the month like typed ones.
    m_modified = true;
}

void CDlgBuget::OnPrint()
{
    CommitEdits();
    PrintListCtrl(this, m_list, FormatString(u"%d년 %d월 예산/결산"_s, m_periods[0].year, m_periods[0].month));
}

void CDlgBuget::OnFilePrint()
{
    CommitEdits();
    PrintListCtrlNow(this, m_list);
}

void CDlgBuget::OnExport()
{
    CommitEdits();
    sorami::screens::ExportListCtrl(this, m_list, u"예산/결산"_s,
                                    {1, 2, 3, 4, 5, 6, sorami::screens::kExportWideNumeric});
}

// ---- edits ------------------------------------------------------------------------------

void CDlgBuget::OnMemoChanged()
{
    if (!m_loading)
        m_modified = true;
}

void CDlgBuget::OnDataChanges(const DataChanges& changes)
{
    // A hidden panel is built again when it is shown; the panel's own save
    // writes its figures when it is done.
    if (!IsInitialised() || !isVisible() || m_saving)
        return;
    if (Touches(changes, DataKind::Setting)) {
        // The accounting months may start on another day.
        Refresh();
        return;
    }
    if (Touches(changes, DataKind::Transaction) || Touches(changes, DataKind::Category)
        || Touches(changes, DataKind::Budget))
        UpdateFigures();
}

void CDlgBuget::UpdateFigures()
{
    CommitEdits();
    m_loading = true;
    const bool updated = sorami::screens::UpdateBudgetTable(*m_list, m_periods, m_rows, m_modified);
    m_loading = false;
    if (updated && !m_modified)
        m_baseline = BudgetTexts();
}

void CDlgBuget::OnCellEdited()
{
    // A cell written with what it held already changes nothing.
    if (!m_loading && BudgetTexts() != m_baseline)
        m_modified = true;
}

} // namespace sorami::screens
