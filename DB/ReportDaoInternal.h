#pragma once
// The pieces the report files share (ReportLayout, ReportPeriodSql,
// ReportYearTables, ReportStatements): not for other callers.

#include "DB/DaoUtil.h"
#include "DB/ItemFiling.h"
#include "DB/ReportDao.h"
#include "DB/SqlWrapper.h"
#include "core/Utility.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace ReportDao::detail {

// The source named in error reports of every report file.
inline const QString kSource = u".\\DB\\ReportDao"_s;
inline const QString kSumRowText = u"합계"_s;

// FormatMoney's text of an amount.
inline QString Money(double amount) { return sorami::FormatMoney(amount, false); }

inline void ResetGrid(ReportGrid* list) { list->Clear(); }

// A value as ORDER BY and GROUP BY see it: NULL before every number; texts
// and blobs (never stored by the program) after the numbers.
struct SqlOrder {
    int rank = 0; // 0 NULL, 1 number, 2 anything else
    double value = 0;
    friend bool operator<(const SqlOrder& a, const SqlOrder& b)
    {
        return a.rank != b.rank ? a.rank < b.rank : a.value < b.value;
    }
    friend bool operator==(const SqlOrder& a, const SqlOrder& b) = default;
    bool Is(double v) const { return rank == 1 && value == v; }
};

SqlOrder OrderOf(const SqlQuery& q, int column);

// A low category that transactions are filed under (DB/ItemFiling.h): a
// row of ItemFiling::FiledItemsSql().
struct FiledItem {
    qint64 highKey = 0;
    QString highName;
    QString lowName;
    SqlOrder highOrder;
    SqlOrder lowOrder;
    SqlOrder kind; // its high category's ItemKind

    // Whether it holds the transactions of the category kind (of their type).
    bool Holds(int transactionKind) const { return transactionKind >= 0 && kind.Is(transactionKind); }
};

// The filed categories by low key, each an Item made from its FiledItem.
// False after a failing query (database error path).
template <typename Item>
bool LoadFiledItems(QHash<qint64, Item>& out)
{
    return ReadRows(kSource, __LINE__, ItemFiling::FiledItemsSql(), {}, [&](const SqlQuery& q) {
        Item item;
        static_cast<FiledItem&>(item) = {q.getInt64Field(1), q.getStringField(2), q.getStringField(3),
                                         OrderOf(q, 4), OrderOf(q, 5), OrderOf(q, 6)};
        out.insert(q.getInt64Field(0), std::move(item));
    });
}

// The category a row's low key (column lowColumn) files it under among items,
// for a row of the category kind: null when the row is uncategorised.
template <typename Item>
const Item* FiledUnder(const QHash<qint64, Item>& items, const SqlQuery& q, int lowColumn, int transactionKind)
{
    // NULL reads as 0: only a 0 needs a look at the type.
    const qint64 low = q.getInt64Field(lowColumn);
    if (low == 0 && q.fieldIsNull(lowColumn))
        return nullptr;
    const auto it = items.constFind(low);
    return it != items.constEnd() && it->Holds(transactionKind) ? &*it : nullptr;
}

// Whether the period from start to end (stored dates, both included) holds
// every dated row of t_transfer: then reading the table straight through is
// faster than going through the date index row by row, and every row whose
// t_date is not NULL is in the period. False after a failing query
// (database error path).
bool ReadWholeTable(const QString& start, const QString& end, bool& whole);

// The twelve month columns ("1월" .. "12월") of a year table.
void AddMonthColumns(ReportGrid* list);

// The first days of the twelve accounting months of a year, and the end of
// the twelfth: starts[m - 1] is month m's first day, starts[12] the day after
// December's month. Month m covers [starts[m-1], starts[m]).
std::array<QString, 13> YearMonthBounds(int year, int basisDay);

// "case when t_date<?2 then 1 ... when t_date<?13 then 12 end": the month
// number of a row whose date is within the year's bounds (bound as ?1-?13).
QString MonthBucketSql(int firstParam);

// Binds the thirteen bounds in order.
void AppendBounds(SqlParams& params, const std::array<QString, 13>& bounds);

// A cell a report writes: a text, or an amount or a day as a value.
using ReportCell = ListCells::Entry;

// The cells of one row of a half, from the half's group column on.
struct HalfRow {
    std::array<ReportCell, 4> cells;
    int span = 0;
    bool subtotal = false;
};

// Writes cells[0..n) of a row from column on, as one array of exactly the
// cells from the first to the last that is not empty.
void WriteCells(ReportGrid* list, int row, int column, ReportCell* cells, int n);

// One half of a two-sided report: rows grouped by a key, the group's name in
// the half's first column beside its first row, and after each group a
// subtotal row (name + " 합계" and the subtotal, both coloured).
//
// A half may keep its rows instead of writing them (Keep()), for the half
// written next to put beside its own (Beside()): each row of the two is then
// written at once.
struct GroupedHalf {
    GroupedHalf(ReportGrid* grid, int group, int name, int amount)
        : list(grid), groupColumn(group), nameColumn(name), amountColumn(amount)
    {
    }
    ReportGrid* list;
    int groupColumn;  // the group's name beside its first row
    int nameColumn;   // the row's name; "<group> 합계" on subtotal rows
    int amountColumn;
    int row = 0;
    double subtotal = 0;
    double total = 0;
    std::optional<qint64> group;
    QString groupName;

    bool groupPending = false; // the group's name is still to go beside a row

    bool keep = false;             // rows kept in kept, not written
    std::vector<HalfRow> kept;
    GroupedHalf* beside = nullptr; // a half whose kept rows go beside this one's

    static constexpr int kMaxSpan = 4;
    int Span() const { return std::min(amountColumn - groupColumn + 1, kMaxSpan); }

    void Keep() { keep = true; }
    void Beside(GroupedHalf& other) { beside = &other; }

    // Starts a row of the given group; nameOf() is asked only for a new group.
    template <typename NameOf>
    void BeginRow(qint64 key, NameOf nameOf)
    {
        if (group == key)
            return;
        if (group)
            WriteSubtotal();
        group = key;
        groupName = nameOf();
        subtotal = 0;
        groupPending = true;
    }
    // Ends a row: its name and amount, and middle (a day or a high
    // category) in the column between the group and the name, if any. The
    // half's cells of the row are written at once.
    void EndRow(QString name, double amount, ReportCell middle = {})
    {
        ReportCell cells[kMaxSpan];
        const int span = Span();
        if (groupPending)
            cells[0].text = groupName;
        if (nameColumn - groupColumn > 1)
            cells[1] = std::move(middle);
        cells[std::min(nameColumn - groupColumn, span - 1)].text = std::move(name);
        cells[span - 1] = ReportCell::Of(CellKind::Money, amount);
        groupPending = false;
        Put(cells, false);
        subtotal += amount;
        total += amount;
    }
    // The last group's subtotal row, when its subtotal passes the test; then
    // the kept rows of the half beside that go past this one's.
    template <typename Test>
    void Finish(Test keepSubtotal)
    {
        if (group && keepSubtotal(subtotal))
            WriteSubtotal();
        if (beside)
            for (int r = row; r < int(beside->kept.size()); ++r)
                beside->WriteKept(r);
    }
    void WriteSubtotal()
    {
        ReportCell cells[kMaxSpan];
        if (groupPending) // a group without rows keeps its name beside its subtotal
            cells[0].text = groupName;
        groupPending = false;
        cells[nameColumn - groupColumn].text = groupName + u" 합계"_s;
        cells[amountColumn - groupColumn] = ReportCell::Of(CellKind::Money, subtotal);
        Put(cells, true);
    }

private:
    // Puts a row's cells: kept, written beside the other half's kept row of
    // the same number, or written alone.
    void Put(ReportCell* cells, bool isSubtotal)
    {
        const int span = Span();
        if (keep) {
            HalfRow& h = kept.emplace_back();
            std::move(cells, cells + span, h.cells.begin());
            h.span = span;
            h.subtotal = isSubtotal;
        } else if (beside && row < int(beside->kept.size())) {
            HalfRow& other = beside->kept[size_t(row)];
            const int gap = groupColumn - beside->groupColumn; // the kept half lies to the left
            ReportCell both[2 * kMaxSpan];
            if (gap >= other.span && gap + span <= int(std::size(both))) {
                std::move(other.cells.begin(), other.cells.begin() + other.span, both);
                std::move(cells, cells + span, both + gap);
                WriteCells(list, row, beside->groupColumn, both, gap + span);
                if (other.subtotal)
                    beside->Colour(row);
                other = {};
            } else {
                beside->WriteKept(row);
                WriteCells(list, row, groupColumn, cells, span);
            }
        } else {
            WriteCells(list, row, groupColumn, cells, span);
        }
        if (isSubtotal && !keep)
            Colour(row);
        ++row;
    }
    void WriteKept(int r)
    {
        HalfRow& h = kept[size_t(r)];
        WriteCells(list, r, groupColumn, h.cells.data(), h.span);
        if (h.subtotal)
            Colour(r);
        h = {};
    }
    void Colour(int r)
    {
        list->SetCellColor(r, nameColumn, ReportDao::kTotalsColor);
        list->SetCellColor(r, amountColumn, ReportDao::kTotalsColor);
    }
};

} // namespace ReportDao::detail
