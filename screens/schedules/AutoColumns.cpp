/*
 * Turns scheduled-transaction rows into list cells, and supplies the ordering and change filtering
 * for that list. A column table pairs each heading with a function that makes its cell, and
 * AutoListCells runs a row through that table. The functions here keep no state between calls.
 */
#include "screens/schedules/AutoColumns.h"

#include "DB/AutoDao.h"

#include <algorithm>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens::schedules {

namespace {

ListCells::Entry KindCell(const AutoListRow& r)
{
    // Tested before the type, so an instalment never shows as income, expense or transfer.
    if (r.instalment)
        return TextCell(u"할부"_s);
    return TextCell(r.type == Code(TransferType::Income)   ? u"수입"_s
                    : r.type == Code(TransferType::Expense) ? u"지출"_s
                                                      : u"이체"_s);
}
ListCells::Entry TitleCell(const AutoListRow& r) { return TextCell(r.title); }
ListCells::Entry MoneyCell(const AutoListRow& r) { return ValueCell(CellKind::Money, r.money); }
// The next date as a day when the stored date is one, else as it is stored.
ListCells::Entry NextCell(const AutoListRow& r)
{
    return r.day > 0 ? ValueCell(CellKind::Date, r.day) : TextCell(r.next);
}
ListCells::Entry CycleCell(const AutoListRow& r) { return TextCell(r.instalment ? r.progress : CycleText(r.x, r.y)); }

const RecordColumn<AutoListRow> kAutoColumns[kAutoColumnCount] = {
    {{u"*"_s, 70, LVCFMT_LEFT, CellKind::Text}, KindCell},
    {{u"제목"_s, 120, LVCFMT_LEFT, CellKind::Text}, TitleCell},
    {{u"금액"_s, 80, LVCFMT_RIGHT, CellKind::Money}, MoneyCell},
    {{u"다음 거래일"_s, 80, LVCFMT_LEFT, CellKind::Date}, NextCell},
    {{u"거래 주기"_s, 130, LVCFMT_LEFT, CellKind::Text}, CycleCell},
};

const char16_t* const kWeekdayNames[7] = {u"일", u"월", u"화", u"수", u"목", u"금", u"토"};

} // namespace

std::span<const RecordColumn<AutoListRow>> AutoColumns() { return kAutoColumns; }

ListCells AutoListCells(const AutoListRow& row) { return CellsOfRecord(AutoColumns(), row); }

QString CycleText(int x, int y)
{
    // An x of 100 or more means weeks, with y as the weekday counted from Sunday as 0: x=102, y=1
    // gives "2주마다 월요일". A y outside 0 to 6 leaves the weekday name blank.
    if (x >= 100)
        return u"%1주마다 %2요일"_s.arg(x - 100).arg(y >= 0 && y <= 6 ? QString::fromUtf16(kWeekdayNames[y])
                                                                        : QString());
    // Must precede the y == 0 test, or x=0, y=0 would read as a month-end cycle.
    if (x == 0)
        return u"%1일 마다"_s.arg(y);
    if (y == 0)
        return u"%1개월마다 마지막날"_s.arg(x);
    return u"%1개월마다 %2일"_s.arg(x).arg(y);
}

bool AutoRowComesAfter(const AutoListRow& a, const AutoListRow& b, bool due)
{
    // Compares order, then mode only when due is set, then key. Equal rows give false, as a strict
    // ordering needs.
    return std::tuple(a.order, due ? a.mode : 0, a.key) > std::tuple(b.order, due ? b.mode : 0, b.key);
}

AutoListChanges SortAutoListChanges(const DataChanges& changes)
{
    AutoListChanges out;
    for (const DataChange& c : changes) {
        if (c.kind != DataKind::Scheduled)
            continue;
        // The marker for many rows sets reload and is not stored as a key; keys from other changes
        // are still collected, once each, in order of arrival.
        if (c.key == kManyRows)
            out.reload = true;
        else if (std::find(out.keys.begin(), out.keys.end(), c.key) == out.keys.end())
            out.keys.push_back(c.key);
    }
    return out;
}

} // namespace sorami::screens::schedules
