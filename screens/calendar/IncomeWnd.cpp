/*
 * Shows the transfers of one day in a list with a toolbar: kind 1 gives incomes and transfers, any
 * other value expenses. Buttons go through OnCommand, a double click straight to EditSelected and
 * a right click to OnListRClick. FillDayList loads m_rows and gives each list row its record's key
 * as item data, which edit, delete and copy use to reach the record. After a change the pane asks
 * m_calendar for a reload, with one row argument for each pane and -1 where there is no row to
 * name; m_calendar may be null and is tested before use.
 */
#include "screens/calendar/IncomeWnd.h"

#include "screens/Services.h"
#include "screens/ShellContext.h"
#include "screens/calendar/CalendarCtrl.h"

#include "controls/ControlId.h"
#include "controls/DbListCtrl.h"
#include "controls/RecordColumns.h"
#include "controls/ToolBarFit.h"
#include "controls/SmallDialogs.h"
#include "core/AppServices.h"
#include "core/Utility.h"
#include "DB/ItemDao.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QToolBar>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens::calendar {

namespace {

// The toolbar images: 0 expense, 1 income, 2 transfer, 3 delete, 4 edit,
// 5 help (15 x 16).
QIcon ToolIcon(int image)
{
    QPixmap pm(15, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case 0:
    case 1:
    case 2: {
        // Images 0 to 2 share a disc with a white bar and differ in colour, taken by image number;
        // image 1 gets a second stroke that makes the bar a plus.
        const QColor c[3] = {QColor(220, 40, 40), QColor(30, 90, 220), QColor(20, 150, 60)};
        p.setPen(Qt::NoPen);
        p.setBrush(c[image]);
        p.drawEllipse(QRectF(1.5, 2.5, 11, 11));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(4.5, 8), QPointF(9.5, 8));
        if (image == 1)
            p.drawLine(QPointF(7, 5.5), QPointF(7, 10.5));
        break;
    }
    case 3:
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(QPointF(3, 4), QPointF(11, 12));
        p.drawLine(QPointF(11, 4), QPointF(3, 12));
        break;
    case 4:
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(250, 210, 80));
        p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(11, 3), QPointF(13, 5), QPointF(6, 12)}));
        break;
    // Takes image 5 and any number without a case of its own.
    default:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 120, 200));
        p.drawEllipse(QRectF(1.5, 2.5, 12, 12));
        p.setPen(Qt::white);
        QFont f;
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(1.5, 2.5, 12, 12), Qt::AlignCenter, u"?"_s);
        break;
    }
    return QIcon(pm);
}

// The day lists' columns: incomes and transfers (their kind, category,
// amount and memo), expenses (category, amount, short note and memo).
ListCells::Entry DayCategory(const DayListRow& r) { return TextCell(r.highName + u" > "_s + r.lowName); }
ListCells::Entry DayAmount(const DayListRow& r) { return ValueCell(CellKind::Money, r.money); }
ListCells::Entry DayMemo(const DayListRow& r) { return TextCell(r.memo); }
// Any type but Income gets the second mark, since this column belongs to the pane that lists
// incomes and transfers only.
ListCells::Entry DayKind(const DayListRow& r) { return TextCell(r.type == Code(TransferType::Income) ? u"수"_s : u"이"_s); }
ListCells::Entry DayNote(const DayListRow& r)
{
    const QString note = sorami::GetTransferPropertyShortName(r.property);
    return TextCell(r.card ? note + u"(카)"_s : note);
}

// The order here is the column order, and other code counts on it: the constructor stretches
// column 3, and DeleteSelected reads columns 1 to 3. The "*" column puts category and amount one
// place further right than in kSpendingColumns.
const RecordColumn<DayListRow> kIncomeColumns[] = {
    {{u"*"_s, 20, LVCFMT_LEFT, CellKind::Text}, DayKind},
    {{u"분류"_s, 100, LVCFMT_LEFT, CellKind::Text}, DayCategory},
    {{u"금액"_s, 80, LVCFMT_RIGHT, CellKind::Money}, DayAmount},
    {{u"메모"_s, 150, LVCFMT_LEFT, CellKind::Text}, DayMemo},
};
// The memo has to stay at index 3, as in the income columns, because the constructor stretches
// that column for both kinds.
const RecordColumn<DayListRow> kSpendingColumns[] = {
    {{u"분류"_s, 110, LVCFMT_LEFT, CellKind::Text}, DayCategory},
    {{u"금액"_s, 80, LVCFMT_RIGHT, CellKind::Money}, DayAmount},
    {{u"참고"_s, 60, LVCFMT_LEFT, CellKind::Text}, DayNote},
    {{u"메모"_s, 150, LVCFMT_LEFT, CellKind::Text}, DayMemo},
};

// The span only points at the arrays above. They live as long as the program, so it can be
// returned and kept.
std::span<const RecordColumn<DayListRow>> DayColumns(bool incomePane)
{
    if (incomePane)
        return kIncomeColumns;
    return kSpendingColumns;
}

class DayList : public CDbListCtrl {
public:
    DayList(CIncomeWnd* pane) : CDbListCtrl(pane), m_pane(pane) {}

protected:
    // The pane handles the request from the selected row, so the position in the event is not
    // used.
    void contextMenuEvent(QContextMenuEvent*) override { m_pane->OnListRClick(); }

private:
    CIncomeWnd* m_pane;
};

} // namespace

CIncomeWnd::CIncomeWnd(int kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    setObjectName(kind == 1 ? u"income"_s : u"spending"_s);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(15, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Button {
        int command;
        int image;
        const char16_t* caption;
    };
    static const Button income[] = {
        {cmdIncome, 1, u"수입추가"}, {cmdTransfer, 2, u"이체 추가"}, {cmdEdit, 4, u"수정"}, {cmdDelete, 3, u"삭제"}};
    static const Button spending[] = {{cmdExpense, 0, u"지출"}, {cmdMulti, 0, u"멀티지출"}, {cmdEdit, 4, u"수정"},
                                      {cmdDelete, 3, u"삭제"}, {cmdHelp, 5, u"도움말"}};
    auto add = [this](const Button& b) {
        QAction* a = m_toolBar->addAction(ToolIcon(b.image), QString::fromUtf16(b.caption));
        // The command number doubles as the object name, by which action() finds the button again.
        a->setObjectName(QString::number(b.command));
        const int command = b.command;
        connect(a, &QAction::triggered, this, [this, command] { OnCommand(command); });
    };
    if (kind == 1)
        for (const Button& b : income)
            add(b);
    else
        for (const Button& b : spending)
            add(b);
    // Every button on show in a narrow pane: labels where they fit.
    new CToolBarLabelFit(m_toolBar);

    m_list = new DayList(this);
    m_list->setObjectName(IdName(IncomeId::List));
    InsertRecordColumns(m_list, DayColumns(kind == 1));
    m_list->SetSingleSelection(false);
    m_list->PersistColumnWidths(true, kind == 1 ? u"Income"_s : u"spending"_s);
    // The memo column takes the pane's remaining width: it ends at the
    // pane's edge however wide the pane is.
    m_list->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { EditSelected(); });
}

// Null for a command this pane has no button for, such as cmdExpense in the income pane.
QAction* CIncomeWnd::action(int command) const
{
    return m_toolBar->findChild<QAction*>(QString::number(command));
}

void CIncomeWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_toolBar->setGeometry(0, 0, width(), 25);
    // There is no layout, so the list is placed by hand under the 25 pixels of the toolbar. In a
    // pane 10 pixels high the difference would be -15; max makes it 0.
    m_list->setGeometry(0, 25, width(), std::max(0, height() - 25));
}

// Reloads the pane for a solar date. selectRow is a wish: DayListSelection turns it into a row for
// the number of rows now listed, and a negative answer selects nothing.
void CIncomeWnd::FillDayList(const CKoreanDate& date, int selectRow)
{
    m_rows.clear();
    TransferDao::LoadDayList(date.GetYear(kCalendarSolar), date.GetMonth(kCalendarSolar), date.GetDay(kCalendarSolar),
                             m_kind == 1, m_rows);
    m_list->DeleteAllItems();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        // Inserted without text, as SetItemCells fills the cells next; what matters here is the
        // key, kept as the row's item data.
        m_list->InsertItem(i, QString(), m_rows[i].key);
        m_list->SetItemCells(i, CellsOfRecord(DayColumns(m_kind == 1), m_rows[i]));
    }
    const int sel = TransferDao::DayListSelection(selectRow, m_list->GetItemCount());
    if (sel >= 0) {
        m_list->SelectRow(sel, true);
        m_list->EnsureVisible(sel);
    }
}

void CIncomeWnd::OnCommand(int command)
{
    switch (command) {
    case cmdIncome:
        NewTransfer(Code(TransferType::Income));
        break;
    case cmdExpense:
        NewTransfer(Code(TransferType::Expense));
        break;
    case cmdTransfer:
        NewTransfer(Code(TransferType::Transfer));
        break;
    case cmdMulti:
        // The date comes from the calendar, so without one the command does nothing.
        if (m_calendar) {
            const CKoreanDate d = m_calendar->GetDate();
            if (RunOutgoings(window(), d.GetYear(kCalendarSolar), d.GetMonth(kCalendarSolar), d.GetDay(kCalendarSolar)))
                m_calendar->PostReload(-1, -1);
        }
        break;
    case cmdEdit:
        EditSelected();
        break;
    case cmdDelete:
        DeleteSelected();
        break;
    case cmdHelp:
        ShowHelp(1);
        break;
    default:
        break;
    }
}

void CIncomeWnd::NewTransfer(int type)
{
    if (!m_calendar)
        return;
    const CKoreanDate d = m_calendar->GetDate();
    TransferEntryRequest req;
    req.key = -1;
    req.type = TransferType(type);
    req.year = d.GetYear(kCalendarSolar);
    req.month = d.GetMonth(kCalendarSolar);
    req.day = d.GetDay(kCalendarSolar);
    req.item = -1;
    // One round for each entry. req is carried over, so the date left in it by one entry is
    // offered to the next. Only key and goOn are set back: each round must make a new record and
    // needs its own answer on going on.
    for (;;) {
        req.key = -1;
        req.goOn = false;
        if (!RunTransferEntry(window(), req))
            return;
        // Tested again because the entry window has run since the first test and the pointer may
        // have been cleared meanwhile.
        if (!m_calendar)
            return;
        m_calendar->PostReload(-1, -1);
        if (!req.goOn)
            return;
        // Moves the calendar to the day the entry left in req, so that it agrees with the date the
        // next round starts from.
        m_calendar->SetDate(req.year, req.month, req.day);
        // Holding Ctrl ends the series here, after the entry is stored and the calendar moved.
        if (IsCtrlDown())
            return;
    }
}

// Gives the first selected row, even when several are selected, or -1 after telling the user that
// nothing is; callers only have to return on a negative value.
int CIncomeWnd::SelectedRow()
{
    const QList<int> rows = m_list->GetSelectedRows();
    if (rows.isEmpty()) {
        AppMessageBox(u"항목이 선택되지 않았습니다.."_s);
        return -1;
    }
    return rows.first();
}

// Puts the row in this pane's place, first for incomes and second for expenses, and -1 in the
// other's.
void CIncomeWnd::PostReload(int row)
{
    if (m_calendar)
        m_kind == 1 ? m_calendar->PostReload(row, -1) : m_calendar->PostReload(-1, row);
}

void CIncomeWnd::EditSelected()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    TransferEntryRequest req;
    req.key = int(m_list->GetItemData(row));
    req.type = TransferType::Expense;
    if (m_kind == 1) {
        // The income pane lists incomes and transfers: the row's record says which.
        const auto shown = std::find_if(m_rows.begin(), m_rows.end(), [&](const DayListRow& r) { return r.key == req.key; });
        // The test against end() must come first, as a key not found in m_rows leaves nothing to
        // read; it then counts as a transfer.
        req.type = shown != m_rows.end() && shown->type == Code(TransferType::Income) ? TransferType::Income : TransferType::Transfer;
    }
    if (m_calendar) {
        const CKoreanDate d = m_calendar->GetDate();
        req.year = d.GetYear(kCalendarSolar);
        req.month = d.GetMonth(kCalendarSolar);
        req.day = d.GetDay(kCalendarSolar);
    }
    // The row goes along so that the reload can select it again. When the entry returns false
    // nothing is reloaded.
    if (RunTransferEntry(window(), req))
        PostReload(row);
}

void CIncomeWnd::DeleteSelected()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The question shows category, amount and memo in both panes: columns 1, 2 and 3 for incomes,
    // but 0, 1 and 3 for expenses, where 2 is the short note.
    const int c0 = m_kind == 1 ? 1 : 0, c1 = m_kind == 1 ? 2 : 1, c2 = 3;
    const QString text = m_list->GetItemText(row, c0) + u"\n"_s + m_list->GetItemText(row, c1) + u"\n"_s +
                         m_list->GetItemText(row, c2);
    if (!ConfirmDelete(text))
        return;
    if (!TransferDao::DeleteTransfer(int(m_list->GetItemData(row))))
        return;
    m_list->DeleteItem(row);
    if (row < int(m_rows.size()))
        m_rows.erase(m_rows.begin() + row);
    // The row number now belongs to the entry after the deleted one: with row 2 of 5 gone, the old
    // row 3 is row 2, and the reload is asked to select that.
    PostReload(row);
}

void CIncomeWnd::OnListRClick()
{
    const QList<int> rows = m_list->GetSelectedRows();
    // Returns without a message, unlike SelectedRow, since a right click on nothing is no request.
    if (rows.isEmpty())
        return;
    // Read in full from the store because it is the base of the copy: fields not changed below go
    // into the new record as they are.
    _tagTransfer t;
    if (!TransferDao::GetTransfer(int(m_list->GetItemData(rows.first())), t))
        return;
    QString high, low;
    int highKey = -1, account = -1;
    ItemDao::GetItem(t.item, &highKey, &high, &low, &account);
    const QString text = u"[ %1 / %2->%3 / %4 ] 오늘 거래로 입력하기"_s.arg(t.memo, high, low, FormatMoney(t.money));
    // The menu has a single entry, index 0; any other result means it was not chosen.
    if (Shell().PopupMenu(this, {text}) != 0)
        return;
    const QDate today = Today();
    // Key -1 marks a new record, as in NewTransfer, so the original stays as it is.
    t.key = -1;
    t.year = today.year();
    t.month = today.month();
    t.day = today.day();
    // A copy is one payment: no installment months or rate.
    t.halbu = 0;
    t.halburate.clear();
    // The insert stands first and so runs without a calendar too. No row is named for the reload,
    // since the copy belongs to today, which need not be the day on show.
    if (TransferDao::InsertTransfer(t) && m_calendar)
        m_calendar->PostReload(-1, -1);
}

} // namespace sorami::screens::calendar
