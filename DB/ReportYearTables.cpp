// The period and year reports: sums by category, the twelve accounting
// months by category and by property, the status bar's period summary and
// the balance sheet.

#include "DB/ReportDaoInternal.h"

#include "DB/DaoUtil.h"
#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "core/AppServices.h"
#include "core/FormatString.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QDate>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using sorami::FormatMoney;
using sorami::FormatString;

using namespace ReportDao::detail;

namespace ReportDao {

QString NoItemName() { return u"(항목 없음)"_s; }

bool FillItemTotals(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                    int type, bool byLow, ReportGrid* list)
{
    ResetGrid(list);
    list->AddColumn(u"대분류"_s, false, 200);
    if (byLow)
        list->AddColumn(u"소분류"_s, false, 200);
    const int amountColumn = list->AddColumn(u"금액합"_s, true, 200);

    QHash<qint64, FiledItem> items;
    if (!LoadFiledItems(items))
        return false;
    const int kind = ItemFiling::KindOfType(type);
    // One pass over the period's rows of the type: each filed row summed in
    // its category's row (by high or by low key), every other one in the
    // "(항목 없음)" row.
    struct Row {
        qint64 key;
        const FiledItem* item;
        double money = 0;
    };
    std::vector<Row> rows;
    QHash<qint64, size_t> rowOfKey;
    double uncategorised = 0;
    bool anyUncategorised = false; // a row of it whose amount is not NULL
    const QString start = sorami::FormatStoredDate(startYear, startMonth, startDay);
    const QString end = sorami::FormatStoredDate(endYear, endMonth, endDay);
    bool wholeTable = false;
    if (!ReadWholeTable(start, end, wholeTable))
        return false;
    // The whole table past the date index ("+"), or the period through it.
    const QString sql = wholeTable
        ? u"select t_low, t_money from t_transfer where t_type=?1 and +t_date is not null"_s
        : u"select t_low, t_money from t_transfer where t_date>=?1 and t_date<=?2 and t_type=?3"_s;
    const bool ok = ReadRows(kSource, __LINE__, sql, wholeTable ? SqlParams{type} : SqlParams{start, end, type},
                             [&](const SqlQuery& q) {
        const double money = q.getFloatField(1);
        const FiledItem* item = FiledUnder(items, q, 0, kind);
        if (!item) {
            uncategorised += money;
            anyUncategorised = anyUncategorised || !q.fieldIsNull(1);
            return;
        }
        const qint64 key = byLow ? q.getInt64Field(0) : item->highKey;
        auto it = rowOfKey.find(key);
        if (it == rowOfKey.end()) {
            it = rowOfKey.insert(key, rows.size());
            rows.push_back({key, item});
        }
        rows[*it].money += money;
    });
    if (!ok)
        return false;
    // By high category in its order, by low category in its high category's
    // and its own order; equal orders by key.
    std::sort(rows.begin(), rows.end(), [byLow](const Row& a, const Row& b) {
        if (byLow)
            return std::tie(a.item->highOrder, a.item->lowOrder, a.key)
                < std::tie(b.item->highOrder, b.item->lowOrder, b.key);
        return std::tie(a.item->highOrder, a.key) < std::tie(b.item->highOrder, b.key);
    });
    double total = 0;
    const QString* lastHigh = nullptr;
    for (const Row& r : rows) {
        if (byLow) {
            const bool newRun = !lastHigh || r.item->highName != *lastHigh;
            list->SetMoney(list->AddRow({newRun ? r.item->highName : QString(), r.item->lowName}, r.key), amountColumn,
                           r.money);
            lastHigh = &r.item->highName;
        } else {
            list->SetMoney(list->AddRow({r.item->highName}, r.key), amountColumn, r.money);
        }
        total += r.money;
    }
    if (anyUncategorised) {
        list->SetMoney(list->AddRow({ReportDao::NoItemName()}, ReportDao::kNoItemData), amountColumn, uncategorised);
        total += uncategorised;
    }
    if (list->RowCount() == 0)
        return true; // no rows: no sum row either
    const int sumRow = list->AddRow({kSumRowText}, -1);
    list->SetMoney(sumRow, amountColumn, total);
    return true;
}

bool FillYearItemReport(int year, int type, bool byHigh, ReportGrid* list)
{
    ResetGrid(list);
    // Any type but income and transfer reports expense categories.
    const ItemKind kind = type == Code(TransferType::Income) ? ItemKind::Income
        : type == Code(TransferType::Transfer)              ? ItemKind::Transfer
                                                      : ItemKind::Expense;
    if (byHigh) {
        list->AddColumn(u"분류"_s, false, 150);
    } else {
        list->AddColumn(u"분류"_s, false, 75);
        list->AddColumn(u"소분류"_s, false, 75);
    }
    const int m0 = list->ColumnCount();
    AddMonthColumns(list);
    const int totalColumn = list->AddColumn(kSumRowText, true, 100);

    // The categories the transactions of the type are filed under
    // (ItemFiling): a listed one (its own row, or its high category's) when
    // the type's kind is the one listed.
    QHash<qint64, FiledItem> filed;
    const bool filedRead = LoadFiledItems(filed);
    const int filedKind = ItemFiling::KindOfType(type);

    QHash<qint64, int> rowOfKey;
    const QString itemSql = byHigh
        ? u"select it_key, it_name from t_item  where it_isincome=?1 and  it_highkey=-1 order by it_order"_s
        : u"select lowkey, highname, lowname from itemview where income=?1 order by highorder, loworder"_s;
    QString lastHigh;
    bool first = true;
    // Without the filed categories no low category is known to be one.
    const bool itemsRead = (byHigh || filedRead) && ReadRows(kSource, __LINE__, itemSql, {kind}, [&](const SqlQuery& q) {
        const qint64 key = q.getInt64Field(0);
        // A low category that holds no transaction (not under a top-level
        // category) is no row.
        if (!byHigh && !filed.contains(key))
            return;
        int row;
        if (byHigh) {
            row = list->AddRow({q.getStringField(1)}, key);
        } else {
            const QString high = q.getStringField(1);
            row = list->AddRow({(first || high != lastHigh) ? high : QString(), q.getStringField(2)}, key);
            lastHigh = high;
        }
        first = false;
        if (!rowOfKey.contains(key))
            rowOfKey.insert(key, row);
    });

    // The row each filed low category's transactions are summed in: its
    // own, or its high category's.
    QHash<qint64, int> rowOfLow;
    for (auto it = filed.cbegin(); it != filed.cend(); ++it) {
        if (!it->Holds(filedKind))
            continue;
        const auto row = rowOfKey.constFind(byHigh ? it->highKey : it.key());
        if (row != rowOfKey.constEnd())
            rowOfLow.insert(it.key(), *row);
    }
    // All twelve months in one grouped query: each row falls in the month
    // whose bounds hold its date. The uncategorised transactions (ItemFiling)
    // are summed in one row of their own, so that each month's sum is the
    // month's whole.
    const auto bounds = YearMonthBounds(year, sorami::bBasisDay.Get());
    const QString monthSql = u"select t_low, "_s + MonthBucketSql(1) +
        u" as m, sum(t_money) from t_transfer where t_type=?14 and t_date>=?1 and t_date<?13 "
                       "group by t_low, m"_s;
    SqlParams params;
    AppendBounds(params, bounds);
    params.emplace_back(type);
    const int categoryRows = list->RowCount();
    // sums[row][month], the last row the transactions without one.
    std::vector<std::array<std::optional<double>, 12>> sums(size_t(categoryRows) + 1);
    ReadRows(kSource, __LINE__, monthSql, params, [&](const SqlQuery& q) {
        const int m = q.getIntField(1);
        if (m < 1 || m > 12)
            return;
        const auto it = q.fieldIsNull(0) ? rowOfLow.constEnd() : rowOfLow.constFind(q.getInt64Field(0));
        std::optional<double>& sum = sums[size_t(it != rowOfLow.constEnd() ? *it : categoryRows)][size_t(m - 1)];
        sum = sum.value_or(0) + q.getFloatField(2);
    });
    // Without the categories read, which rows have none is not known: no
    // such row then.
    const auto& uncategorised = sums.back();
    if (itemsRead && filedRead &&
        std::any_of(uncategorised.begin(), uncategorised.end(), [](const auto& v) { return v.has_value(); }))
        list->AddRow({ReportDao::NoItemName()}, ReportDao::kNoItemData);
    else if (itemsRead && first)
        return true; // no category of the kind, and nothing of the type
    for (int row = 0; row < list->RowCount(); ++row)
        for (int m = 0; m < 12; ++m)
            if (const auto& sum = sums[size_t(row)][size_t(m)])
                list->SetMoney(row, m0 + m, *sum);

    std::array<double, 12> columnTotals{};
    for (int row = 0; row < list->RowCount(); ++row) {
        double rowTotal = 0;
        for (int m = 0; m < 12; ++m) {
            const double v = list->Number(row, m0 + m);
            rowTotal += v;
            columnTotals[m] += v;
        }
        list->SetMoney(row, totalColumn, rowTotal);
    }
    const int sumRow = list->AddRow({kSumRowText}, -1);
    for (int m = 0; m < 12; ++m)
        list->SetMoney(sumRow, m0 + m, columnTotals[m]);
    return true;
}

bool FillPropertyReport(int year, ReportGrid* list)
{
    ResetGrid(list);
    list->AddColumn(u"속성"_s, false, 150);
    AddMonthColumns(list);
    const int totalColumn = list->AddColumn(kSumRowText, true, 100);

    static const char* const kRowTexts[12] = {"수입",         "지출",        " > 단순지출",
                                              " > 고정지출",  " > 저축/투자", " > 실수지출",
                                              " > 1회성지출", " * 전체-고정지출", " * 전체-고정-저축/투자",
                                              " * 카드지출",  "저축/투자이체", "부채 이체"};
    for (const char* text : kRowTexts)
        list->AddRow({QString::fromUtf8(text)});

    // One grouped query for the twelve months; a NULL sum is a month without
    // such a transaction and leaves its cell empty.
    const auto bounds = YearMonthBounds(year, sorami::bBasisDay.Get());
    const QString sql = u"select "_s + MonthBucketSql(1) +
        u" as m, "
                       "sum(case when t_type=0 then t_money end), "
                       "sum(case when t_type=1 then t_money end), "
                       "sum(case when t_type=1 and t_ttype=2 then t_money end), "
                       "sum(case when t_type=1 and t_ttype=7 then t_money end), "
                       "sum(case when t_type=1 and t_ttype=8 then t_money end), "
                       "sum(case when t_type=1 and t_ttype=3 then t_money end), "
                       "sum(case when t_type=1 and t_ttype=4 then t_money end), "
                       "sum(case when t_type=1 and t_card=1 then t_money end), "
                       "sum(case when t_type=2 and t_ttype=6 then t_money end), "
                       "sum(case when t_type=2 and t_ttype=11 then t_money end) "
                       "from t_transfer where t_date>=?1 and t_date<?13 group by m"_s;
    // Result column of each fixed row (-1: computed).
    static const int kColumnOfRow[12] = {1, 2, 3, 4, 5, 6, 7, -1, -1, 8, 9, 10};
    std::array<double, 12> leftOver{}; // E - F - S of each month
    try {
        SqlParams params;
        AppendBounds(params, bounds);
        SqlQuery q = ExecQuery(sql, params);
        while (!q.eof()) {
            const int m = q.getIntField(0);
            if (m >= 1 && m <= 12) {
                double e = 0, f = 0, s = 0;
                for (int row = 0; row < 12; ++row) {
                    const int c = kColumnOfRow[row];
                    if (c < 0 || q.fieldIsNull(c))
                        continue;
                    const double v = q.getFloatField(c);
                    list->SetMoney(row, m, v);
                    if (row == 1)
                        e = v;
                    else if (row == 3)
                        f = v;
                    else if (row == 4)
                        s = v;
                }
                if (e != 0)
                    list->SetMoney(7, m, e - f);
                leftOver[size_t(m - 1)] = e - f - s;
            }
            q.nextRow();
        }
        // What is left of the expenses after the fixed ones and savings is
        // shown for every month, whatever its parts: a blank or a 0 would
        // read as nothing left over.
        for (int m = 1; m <= 12; ++m)
            list->SetMoney(8, m, leftOver[size_t(m - 1)]);
    } catch (const SqlException&) {
        GetDB()->ShowBox(BlankSecrets(u"Select Error: "_s + sql), u"소라미2"_s,
                         sorami::MB_OK);
    }

    for (int row = 0; row < 12; ++row) {
        double total = 0;
        for (int m = 1; m <= 12; ++m)
            total += list->Number(row, m);
        list->SetMoney(row, totalColumn, total);
    }
    return true;
}

QString GetPeriodSummary()
{
    int sy = 0, sm = 0, sd = 0, ey = 0, em = 0, ed = 0;
    sorami::GetAccountingPeriod(sy, sm, sd, ey, em, ed);
    // A status-bar line: a failed read shows nothing, quietly.
    double sums[3] = {};
    try {
        const SqlQuery q = ExecQuery(u"select sum(case when t_type=0 then t_money end), "
                                     "sum(case when t_type=1 then t_money end), "
                                     "sum(case when t_type=1 and t_ttype<>7 then t_money end) "
                                     "from t_transfer where t_date>=?1 and t_date<=?2"_s,
                                     {sorami::FormatStoredDate(sy, sm, sd), sorami::FormatStoredDate(ey, em, ed)});
        for (int i = 0; i < 3 && !q.eof(); ++i)
            sums[i] = q.getFloatField(i);
    } catch (const SqlException&) {
    }
    return FormatString(u"%d/%d~%d/%d 수입(%s) 지출(%s) 고정외지출(%s)"_s, sm, sd, em, ed, Money(sums[0]), Money(sums[1]),
                        Money(sums[2]));
}

bool FillBalanceSheet(ReportGrid* list)
{
    ResetGrid(list);
    list->AddColumn(u"자산"_s, false, 100);
    list->AddColumn(u"항목"_s, false, 150);
    list->AddColumn(u"금액"_s, true, 100);
    list->AddColumn(u"%"_s, true, 60);
    list->AddColumn(u"부채"_s, false, 100);
    list->AddColumn(u"항목"_s, false, 150);
    list->AddColumn(u"금액"_s, true, 100);
    list->AddColumn(u"%"_s, true, 60);
    list->SetMoneyColumn(2);
    list->SetMoneyColumn(6);

    GroupedHalf assets{list, 0, 1, 2}, liabilities{list, 4, 5, 6};

    const QString sql = u"select a_kind, at_name, a_name, a_money, a_valuemoney, a_money_plus from t_account, t_acctype "
        "where t_account.a_kind = t_acctype.at_key order by at_order, a_key"_s;
    bool any = false;
    const bool ok = ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        any = true;
        const double b = q.getFloatField(3), v = q.getFloatField(4), p = q.getFloatField(5);
        if (b == 0 && v == 0 && p == 0)
            return;
        const bool isAsset = b > 0 || (b == 0 && v > 0) || (b == 0 && p > 0);
        double value;
        if (isAsset)
            value = v > 0 ? v : b + p;
        else
            value = b != 0 ? -b : (p < 0 ? -p : 0);
        GroupedHalf& h = isAsset ? assets : liabilities;
        h.BeginRow(q.getIntField(0), [&] { return q.getStringField(1); });
        h.EndRow(q.getStringField(2), value);
    });
    if (!ok || !any)
        return false;
    // A last group whose subtotal is 0 or below gets no subtotal row.
    assets.Finish([](double subtotal) { return subtotal > 0; });
    liabilities.Finish([](double subtotal) { return subtotal > 0; });
    const int t = std::max(assets.row, liabilities.row) + 1;
    SetListCell(t, 0, u"자산합계"_s, list);
    list->SetMoney(t, 2, assets.total);
    SetListCell(t, 4, u"부채합계"_s, list);
    list->SetMoney(t, 6, liabilities.total);
    list->SetRowColor(t, kTotalsColor);

    SetPercentCell(list, 2, assets.total);
    SetPercentCell(list, 6, liabilities.total);

    SetListCell(t + 1, 4, u"순자산"_s, list);
    list->SetMoney(t + 1, 6, assets.total - liabilities.total);
    for (int c = 4; c <= 6; ++c)
        list->SetCellColor(t + 1, c, kTotalsColor);
    return true;
}
} // namespace ReportDao
