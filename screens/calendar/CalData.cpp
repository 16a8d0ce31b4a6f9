/*
 * Keeps one month of day data in memory and answers the calendar's questions from it. The
 * constructor loads the current month, and OnDateChanged replaces it when the selected date moves
 * to another month or the caller forces a reload. Memo clicks don't use that copy: they read the
 * day's memos afresh, pick a key directly or through the popup menu, and open CDlgMemo with it. A
 * separate one-slot date store passes the chosen day to the memo manager, which is started by a
 * posted command.
 */
#include "screens/calendar/CalData.h"

#include "screens/CommandIds.h"
#include "screens/ShellContext.h"
#include "screens/calendar/CalendarCtrl.h"
#include "screens/calendar/DlgMemo.h"
#include "screens/calendar/IncomeWnd.h"

#include "DB/MemoDao.h"
#include "core/AppServices.h"
#include "core/Registry.h"
#include "core/Utility.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens::calendar {

namespace {

// The flag, not the date, tells whether a day is waiting. A second set before the take overwrites
// the first.
struct PendingDate {
    bool set = false;
    int year = 0, month = 0, day = 0;
};

PendingDate& Pending()
{
    static PendingDate p;
    return p;
}

} // namespace

void SetMemoManagerDate(int year, int month, int day) { Pending() = {true, year, month, day}; }

// When nothing is pending the three outputs are left untouched, so callers can preload defaults. A
// taken day is handed out once.
bool TakeMemoManagerDate(int& year, int& month, int& day)
{
    PendingDate& p = Pending();
    if (!p.set)
        return false;
    year = p.year;
    month = p.month;
    day = p.day;
    p.set = false;
    return true;
}

// The first load counts too, so reloadCount() is 1 right after construction.
CTransferCalData::CTransferCalData(CCalendarCtrl* calendar) : m_calendar(calendar)
{
    const QDate today = Today();
    m_year = today.year();
    m_month_ = today.month();
    TransferDao::LoadMonth(m_year, m_month_, m_month);
    ++m_reloads;
}

// Either pane may be null. They are held in QPointer, so a pane deleted later reads as null and
// the checks before each use still hold.
void CTransferCalData::SetPanes(CIncomeWnd* income, CIncomeWnd* spending)
{
    m_income = income;
    m_spending = spending;
}

// Answers 0 or 1, since a day has a single combined entry. That is why GetNextDayData has nothing
// more to give. A day with a memo but zero totals still counts, and out is written only when the
// answer is 1.
int CTransferCalData::HasDayData(const CKoreanDate& date, _tagCalDayData* out)
{
    if (date.GetYear(kCalendarSolar) != m_year || date.GetMonth(kCalendarSolar) != m_month_)
        return 0;
    const _tagCalDayData& d = m_month.days[date.GetDay(kCalendarSolar)];
    if (d.income == 0 && d.expense == 0 && d.transfer == 0 && d.memos.isEmpty())
        return 0;
    if (out)
        *out = d;
    return 1;
}

bool CTransferCalData::GetNextDayData(_tagCalDayData*) { return false; }

// Only the day number is used for the lookup, so the date must lie in the loaded month. Unlike
// HasDayData it also succeeds for an empty day.
bool CTransferCalData::GetDayData(const CKoreanDate& date, int, _tagCalDayData* out)
{
    if (out)
        *out = m_month.days[date.GetDay(kCalendarSolar)];
    return true;
}

// The panes are refilled on every call, before the early return, because the day can change while
// the month stays. Going from 5 to 9 March refills both and returns false; going on to 1 April
// also loads April and returns true. Use force to pick up changed data within the same month.
bool CTransferCalData::OnDateChanged(const CKoreanDate& date, bool force, int incomeRow, int spendingRow)
{
    if (m_income)
        m_income->FillDayList(date, incomeRow);
    if (m_spending)
        m_spending->FillDayList(date, spendingRow);
    const int y = date.GetYear(kCalendarSolar), m = date.GetMonth(kCalendarSolar);
    if (!force && y == m_year && m == m_month_)
        return false;
    m_year = y;
    m_month_ = m;
    TransferDao::LoadMonth(y, m, m_month);
    ++m_reloads;
    return true;
}

// Returns a memo key, kNewMemo or kNothing. Menu positions double as indexes: with two memos the
// titles are 0 and 1, the separator 2, add 3 and manage 4. With no memos add is 0, and manage
// appears only if alwaysManage is set.
int CTransferCalData::ShowMemoMenu(const CKoreanDate& date, bool alwaysManage)
{
    const int y = date.GetYear(kCalendarSolar), m = date.GetMonth(kCalendarSolar), d = date.GetDay(kCalendarSolar);
    std::vector<_tagMemoTitle> memos;
    MemoDao::LoadDayMemos(y, m, d, memos);
    const int n = int(memos.size());
    QStringList texts;
    for (const _tagMemoTitle& t : memos)
        texts << t.title;
    if (n > 0)
        texts << QString(); // separator
    const int addIndex = texts.size();
    texts << u"메모 추가"_s;
    const int manageIndex = (n > 0 || alwaysManage) ? int(texts.size()) : -1;
    if (manageIndex >= 0)
        texts << u"오늘날짜 메모 관리"_s;
    const int picked = Shell().PopupMenu(m_spending ? static_cast<QWidget*>(m_spending) : m_calendar, texts);
    // This test must come before the comparison with manageIndex, which is -1 when that entry is
    // absent; a dismissed menu could otherwise match it.
    if (picked < 0)
        return kNothing;
    if (picked == manageIndex) {
        // The day is stored before the command is posted, so it is already waiting when the
        // command is handled.
        SetMemoManagerDate(y, m, d);
        Shell().PostCommand(cmd::MemoAdmin);
        return kNothing;
    }
    if (picked == addIndex)
        return kNewMemo;
    // The separator sits at index n, so this bound keeps it from being used as an index into
    // memos.
    if (picked < n)
        return memos[picked].key;
    return kNothing;
}

void CTransferCalData::OnDayRClick(const CKoreanDate& date, int, int)
{
    const int key = ShowMemoMenu(date, false);
    if (key == kNothing)
        return;
    CDlgMemo dlg(m_calendar ? m_calendar->window() : nullptr);
    dlg.year = date.GetYear(kCalendarSolar);
    dlg.month = date.GetMonth(kCalendarSolar);
    dlg.day = date.GetDay(kCalendarSolar);
    dlg.key = key;
    // This handler returns nothing, so a saved memo is announced to the calendar here.
    // OnMemoDblClick reports it through its return value instead.
    if (dlg.DoModal() == CDialog::IDOK && m_calendar)
        m_calendar->PostMemoSaved();
}

void CTransferCalData::OnLineRClick(const CKoreanDate& date, int, int x, int y) { OnDayRClick(date, x, y); }

// The memo count decides the path: none opens a new memo, one opens that memo directly, and
// several go through the menu, where picking nothing ends the call with false.
bool CTransferCalData::OnMemoDblClick(const CKoreanDate& date, int, int)
{
    const int y = date.GetYear(kCalendarSolar), m = date.GetMonth(kCalendarSolar), d = date.GetDay(kCalendarSolar);
    std::vector<_tagMemoTitle> memos;
    MemoDao::LoadDayMemos(y, m, d, memos);
    int key = kNewMemo;
    if (memos.size() == 1) {
        key = memos[0].key;
        // The tip returns on each such double click until it is confirmed with OK, which stores 1.
        // Cancelling only closes the tip; the memo dialog opens either way.
        if (GetAppRegInt(u"notice_memoadd"_s, 0) == 0) {
            const int answer = AppMessageBox(
                u"여러개의 메모를 추가하려면 날짜에서 마우스 오른쪽 클릭하세요\n\ntip을 이해하셨으면 확인을 누르세요"_s,
                MB_OKCANCEL | MB_ICONINFORMATION);
            if (answer == IDOK)
                SetAppRegInt(u"notice_memoadd"_s, 1);
        }
    } else if (memos.size() > 1) {
        key = ShowMemoMenu(date, true);
        if (key == kNothing)
            return false;
    }
    CDlgMemo dlg(m_calendar ? m_calendar->window() : nullptr);
    dlg.year = y;
    dlg.month = m;
    dlg.day = d;
    dlg.key = key;
    return dlg.DoModal() == CDialog::IDOK;
}

// Needs the spending pane, which receives the new-expense command. The clicked date is not passed
// along.
bool CTransferCalData::OnDayDblClick(const CKoreanDate&, int, int, int)
{
    if (!m_spending)
        return false;
    m_spending->OnCommand(CIncomeWnd::cmdExpense);
    return true;
}

} // namespace sorami::screens::calendar
