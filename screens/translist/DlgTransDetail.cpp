/*
 * Lists the transactions of a period that belong to one high or low category, or those of one type
 * without a category, and lets the user edit or delete them. The public constructors only pick the
 * filter and key; OnInitDialog sets up the columns before Load fills them. Edits and deletions go
 * through the entry dialog or TransferDao, and the rows then follow by the change notices that
 * OnDataChanges handles. UpdateSums adds up the cells shown, so it has to run after the rows have
 * changed. m_bChanged tells the caller that something was saved or deleted.
 */
#include "screens/translist/DlgTransDetail.h"
#include "screens/translist/TransColumns.h"

#include "screens/Services.h"

#include "DB/LedgerCodes.h"
#include "DB/TransferDao.h"
#include "controls/Appearance.h"
#include "controls/DbListCtrl.h"
#include "controls/ListHelpers.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

// Both public constructors hand over to the private one, which builds the controls once for all
// filters; here high alone decides whether key is read as a high or a low category.
CDlgTransDetail::CDlgTransDetail(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                                 bool high, int key, QWidget* parent)
    : CDlgTransDetail(startYear, startMonth, startDay, endYear, endMonth, endDay,
                      high ? TransListFilter::HighItem : TransListFilter::LowItem, key, parent)
{
}

CDlgTransDetail::CDlgTransDetail(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                                 Uncategorised of, QWidget* parent)
    : CDlgTransDetail(startYear, startMonth, startDay, endYear, endMonth, endDay,
                      TransListFilter::Uncategorised, of.type, parent)
{
}

CDlgTransDetail::CDlgTransDetail(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                                 TransListFilter filter, int key, QWidget* parent)
    : CResizingDialog(IDD, parent), m_startYear(startYear), m_startMonth(startMonth), m_startDay(startDay),
      m_endYear(endYear), m_endMonth(endMonth), m_endDay(endDay), m_filter(filter), m_key(key)
{
    setWindowTitle(u"상세 보기"_s);
    auto* outer = new QVBoxLayout(this);
    m_list = new CDbListCtrl(this);
    SetId(m_list, TransDetailId::List);
    outer->addWidget(m_list, 1);

    auto* bottom = new QHBoxLayout;
    m_tickAll = new QCheckBox(this);
    SetId(m_tickAll, TransDetailId::TickAll);
    bottom->addWidget(m_tickAll);
    QPushButton* remove = MakeButton(this, TransDetailId::Delete, u"삭 제"_s);
    QPushButton* modify = MakeButton(this, TransDetailId::Modify, u"수 정"_s);
    bottom->addWidget(remove);
    bottom->addWidget(modify);
    bottom->addSpacing(12);
    m_sums = new QLabel(this);
    SetId(m_sums, TransDetailId::Sums);
    m_sums->setTextFormat(Qt::PlainText);
    bottom->addWidget(m_sums, 1);
    QPushButton* ok = MakeButton(this, TransDetailId::Ok, u"확인"_s);
    bottom->addWidget(ok);
    outer->addLayout(bottom);

    resize(MapDialogRect(0, 0, 483, 269).size());

    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnModify(); });
    // clicked reports only the user's own click, so the setChecked(false) in Load clears the box
    // without running this loop over the rows.
    connect(m_tickAll, &QCheckBox::clicked, this, [this](bool on) {
        for (int i = 0; i < m_list->GetItemCount(); ++i)
            m_list->SetCheck(i, on);
    });
    // Subscribed last, when the controls the handler writes to exist; notices that come before the
    // dialog is initialised are dropped in OnDataChanges.
    m_changes = DataChangeSubscription([this](const DataChanges& changes) { OnDataChanges(changes); });
}

bool CDlgTransDetail::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    sorami::translist::InsertTransColumns(m_list, {60, 80, 100, 100, 90, 90, 80, 100, 100, 100, 60});
    m_list->verticalHeader()->setDefaultSectionSize(18);
    m_list->SetGridLines(true);
    m_list->SetCheckBoxes(true);
    m_list->horizontalHeader()->setSectionsMovable(true);
    m_list->SetCheckTint(true);
    // Columns 4 and 5 are the withdrawals and deposits that UpdateSums adds up, so the numbers
    // here and there must stay the same.
    m_list->SetMoneyColumn(4);
    m_list->SetMoneyColumn(5);
    m_list->PersistColumnWidths(true, u"ReportDetail"_s);
    Load();
    UpdateSums();
    GetFontManager().ApplyFont(this);
    return true;
}

// Replaces all rows by a fresh query and clears the tick-all box, whose state would otherwise
// speak for rows that are gone. It leaves the sums alone, so callers follow it with UpdateSums.
void CDlgTransDetail::Load()
{
    m_list->DeleteAllItems();
    m_tickAll->setChecked(false);
    // A period that is no real date lists nothing.
    if (!QDate(m_startYear, m_startMonth, m_startDay).isValid() || !QDate(m_endYear, m_endMonth, m_endDay).isValid())
        return;
    std::vector<TransListRow> rows;
    TransferDao::LoadTransferList(m_startYear, m_startMonth, m_startDay, m_endYear, m_endMonth, m_endDay,
                                  Code(m_filter), QString(), m_key, rows);
    for (int i = 0; i < int(rows.size()); ++i) {
        const TransListRow& r = rows[size_t(i)];
        m_list->InsertItem(i, QString(), r.key);
        ShowRecord(i, r);
    }
}

// COLORREF(-1) marks a row without colour here. A negative col skips the palette lookup, and a row
// that lost its colour has the old one removed, as the same row may be rewritten after an edit.
void CDlgTransDetail::ShowRecord(int row, const TransListRow& record)
{
    sorami::translist::ShowTransListRow(m_list, row, record);
    QString description;
    const COLORREF colour = record.col >= 0 ? GetHighlightColor(record.col, description) : COLORREF(-1);
    if (colour == COLORREF(-1))
        m_list->RemoveRowColor(row);
    else
        m_list->SetRowColor(row, colour);
}

// Adds the numeric values of the cells and not their text; a cell without a value adds nothing,
// and an empty list gives two zero sums.
void CDlgTransDetail::UpdateSums()
{
    double out = 0, in = 0;
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        double amount = 0;
        if (m_list->GetItemValue(i, 4, amount))
            out += amount;
        if (m_list->GetItemValue(i, 5, amount))
            in += amount;
    }
    m_sums->setText(FormatString(u"출금합계: %s, 입금합계: %s"_s, FormatMoney(out), FormatMoney(in)));
}

void CDlgTransDetail::OnModify()
{
    const int row = GetSelectedRow(m_list, true);
    if (row < 0)
        return;
    const int key = int(m_list->GetItemData(row));
    if (key < 0)
        return;
    screens::TransferEntryRequest req;
    req.key = key;
    req.type = sorami::translist::RowType(m_list, row).value_or(TransferType::Expense);
    if (!screens::RunTransferEntry(this, req))
        return;
    // The row shows the transaction as saved by its notice.
    if (const int shown = sorami::translist::RowOfKey(m_list, key); shown >= 0)
        SelectListRow(m_list, shown, true);
    m_bChanged = true;
}

// Ticks take priority over the selection: with two rows ticked and a third selected, the two
// ticked ones are deleted and the selected one stays. Rows with a negative key are not counted.
void CDlgTransDetail::OnDelete()
{
    int ticked = 0;
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        if (m_list->GetCheck(i) && m_list->GetItemData(i) >= 0)
            ++ticked;
    if (ticked == 0)
        DeleteSelectedRow();
    else
        DeleteTickedRows(ticked);
}

void CDlgTransDetail::DeleteSelectedRow()
{
    const int row = GetSelectedRow(m_list, true);
    if (row < 0 || m_list->GetItemData(row) < 0)
        return;
    const QString text = FormatString(u"%s\n%s > %s\n%s\n%s"_s, m_list->GetItemText(row, 1), m_list->GetItemText(row, 2),
                                      m_list->GetItemText(row, 3), m_list->GetItemText(row, 4),
                                      m_list->GetItemText(row, 9));
    if (!ConfirmDelete(text))
        return;
    // The row leaves the list by its notice.
    if (TransferDao::DeleteTransfer(int(m_list->GetItemData(row))))
        m_bChanged = true;
}

// The count passed in serves only the question. When three keys are given and one comes back in
// failed, 1 < 3 still sets m_bChanged; if all three fail it stays as it was.
void CDlgTransDetail::DeleteTickedRows(int ticked)
{
    if (AppMessageBox(FormatString(u"선택된 %d개의 거래를 삭제하겠습니까?"_s, ticked), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // The keys are gathered before the deletion, because the notices remove rows and so shift the
    // numbers of those below.
    std::vector<int> keys;
    for (int i = m_list->GetItemCount() - 1; i >= 0; --i)
        if (m_list->GetCheck(i) && m_list->GetItemData(i) >= 0)
            keys.push_back(int(m_list->GetItemData(i)));
    // One transaction, one savepoint a row: a row that cannot be deleted
    // stays listed and ticked, the others go together.
    std::vector<int> failed;
    if (!TransferDao::DeleteTransfers(keys, failed)) {
        // Nothing was deleted: show the file as it is.
        Load();
        UpdateSums();
        return;
    }
    // The rows deleted leave the list by their notices.
    if (failed.size() < keys.size())
        m_bChanged = true;
}

void CDlgTransDetail::OnDataChanges(const DataChanges& changes)
{
    if (!IsInitialised())
        return;
    using namespace sorami::translist;
    // The notices are sorted into either a full reload or a list of keys to handle one by one; the
    // reload is tested first, as it covers the single keys as well.
    const TransListChanges sorted = SortTransListChanges(changes);
    if (sorted.reload) {
        Load();
        UpdateSums();
        return;
    }
    for (const int key : sorted.keys) {
        // A row shown is rewritten as saved, even when it left the category
        // or the period; one that came into them is added by its date.
        int row = RowOfKey(m_list, key);
        TransListRow record;
        if (row >= 0) {
            if (TransferDao::LoadTransListRow(key, record))
                ShowRecord(row, record);
            else
                m_list->DeleteItem(row);
            continue;
        }
        bool shown = false;
        // For a key not listed yet, the query applies the period and the filter to that one
        // transaction. shown tells whether it belongs here; a failed load is passed over like a
        // transaction that does not.
        if (!TransferDao::LoadTransferListRow(m_startYear, m_startMonth, m_startDay, m_endYear, m_endMonth, m_endDay,
                                              Code(m_filter), QString(), m_key, key, record, shown)
            || !shown)
            continue;
        row = m_list->InsertItem(InsertRowFor(m_list, record.day, key), QString(), key);
        ShowRecord(row, record);
    }
    // Sorting and summing wait until every key is handled, so they run once per batch.
    if (!sorted.keys.empty()) {
        m_list->KeepSorted();
        UpdateSums();
    }
}

} // namespace sorami::screens
