/*
 * The dialog lists scheduled rows in one of three modes set by the constructor's flags: the plain
 * schedule, the installment history, and the entry of due rows, which takes precedence when both
 * flags are set. FillList loads the rows and keeps each row's template in m_templates at the same
 * index, so whatever moves or removes a row must do the same there. The plain mode adds, edits,
 * deletes, reorders and enters a row under today's date through AutoDao. The due mode ticks rows,
 * lets a template be changed for one entry and enters the ticked rows together.
 */
#include "screens/schedules/DlgAutoTrans.h"

#include "screens/Services.h"
#include "screens/schedules/DlgAutoManager.h"

#include "DB/AutoDao.h"
#include "DB/InputDao.h"
#include "controls/Appearance.h"
#include "controls/DbListCtrl.h"
#include "controls/ListHelpers.h"
#include "core/Amount.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens::schedules {

namespace {

// The amount a template holds (0 when it holds none).
double TemplateAmount(const QString& datas)
{
    _tagTransfer t;
    // Preset, so that a template without an amount gives 0.
    t.money = 0;
    InputDao::ParseDatas(datas, t);
    return t.money;
}

// An amount of 1 marks a transaction whose real amount is filled in when it
// is entered; 0 (or none) asks the same. Judged by value, so "1", "1.00" and
// a stored 1.000000 are one case.
bool AsksForAmount(double amount)
{
    // The tolerance absorbs rounding in the stored number; an amount such as 1.5 is still taken as
    // real.
    return std::fabs(amount) < 1e-9 || std::fabs(amount - 1) < 1e-9;
}

// Holds the wait cursor for the length of a block. Qt stacks override cursors, so each set needs
// exactly one restore; a copy would restore twice, hence the deleted copy operations.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// All buttons are made for every mode; OnInitDialog decides which of them show, once the mode's
// rows are loaded.
CDlgAutoTrans::CDlgAutoTrans(bool due, bool instalments, QWidget* parent)
    : CResizingDialog(170, parent), m_bDue(due), m_bInstalments(instalments)
{
    setWindowTitle(u"예약 거래 관리"_s);
    m_list = new CDbListCtrl(this);
    SetId(m_list, AutoTransId::List);
    // The handlers for editing, deleting, moving and entering today work on one selected row.
    m_list->SetSingleSelection(true);
    m_btnAdd = MakeButton(this, AutoTransId::Add, u"추 가"_s);
    m_btnEdit = MakeButton(this, AutoTransId::Edit, u"수 정"_s);
    m_btnDelete = MakeButton(this, AutoTransId::Delete, u"삭 제"_s);
    m_btnEnter = MakeButton(this, AutoTransId::EnterAll, u"일괄 거래 입력"_s);
    m_btnEnter->hide();
    m_btnUp = MakeButton(this, AutoTransId::Up, u"↑"_s);
    m_btnDown = MakeButton(this, AutoTransId::Down, u"↓"_s);
    QPushButton* close = MakeButton(this, AutoTransId::Close, u"닫 기"_s);
    m_btnUp->setMaximumWidth(36);
    m_btnDown->setMaximumWidth(36);

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    auto* arrows = new QVBoxLayout;
    arrows->addWidget(m_btnUp);
    arrows->addWidget(m_btnDown);
    arrows->addStretch();
    top->addLayout(arrows);
    v->addLayout(top, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_btnAdd, m_btnEdit, m_btnDelete, m_btnEnter})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    v->addLayout(buttons);
    resize(560, 340);

    connect(m_btnAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_btnEnter, &QPushButton::clicked, this, [this] { OnEnterTransactions(); });
    connect(m_btnUp, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_btnDown, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnListDblClk(); });
}

bool CDlgAutoTrans::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    // The column order is fixed by the indexes used elsewhere: FillList writes 0 to 4, messages
    // read the title from 1, and FitCycleColumn measures 4. The count test keeps a second run from
    // setting the columns again.
    if (m_list->GetColumnCount() == 0)
        m_list->SetColumns({{u"*"_s, 70, LVCFMT_LEFT, CellKind::Text},
                            {u"제목"_s, 120, LVCFMT_LEFT, CellKind::Text},
                            {u"금액"_s, 80, LVCFMT_RIGHT, CellKind::Money},
                            {u"다음 거래일"_s, 80, LVCFMT_LEFT, CellKind::Date},
                            {u"거래 주기"_s, 130, LVCFMT_LEFT, CellKind::Text}});
    m_list->SetGridLines(true);
    if (m_bInstalments)
        setWindowTitle(u"할부 거래 내역"_s);
    if (m_bDue) {
        // The rows must be loaded before the ticks are set, since the loop below reads both the
        // item count and m_templates.
        FillList();
        m_btnAdd->hide();
        m_btnDelete->hide();
        m_btnEdit->setText(u"거래 수정(1회)"_s);
        setWindowTitle(u"오늘의 예약 거래를 입력합니다. "_s);
        m_list->SetCheckBoxes(true);
        m_list->SetCheckTint(true);
        // Rows of the amount 1 wait for their real amount; the others are ticked.
        for (int i = 0; i < m_list->GetItemCount(); ++i)
            m_list->SetCheck(i, std::fabs(TemplateAmount(m_templates.value(i)) - 1) >= 1e-9);
        m_btnEnter->show();
        m_btnUp->hide();
        m_btnDown->hide();
    } else if (m_bInstalments) {
        m_btnAdd->hide();
        m_btnEdit->hide();
        FillList();
    } else {
        m_btnEnter->setText(u"오늘 날짜로 입력"_s);
        m_btnEnter->show();
        FillList();
    }
    GetFontManager().ApplyFont(this);
    // This comes after ApplyFont because it measures text in the list's font, and before
    // PersistColumnWidths so that saved widths can replace the fitted one.
    FitCycleColumn();
    m_list->PersistColumnWidths(true, u"AutoTrans"_s);
    // Sorting by a column would break the match between rows and m_templates, and Move would then
    // store the sorted order.
    m_list->EnableSort(false);
    return true;
}

void CDlgAutoTrans::FitCycleColumn()
{
    // The designed width of 거래 주기 does not hold an installment's progress
    // with its total and rate: the column grows to its longest text, and
    // the dialog with it as far as the screen allows, so that every column
    // shows whole. Widths the user set are loaded afterwards and win.
    constexpr int kCycle = 4;
    const QFontMetrics fm(m_list->font());
    // The text and the cell's margins on both sides.
    const int margins = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 6;
    // The title counts as well, so an empty list still fits its heading.
    int widest = fm.horizontalAdvance(m_list->GetColumnTitle(kCycle));
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(m_list->GetItemText(i, kCycle)));
    if (widest + margins > m_list->GetColumnWidth(kCycle))
        m_list->SetColumnWidth(kCycle, widest + margins);
    int columns = 0;
    for (int c = 0; c < m_list->GetColumnCount(); ++c)
        columns += m_list->GetColumnWidth(c);
    // The layout is brought up to date first, because the list's width is read below and may not
    // have been set yet.
    layout()->activate();
    // Room for a vertical scroll bar is always included, so that its appearance does not cover the
    // last column.
    const int listNeeds = columns + 2 * m_list->frameWidth()
                          + m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    if (listNeeds <= m_list->width())
        return;
    // The window manager's frame takes some 20 pixels across.
    const int room = screen()->availableGeometry().width() - 20;
    // The dialog grows by what the list lacks: at 560 wide with a list of 500 that needs 620, it
    // becomes 680. On a screen 640 wide the room is 620, so it stops there. The inner max keeps a
    // dialog already wider than the room from shrinking.
    resize(std::min(width() + listNeeds - m_list->width(), std::max(room, width())), height());
}

// Rows and templates are cleared and refilled together. A reload therefore also drops templates
// changed in memory.
void CDlgAutoTrans::FillList()
{
    m_list->DeleteAllItems();
    m_templates.clear();
    std::vector<AutoListRow> rows;
    AutoDao::LoadAutoList(m_bInstalments, m_bDue, rows);
    for (int i = 0; i < int(rows.size()); ++i) {
        const AutoListRow& r = rows[i];
        // The installment flag is tested before the type, so an installment is labelled as such
        // whatever its type; a type that is neither income nor expense shows as a transfer.
        const QString kind = r.instalment ? u"할부"_s
                             : r.type == Code(TransferType::Income) ? u"수입"_s
                             : r.type == Code(TransferType::Expense) ? u"지출"_s
                                           : u"이체"_s;
        // The key is kept as the item's data, where the other methods read it back to find the row
        // in t_auto.
        m_list->InsertItem(i, kind, r.key);
        m_list->SetItemText(i, 1, r.title);
        m_list->SetItemValue(i, 2, r.money);
        m_list->SetItemText(i, 3, r.next);
        m_list->SetItemText(i, 4, r.cycleText);
        m_templates.append(r.datas);
    }
}

void CDlgAutoTrans::OnAdd()
{
    CDlgAutoManager dlg(-1, this);
    // The new row takes the present count as its order: with 5 rows listed it gets 5.
    dlg.m_nOrder = m_list->GetItemCount();
    if (dlg.DoModal() == IDOK)
        FillList();
}

void CDlgAutoTrans::OnListDblClk()
{
    // The installment history is for reading, so a double click does nothing there; OnEdit makes
    // the same test for its other callers.
    if (m_bInstalments && !m_bDue)
        return;
    OnEdit();
}

void CDlgAutoTrans::OnEdit()
{
    if (m_bInstalments && !m_bDue)
        return;
    const int row = GetSelectedRow(m_list, false);
    if (row < 0) {
        AppMessageBox(u"먼저 선택하세요.."_s);
        return;
    }
    const int key = int(m_list->GetItemData(row));
    if (!m_bDue) {
        CDlgAutoManager dlg(key, this);
        if (dlg.DoModal() != IDOK)
            return;
        FillList();
        // The selection returns by position, and the reloaded list may be shorter than before.
        if (row < m_list->GetItemCount())
            SelectListRow(m_list, row, true);
        return;
    }
    // Edit once: the change holds for this entry only; t_auto keeps its template.
    _tagAuto a;
    _tagTransfer stored;
    if (!AutoDao::GetAuto(key, a, stored))
        return;
    ScheduledTemplateRequest request;
    request.type = a.type;
    // Editing starts from the template in memory and not from the stored one, so a second edit
    // builds on the first.
    InputDao::ParseDatas(m_templates.value(row), request.transfer);
    request.title = AutoDao::TemplateTitle(m_templates.value(row));
    if (!RunScheduledTemplate(this, request))
        return;
    // EnterDueTransactions reads m_templates, so this is what gets entered. The amount shown and
    // the tick are brought into line with it.
    m_templates[row] = request.result;
    m_list->SetItemValue(row, 2, TemplateAmount(request.result));
    m_list->SetCheck(row, true);
}

void CDlgAutoTrans::OnDelete()
{
    const int row = GetSelectedRow(m_list, false);
    if (row < 0) {
        AppMessageBox(u"먼저 선택하세요.."_s);
        return;
    }
    if (!ConfirmDelete(m_list->GetItemText(row, 1)))
        return;
    // The database goes first: if it refuses, the list and the templates are still as they were.
    if (!AutoDao::DeleteAuto(int(m_list->GetItemData(row))))
        return;
    m_list->DeleteItem(row);
    if (row < m_templates.size())
        m_templates.removeAt(row);
    // The row above is selected next: after deleting row 3 it is row 2, and after deleting row 0
    // it is the new row 0.
    if (m_list->GetItemCount() > 0)
        SelectListRow(m_list, row > 0 ? row - 1 : 0, true);
}

void CDlgAutoTrans::Move(bool up)
{
    // The position is read before the move, because the target is worked out from the old place:
    // row 2 moved up goes to 1, moved down to 3.
    const int row = GetSelectedRow(m_list, false);
    if (!MoveListRow(m_list, up))
        return;
    const int target = up ? row - 1 : row + 1;
    if (row < m_templates.size() && target < m_templates.size())
        m_templates.swapItemsAt(row, target);
    // UpdateOrder gets the keys of the whole list from top to bottom, not just the two that
    // changed places.
    std::vector<int> keys;
    keys.reserve(m_list->GetItemCount());
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        keys.push_back(int(m_list->GetItemData(i)));
    if (AutoDao::UpdateOrder(keys))
        return;
    // Nothing was stored: the list goes back to the order the file keeps.
    MoveListRow(m_list, !up);
    // Swapping the same pair a second time undoes the first swap.
    if (row < m_templates.size() && target < m_templates.size())
        m_templates.swapItemsAt(row, target);
}

void CDlgAutoTrans::OnEnterTransactions()
{
    if (m_bDue)
        EnterDueTransactions();
    else if (!m_bInstalments)
        EnterSelectedToday();
}

// Enters the selected row under today's date, whatever its next date is. Cancelling the editor or
// answering no leaves before anything is written.
void CDlgAutoTrans::EnterSelectedToday()
{
    const int row = GetSelectedRow(m_list, false);
    if (row < 0) {
        AppMessageBox(u"먼저 선택하여야 합니다."_s);
        return;
    }
    const int key = int(m_list->GetItemData(row));
    _tagAuto a;
    _tagTransfer stored;
    if (!AutoDao::GetAuto(key, a, stored))
        return;
    QString datas = a.datas;
    if (AsksForAmount(TemplateAmount(datas))) {
        // The real amount is put in now, for this entry only.
        if (!AutoDao::GetAuto(key, a, stored))
            return;
        ScheduledTemplateRequest request;
        request.type = a.type;
        request.transfer = stored;
        request.title = AutoDao::TemplateTitle(datas);
        if (!RunScheduledTemplate(this, request))
            return;
        datas = request.result;
    }
    _tagTransfer t;
    InputDao::ParseDatas(datas, t);
    // Checked after the editor, so an amount typed in just now is covered too.
    if (!IsAmountInRange(t.money)) {
        RefuseAmount(row);
        return;
    }
    const QString question = m_list->GetItemText(row, 1) + u' ' + FormatMoney(t.money) + u' '
                             + u" 거래를\n\n오늘 날짜로 입력하겠습니까?"_s;
    if (AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The row is read again because the user may have taken a while over the dialogs. If it can no
    // longer be read, nothing is entered.
    if (!AutoDao::GetAuto(key, a, stored))
        return;
    // Type and date are set after parsing, so they replace whatever the template gave for them.
    t.type = a.type;
    const QDate today = Today();
    t.year = today.year();
    t.month = today.month();
    t.day = today.day();
    // Declared outside the block so that the wait cursor is gone before a message appears.
    bool entered = false;
    {
        WaitCursor wait;
        // A paused row is entered too and stays paused; the schedule moves
        // one cycle on from its stored next date, and only when the
        // transaction was written.
        entered = AutoDao::EnterDue(key, t, true);
    }
    if (!entered)
        AppMessageBox(u"입력에 실패하였습니다. "_s);
    FillList();
    if (row < m_list->GetItemCount())
        SelectListRow(m_list, row, true);
}

void CDlgAutoTrans::RefuseAmount(int row)
{
    SelectListRow(m_list, row, true);
    AppMessageBox(AmountOutOfRangeMessage(u"%1번째 줄(%2)"_s.arg(row + 1).arg(m_list->GetItemText(row, 1)))
                      + u"\n\n예약 거래의 금액을 고친 후 다시 입력하세요. 아무 거래도 입력하지 않았습니다."_s,
                  MB_OK | MB_ICONWARNING);
}

// The steps run from collecting to checking to asking, and the database is written last, so each
// early return leaves it untouched.
void CDlgAutoTrans::EnterDueTransactions()
{
    std::vector<AutoDao::DueEntry> entries;
    bool asks = false;
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        if (!m_list->GetCheck(i))
            continue;
        // Taken from m_templates, so changes made for this one entry are included.
        const QString datas = m_templates.value(i);
        asks = asks || AsksForAmount(TemplateAmount(datas));
        entries.push_back({int(m_list->GetItemData(i)), datas, false});
    }
    // Every template entered keeps the amount rule; the first that does not
    // is named and nothing is entered.
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        if (m_list->GetCheck(i) && !IsAmountInRange(TemplateAmount(m_templates.value(i)))) {
            RefuseAmount(i);
            return;
        }
    }
    // Asked once for the whole batch, however many ticked rows still wait for an amount.
    if (asks
        && AppMessageBox(u"금액이 1인 거래가 있어서 금액수정을 권유합니다.\n\n그래도 계속 입력하고 나중에 수정할 수 "
                         u"있습니다.\n\n입력하겠습니까?"_s,
                         MB_YESNO | MB_ICONQUESTION)
               != IDYES)
        return;
    if (entries.empty())
        return;
    int entered = 0;
    {
        WaitCursor wait;
        entered = AutoDao::EnterDueRows(entries);
    }
    // With 5 rows ticked and 3 entered, the message reports 2 and the dialog then closes. If none
    // was entered it stays open, with the ticks and the changed templates still there.
    const int failed = int(entries.size()) - entered;
    if (failed > 0)
        AppMessageBox(u"%1 건의 거래가 자동입력되지 않았습니다."_s.arg(failed), MB_ICONWARNING);
    if (entered > 0)
        EndDialog(IDOK);
}

} // namespace sorami::screens::schedules
