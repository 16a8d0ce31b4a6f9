/*
 * Shows one account's ledger for a period in a modal window, each row with a balance worked back
 * from the one at the period's end. The constructor builds the controls, OnInitDialog fills them,
 * and each later refresh of the whole list goes through Trace, which reads the two date edits, the
 * balance edit and m_account. m_balanceTyped decides whether the balance edit is the user's input
 * or is filled in by Trace. The row menu writes transactions but leaves the list alone; change
 * notices bring the result back through OnDataChanges. RunTracker hands m_changed to the caller
 * once the window closes.
 */
#include "screens/translist/DlgTracker.h"
#include "screens/translist/TransColumns.h"

#include "screens/Services.h"
#include "screens/ShellContext.h"
#include "screens/common/Fillers.h"
#include "screens/export/ExportList.h"

#include "DB/AccountDao.h"
#include "DB/TransferDao.h"
#include "controls/Appearance.h"
#include "controls/DbEdit.h"
#include "controls/DbListCtrl.h"
#include "controls/ListHelpers.h"
#include "controls/PeriodNav.h"
#include "controls/WaitDialog.h"
#include "core/Amount.h"
#include "core/AppServices.h"
#include "core/Utility.h"
#include "qpx/ClickStat.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

constexpr TrackerId kStartEdit = TrackerId::StartDate;
constexpr TrackerId kEndEdit = TrackerId::EndDate;
// Row menu commands.
enum { cmdModify = 3, cmdDelete = 4, cmdAddExpense = 5, cmdAddIncome = 6, cmdAddTransfer = 7, cmdNoColour = 100,
       // Palette colour i travels as cmdColour + i, and cmdNoColour sits one below cmdColour so
       // that the same subtraction yields -1 for "no colour". Colours 0 to 98 take 101 to 199; a
       // colour 99 would collide with cmdPalette.
       cmdColour = 101, cmdPalette = 200 };

constexpr COLORREF kBalanceColumn = RGBRef(244, 242, 235);

// The list: a right click opens the dialog's row menu.
class TrackerList : public CDbListCtrl {
public:
    TrackerList(CDlgTracker* dialog) : CDbListCtrl(dialog), m_dialog(dialog) {}

protected:
    // Neither the event nor its position is passed on: the dialog goes by the selected row.
    void contextMenuEvent(QContextMenuEvent*) override { m_dialog->OnListRightClick(); }

private:
    // Not owned. The list is the dialog's child and is deleted in the dialog's destructor, so the
    // pointer stays valid as long as the list lives.
    CDlgTracker* m_dialog;
};

} // namespace

// Only builds and connects the controls. No ledger row is read before OnInitDialog, which relies
// on the ids given here.
CDlgTracker::CDlgTracker(int account, QWidget* parent) : CResizingDialog(IDD, parent), m_account(account)
{
    qpx::ClickStat(u"mnu.tracker"_s).Increment();
    setWindowTitle(u"계정 잔고추적"_s);

    auto* outer = new QVBoxLayout(this);
    auto* period = new QHBoxLayout;
    auto edit = [this](TrackerId id) {
        auto* e = new QLineEdit(this);
        SetId(e, id);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(u"0000-00-00"_s) + 24);
        return e;
    };
    auto button = [this](TrackerId id, const QString& text) {
        QPushButton* b = MakeButton(this, id, text);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The date pickers get a fixed width, four dots plus 12 pixels, to stay small beside their
        // edits.
        if (text == u".."_s)
            b->setFixedWidth(b->fontMetrics().horizontalAdvance(u"...."_s) + 12);
        return b;
    };
    period->addWidget(new QLabel(u"시작일"_s, this));
    m_start = edit(kStartEdit);
    period->addWidget(m_start);
    period->addWidget(button(TrackerId::PickStart, u".."_s));
    period->addSpacing(8);
    period->addWidget(new QLabel(u"끝일"_s, this));
    m_end = edit(kEndEdit);
    period->addWidget(m_end);
    period->addWidget(button(TrackerId::PickEnd, u".."_s));
    period->addSpacing(8);
    // The order of this table is the order of the buttons from left to right.
    const struct {
        TrackerId id;
        const char16_t* text;
    } moves[] = {{TrackerId::ExtendBack, u"<<"},
                 {TrackerId::PrevMonth, u"이전달"},
                 {TrackerId::ThisMonth, u"이번달"},
                 {TrackerId::NextMonth, u"다음달"},
                 {TrackerId::ExtendForward, u">>"}};
    for (const auto& m : moves) {
        QPushButton* b = button(m.id, QString::fromUtf16(m.text));
        // Five of them beside the dates: at the style's least button width
        // the tracker would be wider than a small screen.
        LetButtonNarrowToText(b);
        period->addWidget(b);
    }
    period->addStretch(1);
    outer->addLayout(period);

    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(new QLabel(u"계정:"_s, this));
    m_combo = new QComboBox(this);
    SetId(m_combo, TrackerId::Account);
    // The width hint comes from the 24 characters set below, not from the longest account text, so
    // a long name can't widen the window.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(24);
    accountRow->addWidget(m_combo, 1);
    accountRow->addSpacing(8);
    accountRow->addWidget(new QLabel(u"잔고 금액:"_s, this));
    m_balance = new CDbEdit(this);
    SetId(m_balance, TrackerId::Balance);
    m_balance->setAlignment(Qt::AlignRight);
    m_balance->setMinimumWidth(m_balance->fontMetrics().horizontalAdvance(u"-000,000,000,000"_s) + 16);
    accountRow->addWidget(m_balance);
    QPushButton* track = button(TrackerId::Track, u"잔고 역 추적하기"_s);
    QPushButton* exportButton = button(TrackerId::Export, u"내보내기"_s);
    accountRow->addWidget(track);
    accountRow->addWidget(exportButton);
    outer->addLayout(accountRow);

    m_list = new TrackerList(this);
    SetId(m_list, TrackerId::List);
    outer->addWidget(m_list, 1);

    // The designed size, as far as an 800x600 screen leaves room for it
    // (it is also the least size the tracker may become).
    resize(MapDialogRect(0, 0, 518, 337).size().boundedTo(QSize(760, 540)));

    connect(track, &QPushButton::clicked, this, [this] { OnTrack(); });
    connect(exportButton, &QPushButton::clicked, this,
            [this] { screens::ExportListCtrl(this, m_list, windowTitle(), {4, 5, 6}); });
    using enum TrackerId;
    // The buttons are found again by their ids, so this must come after they are made. The id is
    // captured by value because the handler outlives the loop variable.
    for (TrackerId id : {PickStart, PickEnd, ExtendBack, PrevMonth, ThisMonth, NextMonth, ExtendForward})
        connect(Item<QPushButton>(id), &QPushButton::clicked, this, [this, id] { OnPeriodButton(id); });
    // activated fires only for a choice by the user. Refilling the combo or setting its index in
    // code therefore starts no trace, and those places call for one themselves.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            OnAccountChosen(m_combo->itemData(index).toInt());
    });
    // A balance the user typed is kept until another account is chosen; an
    // emptied edit takes the period's balance again.
    connect(m_balance, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_balanceTyped = !text.trimmed().isEmpty(); });
    m_changes = DataChangeSubscription([this](const DataChanges& changes) { OnDataChanges(changes); });
}

CDlgTracker::~CDlgTracker()
{
    // The rows of a long ledger go now, and their memory with them.
    const int rows = m_list->GetItemCount();
    // Deleted by hand, ahead of Qt's own clean-up of children, so that the rows are gone before
    // ReleaseFreedMemory runs. The row count has to be taken before this.
    delete m_list;
    // OnDataChanges tests this pointer; m_changes is a member and still exists while this body
    // runs.
    m_list = nullptr;
    ReleaseFreedMemory(rows);
}

// The period and the columns must be in place before OnAccountChosen, since that call already runs
// the first trace.
bool CDlgTracker::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    ui::ShowAccountingPeriod(this, kStartEdit, kEndEdit);

    sorami::translist::InsertLedgerColumns(m_list);
    m_list->SetGridLines(true);
    m_list->verticalHeader()->setDefaultSectionSize(18);
    // The running balance holds only in the list's own order.
    m_list->EnableSort(false);

    AccountDao::FillAccountCombos(m_combo, nullptr, nullptr, nullptr);
    // An account that is not among the choices leaves the combo blank, yet its ledger is still
    // traced from m_account.
    if (!SelectComboByData(m_combo, m_account))
        m_combo->setCurrentIndex(-1);
    OnAccountChosen(m_account);
    GetFontManager().ApplyFont(this);
    return true;
}

void CDlgTracker::OnAccountChosen(int key)
{
    m_account = key;
    // A typed balance belongs to the account it was typed for.
    m_balanceTyped = false;
    _tagAccount a;
    // When the account can't be read, the title stays as it was and the trace runs all the same.
    if (AccountDao::GetAccount(key, a))
        setWindowTitle(FormatString(u"%s 잔고추적"_s, a.name));
    Trace(false);
}

void CDlgTracker::OnTrack() { Trace(true); }

void CDlgTracker::Retrace() { Trace(false); }

// tell governs only the message about an invalid date; a typed amount out of range is reported
// either way. A false return from one of the checks leaves the old rows standing, because the list
// is emptied only after them.
bool CDlgTracker::Trace(bool tell)
{
    int y = 0, m = 0, d = 0;
    // Only the validity counts here: the second call overwrites the parts of the first, and the
    // range itself is read below.
    if (!ParseDate(m_start->text(), y, m, d) || !ParseDate(m_end->text(), y, m, d)) {
        if (tell)
            AppMessageBox(u"날짜가 올바르지 않습니다."_s);
        return false;
    }
    _tagDateRange r;
    if (!GetDateRange(m_start->text(), m_end->text(), r)) // says when the end is before the start
        return false;
    const QString start = sorami::FormatStoredDate(r.startYear, r.startMonth, r.startDay);
    const QString end = sorami::FormatStoredDate(r.endYear, r.endMonth, r.endDay);

    // setText doesn't emit textEdited, so filling the edit here leaves m_balanceTyped false and
    // the next trace computes the balance afresh.
    if (!m_balanceTyped) {
        double atEnd = 0;
        if (TransferDao::AccountBalanceAt(m_account, end, atEnd))
            m_balance->setText(FormatMoney(atEnd));
        else
            m_balance->clear();
    }
    // A typed balance beyond the amount rule traces nothing: a trace from
    // another balance would show balances the account never had.
    double balance = 0;
    // A failed read stops the trace only when the user typed the balance.
    if (!ReadAmount(m_balance->text(), balance) && m_balanceTyped) {
        AppMessageBox(AmountOutOfRangeMessage(u"잔고 금액"_s), MB_OK | MB_ICONWARNING);
        m_balance->setFocus();
        m_balance->selectAll();
        return false;
    }

    // The old rows go before the new ones are read, so that a long ledger
    // is held once, not twice; each row goes into the list as it is read,
    // its date, amount and balance as values (no text of their own), its
    // other texts shared with the rows that show the same.
    // A long ledger (hundreds of thousands of rows) takes a while: a wait
    // window says so, and the windows go on painting.
    ui::BusyWait busy(this, u"계좌의 거래 내역을 읽는 중입니다..."_s);
    // Each row is inserted blank and gets its cells one step later; with updates off, the painting
    // that goes on during the wait can't show such a half-made list. No return may come between
    // here and the call that turns updates on again.
    m_list->setUpdatesEnabled(false);
    m_list->DeleteAllItems();
    std::vector<ListRow>& listRows = m_list->listModel()->rows();
    // Rows arrive newest first. With an end balance of 1000 and a newest row that took out 300,
    // that row shows 1000 and the one below it 1300.
    const bool ok = TransferDao::ForEachAccountLedgerRow(m_account, start, end, balance, [&](AccountLedgerRow& row) {
        busy.Tick();
        // The transaction's key becomes the item data, by which the row menu finds the transaction
        // again.
        const int at = m_list->InsertItem(m_list->GetItemCount(), QString(), row.key);
        // Indexed anew for each row, as a reference to an element would not survive the vector's
        // growth.
        listRows[size_t(at)].cells = sorami::translist::AccountLedgerCells(row);
        if (row.col >= 0) {
            QString description;
            const COLORREF colour = GetHighlightColor(row.col, description);
            if (colour != COLORREF(-1))
                m_list->SetRowColor(at, colour);
        }
    });
    m_list->SetColumnColor(sorami::translist::Col(sorami::translist::LedgerCol::Balance), kBalanceColumn);
    // Growing row by row leaves spare capacity; it is given back before ReleaseFreedMemory is
    // called.
    listRows.shrink_to_fit();
    m_list->setUpdatesEnabled(true);
    ReleaseFreedMemory(m_list->GetItemCount());
    return ok;
}

// The helpers change the date edits themselves and report whether they did, so a picker that
// changes nothing costs no new trace. The last argument of the shift calls is all that separates
// "<<" and ">>" from the month buttons.
void CDlgTracker::OnPeriodButton(TrackerId id)
{
    bool moved = false;
    switch (id) {
    case TrackerId::PickStart: moved = ui::PickDateForEdit(this, kStartEdit); break;
    case TrackerId::PickEnd: moved = ui::PickDateForEdit(this, kEndEdit); break;
    case TrackerId::ExtendBack: moved = ui::ShiftPeriodBack(this, kStartEdit, kEndEdit, true); break;
    case TrackerId::PrevMonth: moved = ui::ShiftPeriodBack(this, kStartEdit, kEndEdit, false); break;
    case TrackerId::NextMonth: moved = ui::ShiftPeriodForward(this, kStartEdit, kEndEdit, false); break;
    case TrackerId::ExtendForward: moved = ui::ShiftPeriodForward(this, kStartEdit, kEndEdit, true); break;
    case TrackerId::ThisMonth:
        ui::ShowAccountingPeriod(this, kStartEdit, kEndEdit);
        moved = true;
        break;
    default: break;
    }
    if (moved)
        Retrace();
}

void CDlgTracker::RowsChanged()
{
    m_changed = true;
    // The account choices show balances, which have moved.
    AccountDao::FillAccountCombos(m_combo, nullptr, nullptr, nullptr);
    // Refilling loses the selection, so it is set again by key. OnAccountChosen is bypassed on
    // purpose: it would drop a balance the user typed.
    if (!SelectComboByData(m_combo, m_account))
        m_combo->setCurrentIndex(-1);
    Retrace();
}

void CDlgTracker::OnDataChanges(const DataChanges& changes)
{
    // Notices may come before the controls are filled or after the list is deleted.
    if (!IsInitialised() || !m_list)
        return;
    using namespace sorami::translist;
    const TransListChanges sorted = SortTransListChanges(changes);
    bool retrace = sorted.reload;
    for (size_t i = 0; !retrace && i < sorted.keys.size(); ++i) {
        const int key = sorted.keys[i];
        const int row = RowOfKey(m_list, key);
        AccountLedgerRow stored;
        double balance = 0;
        // A key that isn't listed, or a transaction that can no longer be loaded, can't be patched
        // in place, so the whole ledger is traced.
        if (row < 0 || !TransferDao::LoadTransListRow(key, stored)
            || !m_list->GetItemValue(row, Col(LedgerCol::Balance), balance)) {
            retrace = true;
            break;
        }
        // The balance already shown is copied in, so that the comparison below turns only on the
        // other cells.
        stored.balance = balance;
        if (!(AccountLedgerCells(stored) == m_list->listModel()->rows()[size_t(row)].cells)) {
            retrace = true;
            break;
        }
        QString description;
        const COLORREF colour = stored.col >= 0 ? GetHighlightColor(stored.col, description) : COLORREF(-1);
        if (colour == COLORREF(-1))
            m_list->RemoveRowColor(row);
        else
            m_list->SetRowColor(row, colour);
    }
    // One trace covers the whole batch, however many keys it holds; the loop ends at the first
    // that needs it.
    if (retrace)
        RowsChanged();
}

void CDlgTracker::OnListRightClick()
{
    const int row = GetSelectedRow(m_list, false);
    if (row < 0 || m_list->GetItemData(row) < 0)
        return;
    const int key = int(m_list->GetItemData(row));
    _tagTransfer t;
    // Read afresh from the ledger, so the menu opens only for a transaction that still exists.
    if (!TransferDao::GetTransfer(key, t))
        return;

    QStringList texts{u"수정"_s, u"삭제"_s, u"지출 추가"_s, u"수입 추가"_s, u"이체 추가"_s, QString()};
    // Runs parallel to texts, with 0 holding the place of the empty text, because the menu answers
    // with an index into both. With three colours, indexes 6 to 8 are the colours, 9 removes the
    // colour and 10 edits the palette.
    QList<int> commands{cmdModify, cmdDelete, cmdAddExpense, cmdAddIncome, cmdAddTransfer, 0};
    const int palette = GetHighlightColorCount();
    for (int i = 0; i < palette; ++i) {
        QString description;
        GetHighlightColor(i, description);
        texts << description;
        commands << cmdColour + i;
    }
    texts << u"컬러 없애기"_s << u"색/설명 변경하기"_s;
    commands << cmdNoColour << cmdPalette;
    const int picked = screens::Shell().PopupMenu(this, texts);
    if (picked < 0 || picked >= commands.size())
        return;
    const int command = commands[picked];

    // A negative editKey means a new transaction, dated today; otherwise the key names the one to
    // modify and the request's date is left unset.
    auto entry = [this](int type, int editKey) {
        screens::TransferEntryRequest req;
        req.key = editKey;
        req.type = TransferType(type);
        if (editKey < 0) {
            const QDate today = Today();
            req.year = today.year();
            req.month = today.month();
            req.day = today.day();
        }
        // What the entry dialog writes reaches the list by its notices.
        if (screens::RunTransferEntry(this, req))
            m_changed = true;
    };
    switch (command) {
    case cmdModify: {
        entry(t.type, key);
        break;
    }
    case cmdDelete:
        // The row is not removed here: the notice of the deletion leads to a new trace, which also
        // corrects the other balances.
        if (AppMessageBox(FormatString(u"%s > %s\n\n삭제하겠습니까?"_s, t.memo, FormatMoney(t.money)),
                          MB_YESNO | MB_ICONQUESTION) == IDYES
            && TransferDao::DeleteTransfer(key))
            m_changed = true;
        break;
    case cmdAddExpense: entry(1, -1); break;
    case cmdAddIncome: entry(0, -1); break;
    case cmdAddTransfer: entry(2, -1); break;
    case cmdPalette: {
        // Colours are looked up while rows are traced, so an edited palette needs a new trace. No
        // transaction was written, hence m_changed stays as it is.
        if (screens::EditHighlightColors(this))
            Retrace();
        break;
    }
    default: {
        // Command 103, for example, gives colour 2.
        const int index = command - cmdColour; // -1 for "컬러 없애기"
        if (TransferDao::SetColor(key, index))
            m_changed = true;
        break;
    }
    }
}

bool RunTracker(QWidget* owner, int account)
{
    CDlgTracker dlg(account, owner);
    dlg.DoModal();
    return dlg.Changed();
}

} // namespace sorami::screens
