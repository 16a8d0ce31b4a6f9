// The four income statements: income against expenses by category and by
// property, transaction by transaction or summed.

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

namespace {

void StatementColumns(ReportGrid* list, bool summary)
{
    ResetGrid(list);
    list->AddColumn(u"수입"_s, false, 100);
    list->AddColumn(u"날짜"_s, false, 70);
    list->AddColumn(u"항목"_s, false, 130);
    list->AddColumn(u"금액"_s, true, 100);
    list->AddColumn(u"지출"_s, false, 100);
    list->AddColumn(summary ? QString() : u"날짜"_s, false, 70);
    list->AddColumn(u"항목"_s, false, 130);
    list->AddColumn(u"금액"_s, true, 100);
    if (summary)
        list->AddColumn(u"%"_s, true, 60);
    list->SetMoneyColumn(3);
    list->SetMoneyColumn(7);
    // The income side's lines carry their days; so do the expense side's but
    // in a summary, where that column names the lines' high categories.
    list->SetColumnKind(1, CellKind::Date);
    if (!summary)
        list->SetColumnKind(5, CellKind::Date);
}

enum class Statement { Detail, PropertyDetail, ItemSums, PropertyItemSums };

struct DetailLine;

// A low category as the statements show it.
struct StatementItem : FiledItem {
    // The names of its lines with a memo, "lowname(memo)", by the memo's
    // number in StatementTexts::memos; each made when first written.
    mutable QHash<quint32, QString> namesWithMemo;
    // Where its lines go in the income and the expense half by high
    // category (DetailHalf::places), once known.
    mutable std::vector<DetailLine>* places[2] = {nullptr, nullptr};
};
using StatementItems = QHash<qint64, StatementItem>;

// The day of a stored date "YYYY-MM-DD" of a real day (then SQLite's date()
// gives it back as it is); an invalid date otherwise.
QDate PlainDate(const QString& text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < u'0' || text[i] > u'9')
            return {};
    int y = 0, m = 0, d = 0;
    return ParseSqlDate(text, y, m, d) ? QDate(y, m, d) : QDate();
}

// SQLite's date() of a stored value (never written by the program).
QString SqliteDate(const SqlValue& value)
{
    QString date;
    ReadFirstRow(kSource, __LINE__, u"select date(?1)"_s, {value},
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
    quint32 memo = 0; // the memo's number (StatementTexts::kNoMemo: none)
};

// How the ledger file stores texts, which decides the order SQLite gives
// them (the bytes of each compared as they are stored).
enum class StoredText { Utf8, Utf16le, Utf16be };

StoredText StoredTextOf()
{
    QString encoding;
    ReadFirstRow(kSource, __LINE__, u"pragma encoding"_s, {},
                 [&](const SqlQuery& q) { encoding = q.getStringField(0); });
    if (encoding.compare(u"UTF-16le"_s, Qt::CaseInsensitive) == 0)
        return StoredText::Utf16le;
    if (encoding.compare(u"UTF-16be"_s, Qt::CaseInsensitive) == 0)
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

// A date SQLite's date() gave as its cell holds it: a plain day as the day,
// anything else as the text.
ReportCell ShownDate(const QString& shown)
{
    if (const int day = StoredDay(shown))
        return ReportCell::Of(CellKind::Date, double(day));
    return ReportCell{CellKind::Text, shown, 0};
}

// The texts of a statement's lines, each distinct one kept once and numbered
// as first read: the stored dates (with the date shown for each) and the
// memos.
struct StatementTexts {
    static constexpr quint32 kNoMemo = std::numeric_limits<quint32>::max();

    QHash<QString, quint32> dateNumbers;
    std::vector<QString> storedDates;
    std::vector<ReportCell> shownDates; // a day, or the text of a date that is none
    std::vector<QString> memos;
    QHash<size_t, quint32> memoOfHash; // the first memo read of each hash

    // The number of a stored date (a text), shown as SQLite's date() gives it.
    quint32 Date(const QString& stored)
    {
        const auto it = dateNumbers.constFind(stored);
        if (it != dateNumbers.constEnd())
            return *it;
        storedDates.push_back(stored);
        const QDate plain = PlainDate(stored);
        // A day of four-digit year is shown as it is stored: its day at once.
        if (plain.isValid() && plain.year() >= 1000)
            shownDates.push_back(ReportCell::Of(CellKind::Date, double(plain.toJulianDay())));
        else
            shownDates.push_back(ShownDate(plain.isValid() ? stored : SqliteDate(stored)));
        return dateNumbers.insert(stored, quint32(storedDates.size() - 1)).value();
    }
    // A date stored as anything but text (never inside a period's bounds).
    quint32 OtherDate(QString shown)
    {
        storedDates.emplace_back();
        shownDates.push_back(ReportCell{CellKind::Text, std::move(shown), 0});
        return quint32(storedDates.size() - 1);
    }
    // The number of a memo; kNoMemo for none. A memo is a short text of a
    // few hundred distinct ones: its table stays at hand while a long
    // period is read.
    quint32 Memo(QStringView memo)
    {
        if (memo.isEmpty())
            return kNoMemo;
        const size_t hash = qHash(memo);
        const auto it = memoOfHash.constFind(hash);
        if (it != memoOfHash.constEnd() && memos[*it] == memo)
            return *it;
        const auto number = quint32(memos.size());
        memos.push_back(memo.toString());
        if (it == memoOfHash.constEnd())
            memoOfHash.insert(hash, number);
        return number;
    }
    // A line's name: the low category's name, followed by the memo in
    // parentheses when there is one. Made once per category and memo, when
    // the lines are written (by category, so its names are at hand).
    const QString& Name(const StatementItem& item, quint32 memo) const
    {
        if (memo == kNoMemo)
            return item.lowName;
        auto it = item.namesWithMemo.find(memo);
        if (it == item.namesWithMemo.end()) {
            const QString& low = item.lowName;
            const QString& text = memos[memo];
            QString name; // lowname(memo), made in one piece
            name.reserve(low.size() + text.size() + 2);
            name.append(low).append(u'(').append(text).append(u')');
            it = item.namesWithMemo.insert(memo, std::move(name));
        }
        return *it;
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

// One half's lines by sort value (high category order, or property), each
// value's lines in the order they were read until sorted by date. Each run
// lies in one piece, so that writing the lines reads them in order.
struct DetailHalf {
    std::map<SqlOrder, std::vector<DetailLine>> places;
    size_t count = 0;

    void Add(SqlOrder order, DetailLine line) { Add(places[order], std::move(line)); }
    // The same by the lines' high category: the category keeps its place
    // (the map's nodes stay where they are).
    void AddByHigh(int half, DetailLine line)
    {
        std::vector<DetailLine>*& at = line.item->places[half];
        if (!at)
            at = &places[line.item->highOrder];
        Add(*at, std::move(line));
    }
    void Add(std::vector<DetailLine>& at, DetailLine line)
    {
        at.push_back(std::move(line));
        ++count;
    }
    // Puts each sort value's lines, read in the order of entry, in order of
    // their stored dates' ranks (the order of entry on a day).
    void SortByDate(const std::vector<quint32>& ranks)
    {
        const auto before = [&](const DetailLine& a, const DetailLine& b) { return ranks[a.date] < ranks[b.date]; };
        for (auto& [order, run] : places)
            if (!std::is_sorted(run.begin(), run.end(), before))
                std::stable_sort(run.begin(), run.end(), before);
    }
    // Hands each line to f(line) by sort value, then by date (the order of
    // entry on a day).
    template <typename F>
    void TakeEach(F f)
    {
        for (auto& [order, run] : places)
            for (DetailLine& line : run)
                f(line);
        places.clear();
        count = 0;
    }
    size_t size() const { return count; }
    // The rows the lines take: one each, and a subtotal after each run of
    // one group.
    size_t RowCount() const
    {
        size_t rows = count;
        std::optional<qint64> group;
        for (const auto& [order, run] : places)
            for (const DetailLine& line : run)
                if (group != line.group) {
                    group = line.group;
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
// the statement's halves: the income half (income rows, t_type 0, by high
// category order and date), and the expense half (expense rows, t_type 1),
// either row by row (by high category order or by property, and date) or
// summed by low category (by property, high and low category order). A row
// whose category does not hold rows of its type (ItemFiling) is listed
// under "(항목 없음)": after every category row by row, first when summed.
// Equal places keep the order of entry.
bool ScanStatement(Statement kind, const SqlParams& range, bool expenses, StatementLines& out)
{
    StatementItems& items = out.items;
    if (!LoadFiledItems(items))
        return false;
    const int incomeKind = ItemFiling::KindOfType(Code(TransferType::Income));
    const int expenseKind = ItemFiling::KindOfType(Code(TransferType::Expense));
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
    if (!ReadWholeTable(range[0].toText(), range[1].toText(), wholeTable))
        return false;
    // Income and expense rows only (transfers are on neither side); the
    // whole table past the date index ("+"); the property only where it
    // groups the lines.
    const QString sql = (byProperty ? u"select t_date, t_low, t_memo, t_money, t_type, t_ttype from t_transfer "_s
                                    : u"select t_date, t_low, t_memo, t_money, t_type from t_transfer "_s)
        + (wholeTable ? u"where t_type in (0, 1) and +t_date is not null order by t_key"_s
                      : u"where t_date>=?1 and t_date<=?2 and t_type in (0, 1) order by t_date, t_key"_s);
    const bool ok = ReadRows(kSource, __LINE__, sql, wholeTable ? SqlParams{} : range, [&](const SqlQuery& q) {
        // Each row on the side of its own type (the query reads types 0 and
        // 1 alone): under its category when that holds rows of the type,
        // else under noItem.
        const bool isIncome = q.getInt64Field(4) == Code(TransferType::Income);
        if (!isIncome && !expenses)
            return;
        const StatementItem* item = FiledUnder(items, q, 1, isIncome ? incomeKind : expenseKind);
        const StatementItem& listed = item ? *item : noItem;
        const auto detail = [&](qint64 group) {
            return DetailLine{group, &listed, q.getFloatField(3), dateOf(q), texts.Memo(q.getStringView(2))};
        };
        if (isIncome) {
            out.income.AddByHigh(0, detail(listed.highKey));
        } else if (summed) {
            const SqlOrder property = byProperty ? OrderOf(q, 5) : SqlOrder{};
            auto [it, added] = sums.try_emplace({property, item ? q.getInt64Field(1) : kNoCategory});
            if (added)
                it->second = {property, byProperty ? q.getInt64Field(5) : 0, &listed, 0};
            it->second.money += q.getFloatField(3);
        } else if (byProperty) {
            out.expense.Add(OrderOf(q, 5), detail(q.getInt64Field(5)));
        } else {
            out.expense.AddByHigh(1, detail(listed.highKey));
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
        income.EndRow(lines.texts.Name(*line.item, line.memo), line.money, lines.texts.shownDates[line.date]);
    });
    income.Finish([](double subtotal) { return subtotal != 0; });
    nextRow = income.row + 1;
    incomeTotal = income.total;
    return true;
}

SqlParams StatementRange(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay)
{
    return {sorami::FormatStoredDate(startYear, startMonth, startDay), sorami::FormatStoredDate(endYear, endMonth, endDay)};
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
    income.kept.reserve(lines.income.RowCount() + 1);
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
                expense.EndRow(lowName, line.money, ReportCell{CellKind::Text, item->highName, 0});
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
            expense.EndRow(lines.texts.Name(*line.item, line.memo), line.money, lines.texts.shownDates[line.date]);
        });
    }
    expense.Finish([](double subtotal) { return subtotal != 0; });
    if (expense.row == 0)
        return false;
    const double total = expense.total;
    const int t = std::max(nextRow, expense.row + 1);
    SetListCell(t, 0, u"수입 합계"_s, list);
    list->SetMoney(t, 3, incomeTotal);
    SetListCell(t, 4, u"지출 합계"_s, list);
    list->SetMoney(t, 7, total);
    for (int c = 0; c <= 7; ++c)
        list->SetCellColor(t, c, ReportDao::kTotalsColor);
    if (summary)
        ReportDao::SetPercentCell(list, 7, total);
    return true;
}

} // namespace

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
