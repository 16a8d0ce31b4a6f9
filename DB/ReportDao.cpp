#include "DB/ReportDao.h"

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

using sorami::FormatMoney;
using sorami::FormatString;
using sorami::ParseDouble;

namespace {

const QString kSource = QStringLiteral(".\\DB\\ReportDao");
const QString kSumRowText = QStringLiteral("합계");

// A date as the text stored in t_date ("2024-03-05"). Days the month lacks
// (and day 0) stay as written: the year tables compare these texts.
QString DateText(int year, int month, int day)
{
    return FormatString(QStringLiteral("%04d-%02d-%02d"), year, month, day);
}

// FormatMoney's text of an amount. Whole amounts (nearly every amount of a
// ledger) are written here directly, digit by digit, which is many times
// quicker than the general formatting; the text is the same.
QString Money(double amount)
{
    if (sorami::bDollorDot.Get() != 0 || !(std::fabs(amount) < 1e15) || amount != std::trunc(amount))
        return FormatMoney(amount, false);
    const int group = sorami::Money4Digit.Get() != 0 ? 4 : 3;
    qint64 whole = qint64(amount);
    if (whole == 0)
        return QStringLiteral("0"); // -0 too: a zero carries no sign
    const bool negative = whole < 0;
    quint64 rest = quint64(negative ? -whole : whole);
    char16_t buffer[32];
    int at = 32;
    int digits = 0;
    while (rest != 0) {
        if (digits != 0 && digits % group == 0)
            buffer[--at] = u',';
        buffer[--at] = char16_t(u'0' + rest % 10);
        rest /= 10;
        ++digits;
    }
    if (negative)
        buffer[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(buffer + at), 32 - at);
}

void ResetGrid(ReportGrid* list) { list->Clear(); }

void AddMonthColumns(ReportGrid* list)
{
    for (int m = 1; m <= 12; ++m)
        list->AddColumn(FormatString(QStringLiteral("%d"), m) + QStringLiteral("월"), true, 70);
}

// The first days of the twelve accounting months of a year, and the end of
// the twelfth: starts[m - 1] is month m's first day, starts[12] the day after
// December's month. Month m covers [starts[m-1], starts[m]).
std::array<QString, 13> YearMonthBounds(int year, int basisDay)
{
    std::array<QString, 13> bounds;
    for (int m = 1; m <= 12; ++m)
        bounds[m - 1] = DateText(year, m, basisDay);
    bounds[12] = DateText(year + 1, 1, basisDay);
    return bounds;
}

// "case when t_date<?2 then 1 ... when t_date<?13 then 12 end": the month
// number of a row whose date is within the year's bounds (bound as ?1-?13).
QString MonthBucketSql(int firstParam)
{
    QString sql = QStringLiteral("case");
    for (int m = 1; m <= 12; ++m)
        sql += FormatString(QStringLiteral(" when t_date<?%d then %d"), firstParam + m, m);
    return sql + QStringLiteral(" end");
}

void AppendBounds(SqlParams& params, const std::array<QString, 13>& bounds)
{
    for (const QString& b : bounds)
        params.emplace_back(b);
}

// The cells of one row of a half, from the half's group column on.
struct HalfRow {
    std::array<QString, 4> cells;
    int span = 0;
    bool subtotal = false;
};

// Writes cells[0..n) of a row from column on, as one array of exactly the
// texts from the first to the last.
void WriteCells(ReportGrid* list, int row, int column, QString* cells, int n)
{
    int first = 0;
    while (first < n && cells[first].isEmpty())
        ++first;
    while (n > first && cells[n - 1].isEmpty())
        --n;
    if (first == n)
        return;
    QStringList run;
    run.reserve(n - first);
    for (int i = first; i < n; ++i)
        run.append(std::move(cells[i]));
    list->SetCells(row, column + first, std::move(run));
}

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
    QHash<double, QString> amountTexts;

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
    // Ends a row: its name and amount, and middle (a date or a high
    // category) in the column between the group and the name, if any. The
    // half's cells of the row are written at once.
    void EndRow(QString name, double amount, QString middle = QString())
    {
        // A long statement repeats its amounts: one shared text per amount.
        auto text = amountTexts.find(amount);
        if (text == amountTexts.end())
            text = amountTexts.insert(amount, Money(amount));
        QString cells[kMaxSpan];
        const int span = Span();
        if (groupPending)
            cells[0] = groupName;
        if (nameColumn - groupColumn > 1)
            cells[1] = std::move(middle);
        cells[std::min(nameColumn - groupColumn, span - 1)] = std::move(name);
        cells[span - 1] = *text;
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
        QString cells[kMaxSpan];
        if (groupPending) // a group without rows keeps its name beside its subtotal
            cells[0] = groupName;
        groupPending = false;
        cells[nameColumn - groupColumn] = groupName + QStringLiteral(" 합계");
        cells[amountColumn - groupColumn] = Money(subtotal);
        Put(cells, true);
    }

private:
    // Puts a row's cells: kept, written beside the other half's kept row of
    // the same number, or written alone.
    void Put(QString* cells, bool isSubtotal)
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
            QString both[2 * kMaxSpan];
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

} // namespace

void SetListCell(int row, int column, const QString& text, ReportGrid* list) { list->SetCell(row, column, text); }

void GetMonthPeriod(int year, int month, int day, QString& start, QString& end)
{
    start = sorami::FormatSqlDate(year, month, day);
    end = month == 12 ? sorami::FormatSqlDate(year + 1, 1, day) : sorami::FormatSqlDate(year, month + 1, day);
}

namespace ReportDao {

QString NoItemName() { return QStringLiteral("(항목 없음)"); }

bool FillItemTotals(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                    int type, bool byLow, ReportGrid* list)
{
    ResetGrid(list);
    list->AddColumn(QStringLiteral("대분류"), false, 200);
    if (byLow)
        list->AddColumn(QStringLiteral("소분류"), false, 200);
    const int amountColumn = list->AddColumn(QStringLiteral("금액합"), true, 200);

    const QString sql = byLow
        ? QStringLiteral("select lowkey, highname, lowname, mymoney from (select sum(t_money) as mymoney, "
                         "t_low as mylow from t_transfer where t_date>=?1 and t_date<=?2 and "
                         "t_transfer.t_type=?3 group by t_low) as mygroup, itemview where mylow = lowkey "
                         "order by highorder, loworder")
        : QStringLiteral("select it_key, t_item.it_name, mymoney from (select sum(t_money) as mymoney , highkey "
                         "from t_transfer , itemview where t_date>=?1 and t_date<=?2 and t_low = lowkey and "
                         "t_type=?3 group by highkey) as mygroup, t_item where mygroup.highkey = t_item.it_key "
                         "order by t_item.it_order");
    double total = 0;
    QString lastHigh;
    bool first = true;
    const bool ok = ReadRows(kSource, __LINE__, sql,
                             {DateText(startYear, startMonth, startDay), DateText(endYear, endMonth, endDay), type},
                             [&](const SqlQuery& q) {
        const qint64 key = q.getInt64Field(0);
        const double amount = q.getFloatField(byLow ? 3 : 2);
        if (byLow) {
            const QString high = q.getStringField(1);
            const bool newRun = first || high != lastHigh;
            list->AddRow({newRun ? high : QString(), q.getStringField(2), Money(amount)}, key);
            lastHigh = high;
        } else {
            list->AddRow({q.getStringField(1), Money(amount)}, key);
        }
        first = false;
        total += amount;
    });
    if (!ok)
        return false;
    // The rows of the type without a category: one row of their own.
    std::optional<double> uncategorised;
    if (!ReadFirstRow(kSource, __LINE__,
                      QStringLiteral("select sum(t_money) from t_transfer where t_date>=?1 and t_date<=?2 and "
                                     "t_type=?3 and not exists (select 1 from itemview where lowkey = t_low)"),
                      {DateText(startYear, startMonth, startDay), DateText(endYear, endMonth, endDay), type},
                      [&](const SqlQuery& q) {
                          if (q.fieldDataType(0) != SQLITE_NULL)
                              uncategorised = q.getFloatField(0);
                      }))
        return false;
    if (uncategorised) {
        list->AddRow(byLow ? QStringList{ReportDao::NoItemName(), QString(), Money(*uncategorised)}
                           : QStringList{ReportDao::NoItemName(), Money(*uncategorised)},
                     ReportDao::kNoItemData);
        total += *uncategorised;
        first = false;
    }
    if (first)
        return true; // no rows: no sum row either
    const int sumRow = list->AddRow({kSumRowText}, -1);
    list->SetCell(sumRow, amountColumn, Money(total));
    return true;
}

bool FillYearItemReport(int year, int type, bool byHigh, ReportGrid* list)
{
    ResetGrid(list);
    // Any type but income and transfer reports expense categories.
    const ItemKind kind = type == TransferType::Income ? ItemKind::Income
        : type == TransferType::Transfer              ? ItemKind::Transfer
                                                      : ItemKind::Expense;
    if (byHigh) {
        list->AddColumn(QStringLiteral("분류"), false, 150);
    } else {
        list->AddColumn(QStringLiteral("분류"), false, 75);
        list->AddColumn(QStringLiteral("소분류"), false, 75);
    }
    const int m0 = list->ColumnCount();
    AddMonthColumns(list);
    const int totalColumn = list->AddColumn(kSumRowText, true, 100);

    QHash<qint64, int> rowOfKey;
    const QString itemSql = byHigh
        ? QStringLiteral("select it_key, it_name from t_item  where it_isincome=?1 and  it_highkey=-1 order by it_order")
        : QStringLiteral("select lowkey, highname, lowname from itemview where income=?1 order by highorder, loworder");
    QString lastHigh;
    bool first = true;
    const bool itemsRead = ReadRows(kSource, __LINE__, itemSql, {kind}, [&](const SqlQuery& q) {
        const qint64 key = q.getInt64Field(0);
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

    // The row each low category's transactions are summed in: its own, or
    // its high category's.
    QHash<qint64, int> rowOfLow;
    bool lowsRead = true;
    if (byHigh) {
        lowsRead = ReadRows(kSource, __LINE__, QStringLiteral("select lowkey, highkey from itemview"), {},
                            [&](const SqlQuery& q) {
                                const auto it = rowOfKey.constFind(q.getInt64Field(1));
                                if (it != rowOfKey.constEnd())
                                    rowOfLow.insert(q.getInt64Field(0), *it);
                            });
    } else {
        rowOfLow = rowOfKey;
    }

    // All twelve months in one grouped query: each row falls in the month
    // whose bounds hold its date. The transactions that no row holds (no
    // category, a deleted one, one of another kind or under no high
    // category) are summed in one row of their own, so that each month's
    // sum is the month's whole.
    const auto bounds = YearMonthBounds(year, sorami::bBasisDay.Get());
    const QString monthSql = QStringLiteral("select t_low, ") + MonthBucketSql(1) +
        QStringLiteral(" as m, sum(t_money) from t_transfer where t_type=?14 and t_date>=?1 and t_date<?13 "
                       "group by t_low, m");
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
    if (itemsRead && lowsRead &&
        std::any_of(uncategorised.begin(), uncategorised.end(), [](const auto& v) { return v.has_value(); }))
        list->AddRow({ReportDao::NoItemName()}, ReportDao::kNoItemData);
    else if (itemsRead && first)
        return true; // no category of the kind, and nothing of the type
    for (int row = 0; row < list->RowCount(); ++row)
        for (int m = 0; m < 12; ++m)
            if (const auto& sum = sums[size_t(row)][size_t(m)])
                list->SetCell(row, m0 + m, Money(*sum));

    std::array<double, 12> columnTotals{};
    for (int row = 0; row < list->RowCount(); ++row) {
        double rowTotal = 0;
        for (int m = 0; m < 12; ++m) {
            const double v = ParseDouble(list->Cell(row, m0 + m));
            rowTotal += v;
            columnTotals[m] += v;
        }
        list->SetCell(row, totalColumn, Money(rowTotal));
    }
    const int sumRow = list->AddRow({kSumRowText}, -1);
    for (int m = 0; m < 12; ++m)
        list->SetCell(sumRow, m0 + m, Money(columnTotals[m]));
    return true;
}

bool FillPropertyReport(int year, ReportGrid* list)
{
    ResetGrid(list);
    list->AddColumn(QStringLiteral("속성"), false, 150);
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
    const QString sql = QStringLiteral("select ") + MonthBucketSql(1) +
        QStringLiteral(" as m, "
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
                       "from t_transfer where t_date>=?1 and t_date<?13 group by m");
    // Result column of each fixed row (-1: computed).
    static const int kColumnOfRow[12] = {1, 2, 3, 4, 5, 6, 7, -1, -1, 8, 9, 10};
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
                    list->SetCell(row, m, Money(v));
                    if (row == 1)
                        e = v;
                    else if (row == 3)
                        f = v;
                    else if (row == 4)
                        s = v;
                }
                if (e != 0)
                    list->SetCell(7, m, Money(e - f));
                if (s != 0)
                    list->SetCell(8, m, Money(e - f - s));
            }
            q.nextRow();
        }
    } catch (const SqlException&) {
        GetDB()->ShowBox(BlankSecrets(QStringLiteral("Select Error: ") + sql), QStringLiteral("소라미2"),
                         sorami::MB_OK);
    }

    for (int row = 0; row < 12; ++row) {
        double total = 0;
        for (int m = 1; m <= 12; ++m)
            total += ParseDouble(list->Cell(row, m));
        list->SetCell(row, totalColumn, Money(total));
    }
    return true;
}

QString GetPeriodSummary()
{
    int sy = 0, sm = 0, sd = 0, ey = 0, em = 0, ed = 0;
    sorami::GetAccountingPeriod(sy, sm, sd, ey, em, ed);
    QString sums[3];
    QueryFirstRow(QStringLiteral("select sum(case when t_type=0 then t_money end), "
                                 "sum(case when t_type=1 then t_money end), "
                                 "sum(case when t_type=1 and t_ttype<>7 then t_money end) "
                                 "from t_transfer where t_date>=?1 and t_date<=?2"),
                  {DateText(sy, sm, sd), DateText(ey, em, ed)}, sums, 3);
    return FormatString(QStringLiteral("%d/%d~%d/%d 수입(%s) 지출(%s) 고정외지출(%s)"), sm, sd, em, ed,
                        Money(ParseDouble(sums[0])), Money(ParseDouble(sums[1])), Money(ParseDouble(sums[2])));
}

bool FillBalanceSheet(ReportGrid* list)
{
    ResetGrid(list);
    list->AddColumn(QStringLiteral("자산"), false, 100);
    list->AddColumn(QStringLiteral("항목"), false, 150);
    list->AddColumn(QStringLiteral("금액"), true, 100);
    list->AddColumn(QStringLiteral("%"), true, 60);
    list->AddColumn(QStringLiteral("부채"), false, 100);
    list->AddColumn(QStringLiteral("항목"), false, 150);
    list->AddColumn(QStringLiteral("금액"), true, 100);
    list->AddColumn(QStringLiteral("%"), true, 60);
    list->SetMoneyColumn(2);
    list->SetMoneyColumn(6);

    GroupedHalf assets{list, 0, 1, 2}, liabilities{list, 4, 5, 6};

    const QString sql = QStringLiteral(
        "select a_kind, at_name, a_name, a_money, a_valuemoney, a_money_plus from t_account, t_acctype "
        "where t_account.a_kind = t_acctype.at_key order by at_order, a_key");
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
    SetListCell(t, 0, QStringLiteral("자산합계"), list);
    SetListCell(t, 2, Money(assets.total), list);
    SetListCell(t, 4, QStringLiteral("부채합계"), list);
    SetListCell(t, 6, Money(liabilities.total), list);
    list->SetRowColor(t, kTotalsColor);

    SetPercentCell(list, 2, assets.total);
    SetPercentCell(list, 6, liabilities.total);

    SetListCell(t + 1, 4, QStringLiteral("순자산"), list);
    SetListCell(t + 1, 6, Money(assets.total - liabilities.total), list);
    for (int c = 4; c <= 6; ++c)
        list->SetCellColor(t + 1, c, kTotalsColor);
    return true;
}

void SetPercentCell(ReportGrid* list, int column, double total)
{
    if (total == 0)
        return;
    for (int row = 0; row + 1 < list->RowCount(); ++row) {
        const QString cell = list->Cell(row, column);
        if (cell.isEmpty())
            continue;
        const double share = ParseDouble(cell) / total * 100;
        list->SetCell(row, column + 1, FormatString(QStringLiteral("%02.1f"), share) + QStringLiteral("%"));
        if (const auto color = list->CellColor(row, column))
            list->SetCellColor(row, column + 1, *color);
    }
}

namespace {

void StatementColumns(ReportGrid* list, bool summary)
{
    ResetGrid(list);
    list->AddColumn(QStringLiteral("수입"), false, 100);
    list->AddColumn(QStringLiteral("날짜"), false, 70);
    list->AddColumn(QStringLiteral("항목"), false, 130);
    list->AddColumn(QStringLiteral("금액"), true, 100);
    list->AddColumn(QStringLiteral("지출"), false, 100);
    list->AddColumn(summary ? QString() : QStringLiteral("날짜"), false, 70);
    list->AddColumn(QStringLiteral("항목"), false, 130);
    list->AddColumn(QStringLiteral("금액"), true, 100);
    if (summary)
        list->AddColumn(QStringLiteral("%"), true, 60);
    list->SetMoneyColumn(3);
    list->SetMoneyColumn(7);
}

enum class Statement { Detail, PropertyDetail, ItemSums, PropertyItemSums };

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

SqlOrder OrderOf(const SqlQuery& q, int column)
{
    switch (q.fieldDataType(column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return {1, q.getFloatField(column)};
    default: return {2, 0};
    }
}

// A low category as the statements show it: one row of itemview.
struct StatementItem {
    qint64 highKey = 0;
    QString highName;
    QString lowName;
    SqlOrder highOrder;
    SqlOrder lowOrder;
    SqlOrder income;
    // The numbers (in StatementTexts::names) of the row names made of this
    // category: by the memo's hash, and the low name alone.
    mutable QHash<size_t, quint32> namesWithMemo;
    mutable std::optional<quint32> nameAlone;
};
using StatementItems = QHash<qint64, StatementItem>;

bool LoadStatementItems(StatementItems& items)
{
    const QString sql =
        QStringLiteral("select lowkey, highkey, highname, lowname, highorder, loworder, income from itemview");
    return ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        items.insert(q.getInt64Field(0), {q.getInt64Field(1), q.getStringField(2), q.getStringField(3),
                                          OrderOf(q, 4), OrderOf(q, 5), OrderOf(q, 6), {}, {}});
    });
}

// Whether a stored date is "YYYY-MM-DD" of a real day (then SQLite's
// date() gives it back as it is).
bool IsPlainDate(const QString& text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    int y = 0, m = 0, d = 0;
    return ParseSqlDate(text, y, m, d) && QDate::isValid(y, m, d);
}

// SQLite's date() of a stored value (never written by the program).
QString SqliteDate(const SqlValue& value)
{
    QString date;
    ReadFirstRow(kSource, __LINE__, QStringLiteral("select date(?1)"), {value},
                 [&](const SqlQuery& r) { date = r.getStringField(0); });
    return date;
}

// date(t_date) of a row whose date is not stored as text.
QString NonTextDate(const SqlQuery& q, int column)
{
    switch (q.fieldDataType(column)) {
    case SQLITE_NULL: return QString();
    case SQLITE_INTEGER: return SqliteDate(q.getInt64Field(column));
    case SQLITE_FLOAT: return SqliteDate(q.getFloatField(column));
    default: return SqliteDate(SqlValue::blob(q.getBlobField(column)));
    }
}

// A transaction listed in a statement half. Its texts are numbers in the
// statement's StatementTexts: a long statement repeats its dates and names.
struct DetailLine {
    qint64 group = 0;                    // listed under this high category or property
    const StatementItem* item = nullptr; // its category
    double money = 0;
    quint32 date = 0; // the stored date's number
    quint32 name = 0; // the low category and memo's number
};

// How the ledger file stores texts, which decides the order SQLite gives
// them (the bytes of each compared as they are stored).
enum class StoredText { Utf8, Utf16le, Utf16be };

StoredText StoredTextOf()
{
    QString encoding;
    ReadFirstRow(kSource, __LINE__, QStringLiteral("pragma encoding"), {},
                 [&](const SqlQuery& q) { encoding = q.getStringField(0); });
    if (encoding.compare(QStringLiteral("UTF-16le"), Qt::CaseInsensitive) == 0)
        return StoredText::Utf16le;
    if (encoding.compare(QStringLiteral("UTF-16be"), Qt::CaseInsensitive) == 0)
        return StoredText::Utf16be;
    return StoredText::Utf8;
}

// Whether a comes before b in SQLite's BINARY order for the given storage.
bool StoredBefore(QStringView a, QStringView b, StoredText stored)
{
    const auto key = [stored](char16_t unit) -> quint32 {
        switch (stored) {
        case StoredText::Utf16le: return quint32(unit >> 8) | quint32(unit & 0xff) << 8; // low byte first
        case StoredText::Utf16be: return unit;
        case StoredText::Utf8: break;
        }
        // UTF-8 bytes order by code point: surrogate pairs (above U+FFFF)
        // come after every other unit.
        return unit >= 0xd800 && unit <= 0xdfff ? quint32(unit) + 0x10000 : unit;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return key(a[i].unicode()) < key(b[i].unicode());
    return a.size() < b.size();
}

// The texts of a statement's lines, each distinct one kept once and numbered
// as first read: the stored dates (with the date shown for each) and the row
// names.
struct StatementTexts {
    QHash<QString, quint32> dateNumbers;
    std::vector<QString> storedDates;
    std::vector<QString> shownDates;
    std::vector<QString> names;

    // The number of a stored date (a text), shown as SQLite's date() gives it.
    quint32 Date(const QString& stored)
    {
        const auto it = dateNumbers.constFind(stored);
        if (it != dateNumbers.constEnd())
            return *it;
        storedDates.push_back(stored);
        shownDates.push_back(IsPlainDate(stored) ? stored : SqliteDate(stored));
        return dateNumbers.insert(stored, quint32(storedDates.size() - 1)).value();
    }
    // A date stored as anything but text (never inside a period's bounds).
    quint32 OtherDate(QString shown)
    {
        storedDates.emplace_back();
        shownDates.push_back(std::move(shown));
        return quint32(storedDates.size() - 1);
    }
    // The number of "lowname(memo)", or of the low name alone for an empty
    // memo.
    quint32 Name(const StatementItem& item, QStringView memo)
    {
        if (memo.isEmpty()) {
            if (!item.nameAlone) {
                item.nameAlone = quint32(names.size());
                names.push_back(item.lowName);
            }
            return *item.nameAlone;
        }
        const QString& low = item.lowName;
        const size_t hash = qHash(memo);
        const auto it = item.namesWithMemo.constFind(hash);
        if (it != item.namesWithMemo.constEnd()) {
            const QString& made = names[*it];
            if (made.size() == low.size() + memo.size() + 2 && QStringView(made).sliced(low.size() + 1, memo.size()) == memo)
                return *it;
        }
        QString name; // lowname(memo), made in one piece
        name.reserve(low.size() + memo.size() + 2);
        name.append(low).append(u'(').append(memo).append(u')');
        const auto number = quint32(names.size());
        names.push_back(std::move(name));
        if (it == item.namesWithMemo.constEnd())
            item.namesWithMemo.insert(hash, number);
        return number;
    }
    // Each date number's place in SQLite's order of the stored dates.
    std::vector<quint32> DateRanks() const
    {
        std::vector<quint32> order(storedDates.size());
        std::iota(order.begin(), order.end(), 0u);
        const StoredText stored = StoredTextOf();
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            return StoredBefore(storedDates[a], storedDates[b], stored);
        });
        std::vector<quint32> ranks(storedDates.size());
        for (quint32 place = 0; place < order.size(); ++place)
            ranks[order[place]] = place;
        return ranks;
    }
};

// One half's lines and their places: the lines in date order, and for each
// sort value (high category order, or property) the lines that have it.
struct DetailHalf {
    std::vector<DetailLine> lines;
    std::map<SqlOrder, std::vector<quint32>> places;

    void Add(SqlOrder order, DetailLine line)
    {
        places[order].push_back(quint32(lines.size()));
        lines.push_back(std::move(line));
    }
    // Puts each sort value's lines, read in the order of entry, in order of
    // their stored dates' ranks (the order of entry on a day).
    void SortByDate(const std::vector<quint32>& ranks)
    {
        const auto before = [&](quint32 a, quint32 b) {
            return ranks[lines[a].date] < ranks[lines[b].date];
        };
        for (auto& [order, indexes] : places)
            if (!std::is_sorted(indexes.begin(), indexes.end(), before))
                std::stable_sort(indexes.begin(), indexes.end(), before);
    }
    // Hands each line to f(line) by sort value, then by date (the order of
    // entry on a day).
    template <typename F>
    void TakeEach(F f)
    {
        for (const auto& [order, indexes] : places)
            for (const quint32 i : indexes)
                f(lines[i]);
        lines.clear();
        places.clear();
    }
    size_t size() const { return lines.size(); }
    // The rows the lines take: one each, and a subtotal after each run of
    // one group.
    size_t RowCount() const
    {
        size_t rows = lines.size();
        std::optional<qint64> group;
        for (const auto& [order, indexes] : places)
            for (const quint32 i : indexes)
                if (group != lines[i].group) {
                    group = lines[i].group;
                    ++rows;
                }
        return rows;
    }
};

// A low category's sum in the summed expense half.
struct SumLine {
    SqlOrder property;                   // t_ttype (the property statement only)
    qint64 propertyKey = 0;
    const StatementItem* item = nullptr; // its category, or the statement's noItem
    double money = 0;
};

struct StatementLines {
    StatementItems items; // the categories the lines point to
    StatementItem noItem; // what rows without a category are listed as
    StatementTexts texts; // the texts they point to
    DetailHalf income;
    DetailHalf expense;
    std::vector<SumLine> sums;
};

constexpr qint64 kNoCategory = std::numeric_limits<qint64>::min();

// One pass over the period's transactions in date order, sorting each into
// the statement's halves: the income half (rows of income categories, by
// high category order and date), and the expense half, either row by row
// (rows of expense categories, by high category order or by property, and
// date) or summed by low category (expense rows, t_type 1, of any category
// or none, by property, high and low category order). Equal places keep the
// order of entry.
bool ScanStatement(Statement kind, const SqlParams& range, bool expenses, StatementLines& out)
{
    StatementItems& items = out.items;
    if (!LoadStatementItems(items))
        return false;
    // Rows without a category: one group of their own, after every category.
    StatementItem& noItem = out.noItem;
    noItem.highKey = kNoCategory;
    noItem.highName = noItem.lowName = ReportDao::NoItemName();
    noItem.highOrder = noItem.lowOrder = SqlOrder{3, 0};
    const bool byProperty = kind == Statement::PropertyDetail || kind == Statement::PropertyItemSums;
    const bool summed = kind == Statement::ItemSums || kind == Statement::PropertyItemSums;
    // Summed groups by (property, t_low); NULL keys group together.
    std::map<std::pair<SqlOrder, qint64>, SumLine> sums;
    StatementTexts& texts = out.texts;
    // Rows mostly come by date: the last date's number is at hand.
    QString storedDate;
    quint32 dateNumber = 0;
    const auto dateOf = [&](const SqlQuery& q) {
        if (q.fieldDataType(0) != SQLITE_TEXT) {
            storedDate.clear();
            return texts.OtherDate(NonTextDate(q, 0));
        }
        if (storedDate.isNull() || q.getStringView(0) != storedDate) {
            storedDate = q.getStringField(0);
            dateNumber = texts.Date(storedDate);
        }
        return dateNumber;
    };
    // A period spanning every stored date is read straight through the table
    // and put in date order here, which is faster than going through the
    // date index row by row; a shorter one through the date index. Every
    // row with a date is then inside the period: only those without one are
    // left out.
    bool wholeTable = false;
    if (!ReadFirstRow(kSource, __LINE__,
                      QStringLiteral("select coalesce((select min(t_date) from t_transfer)>=?1 and "
                                     "(select max(t_date) from t_transfer)<=?2, 0)"),
                      range, [&](const SqlQuery& q) { wholeTable = q.getInt64Field(0) != 0; }))
        return false;
    // Room for every row of the period at once: a long period's lines are
    // never moved while they are read (the room not used is never touched).
    qint64 count = 0;
    if (!ReadFirstRow(kSource, __LINE__,
                      wholeTable ? QStringLiteral("select count(*) from t_transfer")
                                 : QStringLiteral("select count(*) from t_transfer where t_date>=?1 and t_date<=?2"),
                      wholeTable ? SqlParams{} : range, [&](const SqlQuery& q) { count = q.getInt64Field(0); }))
        return false;
    out.income.lines.reserve(size_t(count));
    if (expenses && !summed)
        out.expense.lines.reserve(size_t(count));
    const QString sql =
        wholeTable ? QStringLiteral("select t_date, t_low, t_memo, t_money, t_type, t_ttype from t_transfer "
                                    "order by t_key")
                   : QStringLiteral("select t_date, t_low, t_memo, t_money, t_type, t_ttype from t_transfer where "
                                    "t_date>=?1 and t_date<=?2 order by t_date, t_key");
    const bool ok = ReadRows(kSource, __LINE__, sql, wholeTable ? SqlParams{} : range, [&](const SqlQuery& q) {
        if (wholeTable && q.fieldDataType(0) == SQLITE_NULL)
            return;
        const qint64 low = q.getInt64Field(1, kNoCategory);
        const StatementItem* item = nullptr;
        if (low != kNoCategory) {
            const auto it = items.constFind(low);
            if (it != items.constEnd())
                item = &*it;
        }
        // Listed as the category, or, without one, as the income or expense
        // it is.
        const StatementItem& listed = item ? *item : noItem;
        const auto detail = [&](qint64 group) {
            return DetailLine{group, &listed, q.getFloatField(3), dateOf(q), texts.Name(listed, q.getStringView(2))};
        };
        if (item ? item->income.Is(1) : OrderOf(q, 4).Is(0))
            out.income.Add(listed.highOrder, detail(listed.highKey));
        if (!expenses)
            return;
        if (summed) {
            if (!OrderOf(q, 4).Is(1))
                return;
            const SqlOrder property = byProperty ? OrderOf(q, 5) : SqlOrder{};
            auto [it, added] = sums.try_emplace({property, item ? low : kNoCategory});
            if (added)
                it->second = {property, byProperty ? q.getInt64Field(5) : 0, &listed, 0};
            it->second.money += q.getFloatField(3);
        } else if (item ? item->income.Is(0) : OrderOf(q, 4).Is(1)) {
            if (byProperty)
                out.expense.Add(OrderOf(q, 5), detail(q.getInt64Field(5)));
            else
                out.expense.Add(listed.highOrder, detail(listed.highKey));
        }
    });
    if (!ok)
        return false;
    if (wholeTable) {
        const std::vector<quint32> ranks = texts.DateRanks();
        out.income.SortByDate(ranks);
        out.expense.SortByDate(ranks);
    }
    out.sums.reserve(sums.size());
    for (auto& [key, line] : sums)
        out.sums.push_back(line);
    // Groups are in (property, t_low) order; the sort keeps it among equals.
    // Summed, the rows without a category come first, as NULL orders do.
    std::stable_sort(out.sums.begin(), out.sums.end(), [&noItem](const SumLine& a, const SumLine& b) {
        const auto place = [&noItem](const SumLine& s) {
            return s.item == &noItem ? std::make_tuple(s.property, SqlOrder{}, SqlOrder{})
                                     : std::make_tuple(s.property, s.item->highOrder, s.item->lowOrder);
        };
        return place(a) < place(b);
    });
    return true;
}

// The income half's group, date, name and amount columns.
GroupedHalf IncomeHalf(ReportGrid* list) { return {list, 0, 2, 3}; }

// Puts the income half of scanned lines into income; false when there is
// none (nextRow and incomeTotal then untouched).
bool WriteIncomeHalf(StatementLines& lines, GroupedHalf& income, int& nextRow, double& incomeTotal)
{
    if (lines.income.size() == 0)
        return false;
    lines.income.TakeEach([&](DetailLine& line) {
        income.BeginRow(line.group, [&] { return line.item->highName; });
        income.EndRow(lines.texts.names[line.name], line.money, lines.texts.shownDates[line.date]);
    });
    income.Finish([](double subtotal) { return subtotal != 0; });
    nextRow = income.row + 1;
    incomeTotal = income.total;
    return true;
}

SqlParams StatementRange(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay)
{
    return {DateText(startYear, startMonth, startDay), DateText(endYear, endMonth, endDay)};
}

// The statement: the income half, the expense half and the totals row.
bool FillStatement(Statement kind, int startYear, int startMonth, int startDay, int endYear, int endMonth,
                   int endDay, ReportGrid* list)
{
    const bool summary = kind == Statement::ItemSums || kind == Statement::PropertyItemSums;
    StatementColumns(list, summary);
    StatementLines lines;
    if (!ScanStatement(kind, StatementRange(startYear, startMonth, startDay, endYear, endMonth, endDay), true,
                       lines))
        return false;
    int nextRow = 0;
    double incomeTotal = 0;
    // The income half is kept and written with the expense half beside it.
    GroupedHalf income = IncomeHalf(list);
    income.Keep();
    WriteIncomeHalf(lines, income, nextRow, incomeTotal);
    lines.income = {};
    // Room for the rows: the longer half's and the totals row.
    list->rows.reserve(std::max(income.kept.size(), std::max(lines.expense.RowCount(), 2 * lines.sums.size())) + 2);

    const bool byProperty = kind == Statement::PropertyDetail || kind == Statement::PropertyItemSums;
    GroupedHalf expense{list, 4, 6, 7};
    expense.Beside(income);
    if (summary) {
        for (const SumLine& line : lines.sums) {
            const StatementItem* item = line.item;
            // Without a category the group alone names the row.
            const QString lowName = item == &lines.noItem ? QString() : item->lowName;
            if (byProperty) {
                expense.BeginRow(line.propertyKey, [&] { return GetPropertyName(int(line.propertyKey)); });
                expense.EndRow(lowName, line.money, item->highName);
            } else {
                expense.BeginRow(item->highKey, [&] { return item->highName; });
                expense.EndRow(lowName, line.money);
            }
        }
    } else {
        lines.expense.TakeEach([&](DetailLine& line) {
            expense.BeginRow(line.group, [&] {
                return byProperty ? GetPropertyName(int(line.group)) : line.item->highName;
            });
            expense.EndRow(lines.texts.names[line.name], line.money, lines.texts.shownDates[line.date]);
        });
    }
    expense.Finish([](double subtotal) { return subtotal != 0; });
    if (expense.row == 0)
        return false;
    const double total = expense.total;
    const int t = std::max(nextRow, expense.row + 1);
    SetListCell(t, 0, QStringLiteral("수입 합계"), list);
    SetListCell(t, 3, Money(incomeTotal), list);
    SetListCell(t, 4, QStringLiteral("지출 합계"), list);
    SetListCell(t, 7, Money(total), list);
    for (int c = 0; c <= 7; ++c)
        list->SetCellColor(t, c, ReportDao::kTotalsColor);
    if (summary)
        ReportDao::SetPercentCell(list, 7, total);
    return true;
}

} // namespace

bool FillIncomeDetail(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                      ReportGrid* list, int& nextRow, double& incomeTotal, bool summary)
{
    StatementColumns(list, summary);
    StatementLines lines;
    GroupedHalf income = IncomeHalf(list);
    return ScanStatement(Statement::Detail, StatementRange(startYear, startMonth, startDay, endYear, endMonth, endDay),
                         false, lines) &&
           WriteIncomeHalf(lines, income, nextRow, incomeTotal);
}

bool FillIncomeExpenseDetail(int y1, int m1, int d1, int y2, int m2, int d2, ReportGrid* list)
{
    return FillStatement(Statement::Detail, y1, m1, d1, y2, m2, d2, list);
}

bool FillPropertyDetail(int y1, int m1, int d1, int y2, int m2, int d2, ReportGrid* list)
{
    return FillStatement(Statement::PropertyDetail, y1, m1, d1, y2, m2, d2, list);
}

bool FillItemSums(int y1, int m1, int d1, int y2, int m2, int d2, ReportGrid* list)
{
    return FillStatement(Statement::ItemSums, y1, m1, d1, y2, m2, d2, list);
}

bool FillPropertyItemSums(int y1, int m1, int d1, int y2, int m2, int d2, ReportGrid* list)
{
    return FillStatement(Statement::PropertyItemSums, y1, m1, d1, y2, m2, d2, list);
}

} // namespace ReportDao
