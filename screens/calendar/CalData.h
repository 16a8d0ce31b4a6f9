#pragma once
// What the month calendar asks about each day, and where it hands the
// clicks and keys on a day: ICalData. CTransferCalData is the ledger's
// source: it holds one month of day totals and memo titles, keeps the two
// day panes on the selected day and turns clicks on a day into the memo
// menu, the memo dialog or a new expense. It belongs to the calendar panel
// (a new login makes new panels and so a new source).

#include "DB/TransferDao.h"
#include "calendar/KoreanDate.h"

#include <QPointer>
#include <QString>

namespace sorami::screens::calendar {

class CCalendarCtrl;
class CIncomeWnd;

class ICalData {
public:
    virtual ~ICalData() = default;
    // Number of entries of the day (0 none); the first one is copied to out.
    virtual int HasDayData(const CKoreanDate& date, _tagCalDayData* out) = 0;
    virtual bool GetNextDayData(_tagCalDayData* out) = 0;
    virtual bool GetDayData(const CKoreanDate& date, int entry, _tagCalDayData* out) = 0;
    // True when the month data was reloaded.
    virtual bool OnDateChanged(const CKoreanDate& date, bool force, int incomeRow, int spendingRow) = 0;
    virtual void OnDayRClick(const CKoreanDate& date, int x, int y) = 0;
    virtual void OnLineRClick(const CKoreanDate& date, int entry, int x, int y) = 0;
    // True when data changed.
    virtual bool OnMemoDblClick(const CKoreanDate& date, int x, int y) = 0;
    virtual bool OnDayDblClick(const CKoreanDate& date, int entry, int x, int y) = 0;
    virtual QString GetToolTipText(const CKoreanDate& date, int x, int y) = 0;
    virtual void OnEnterKey(int key, int repeat, int flags) = 0;
    virtual void OnKey(int key, int repeat, int flags) = 0;
    // The month totals for the header, null when the source has none.
    virtual const TransferCalMonth* MonthTotals() const { return nullptr; }
};

class CTransferCalData : public ICalData {
public:
    explicit CTransferCalData(CCalendarCtrl* calendar);

    // The day panes (the spending pane is also the notify window).
    void SetPanes(CIncomeWnd* income, CIncomeWnd* spending);

    int HasDayData(const CKoreanDate& date, _tagCalDayData* out) override;
    bool GetNextDayData(_tagCalDayData* out) override;
    bool GetDayData(const CKoreanDate& date, int entry, _tagCalDayData* out) override;
    bool OnDateChanged(const CKoreanDate& date, bool force, int incomeRow, int spendingRow) override;
    void OnDayRClick(const CKoreanDate& date, int x, int y) override;
    void OnLineRClick(const CKoreanDate& date, int entry, int x, int y) override;
    bool OnMemoDblClick(const CKoreanDate& date, int x, int y) override;
    bool OnDayDblClick(const CKoreanDate& date, int entry, int x, int y) override;
    QString GetToolTipText(const CKoreanDate&, int, int) override { return {}; }
    void OnEnterKey(int, int, int) override {}
    void OnKey(int, int, int) override {}
    const TransferCalMonth* MonthTotals() const override { return &m_month; }

    int loadedYear() const { return m_year; }
    int loadedMonth() const { return m_month_; }
    int reloadCount() const { return m_reloads; }

private:
    // The memo menu of the day; -1 nothing, else the memo key to open
    // (-1 is never a key: a new memo is kNewMemo).
    enum { kNothing = -2, kNewMemo = -1 };
    int ShowMemoMenu(const CKoreanDate& date, bool alwaysManage);

    CCalendarCtrl* m_calendar;
    QPointer<CIncomeWnd> m_income;
    QPointer<CIncomeWnd> m_spending;
    int m_year = 0;
    int m_month_ = 0;
    int m_reloads = 0;
    TransferCalMonth m_month;
};

// The memo manager opens on this day once (the calendar's menu sets it).
void SetMemoManagerDate(int year, int month, int day);
// Takes the pending day: true (and clears it) when one was set.
bool TakeMemoManagerDate(int& year, int& month, int& day);

} // namespace sorami::screens::calendar
