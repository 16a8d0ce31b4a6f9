/*
 * Works out four back-to-back accounting periods from a start date and the basis day, reads what
 * the ledger and the budget tables hold for them, and writes one month's budgets and memo back.
 * MakePeriods walks backwards, each start giving the next older one. LoadMonth sums all four
 * periods but reads budgets and memo only for the first, under the same yearMonth key that
 * SaveMonth writes. Once the categories are read, a failing query only clears a flag and the rest
 * still run. SaveMonth and LoadMemo must agree on the memo's form, since number-like text is
 * stored as bytes.
 */
#include "DB/BudgetDao.h"

#include "DB/DaoUtil.h"
#include "DB/ItemFiling.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"

#include <QRegularExpression>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DB\\BudgetDao"_s;

QDate FirstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }

// A sum query's answer: absent when the query gave no value (no rows, or a
// failure, which QueryScalarText has shown).
std::optional<double> Sum(const QString& sql, const SqlParams& params, bool& ok)
{
    try {
        SqlQuery q = GetDB()->Connection().execQuery(sql, params);
        // sum() over no matching rows still returns one row, holding NULL, so the null test is
        // what catches an empty period. ok is left alone here: only the catch below clears it,
        // which lets callers tell an absent sum from a failed one.
        if (q.eof() || q.fieldIsNull(0))
            return std::nullopt;
        return q.getFloatField(0);
    } catch (const SqlException&) {
        ok = false;
        GetDB()->ShowBox(BlankSecrets(u"Select Error: "_s + sql), u"소라미2"_s, sorami::MB_OK);
        return std::nullopt;
    }
}

} // namespace

namespace BudgetDao {

// ---- periods -------------------------------------------------------------------

QDate PreviousPeriodStart(const QDate& start, int basisDay)
{
    const int b = basisDay < 0 ? 1 : basisDay;
    if (!start.isValid())
        return {};
    // Days 1 to 28 exist in every month, so no clamping is needed: start 2024-03-25 with day 25
    // gives 2024-02-25.
    if (b >= 1 && b <= 28) {
        const QDate prev = FirstOfMonth(start).addMonths(-1);
        return QDate(prev.year(), prev.month(), b);
    }
    // Day 0 and days past 28 count from the month of the day before start.
    const QDate prev = FirstOfMonth(start.addDays(-1)).addMonths(-1);
    // Stepping back a day first matters when a short month pushed the start to the 1st. With day
    // 31, start 2024-03-31 leads to February, whose 29 days are too few, so the result is
    // 2024-03-01. From there the day before lies in February, the month before that is January,
    // and the result is 2024-01-31; without the step February would be tried again and the walk
    // would stay on 2024-03-01.
    const int n = prev.daysInMonth();
    if (b == 0)
        return QDate(prev.year(), prev.month(), n);
    if (n < b)
        return prev.addMonths(1); // too short: the period starts on the 1st of the next month
    return QDate(prev.year(), prev.month(), b);
}

void PeriodMonth(const QDate& start, int basisDay, int& year, int& month)
{
    year = start.year();
    month = start.month();
    // Only a start on the 1st can have been pushed out of a short month. With day 31, 2024-03-01
    // is named February 2024, while 2024-03-31 stays March, so the two periods get different
    // yearMonth keys.
    if (basisDay > 28 && start.day() == 1) {
        const QDate before = FirstOfMonth(start).addMonths(-1);
        if (before.daysInMonth() < basisDay) {
            year = before.year();
            month = before.month();
        }
    }
}

BudgetPeriods MakePeriods(const QDate& start, const QDate& end, int basisDay)
{
    BudgetPeriods p;
    p[0].start = start;
    p[0].end = end;
    PeriodMonth(start, basisDay, p[0].year, p[0].month);
    for (size_t i = 1; i < p.size(); ++i) {
        // Each older period ends the day before the newer one starts, so the periods neither
        // overlap nor leave a gap and no transaction is counted twice.
        p[i].end = p[i - 1].start.addDays(-1);
        p[i].start = PreviousPeriodStart(p[i - 1].start, basisDay);
        PeriodMonth(p[i].start, basisDay, p[i].year, p[i].month);
    }
    return p;
}

// ---- reading -------------------------------------------------------------------------

bool LoadCategories(QList<BudgetCategory>& out)
{
    out.clear();
    const QString sql = u"select it_key, it_name from t_item  where it_isincome=0 and  it_highkey=-1 order by it_order"_s;
    return ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        out.append({q.getIntField(0), q.getStringField(1, QString())});
    });
}

bool LoadActuals(const BudgetPeriod& period, BudgetActuals& out)
{
    out = BudgetActuals{};
    bool ok = true;
    const QString typeSum =
        u"select sum(t_money) from t_transfer where t_date>=? and t_date<=? and t_type=?"_s;
    const QString propertySum = u"select sum(t_money) from t_transfer where t_date>=? and t_date<=? and t_type=? and t_ttype=?"_s;
    out.income = Sum(typeSum, {period.start, period.end, 0}, ok);
    out.savings = Sum(propertySum, {period.start, period.end, 2, 6}, ok);
    out.debt = Sum(propertySum, {period.start, period.end, 2, 11}, ok);

    // The inner join on the low key drops expenses whose t_low has no row in itemview; the
    // uncategorised sum below is queried separately for what the categories leave out. Column 2 is
    // the sum; the name in column 1 is not read.
    const QString sql = u"select it_key, t_item.it_name, mymoney from (select sum(t_money) as mymoney , highkey from t_transfer , "
        "itemview where t_date>=? and t_date<=? and t_low = lowkey and t_type=? group by highkey) as mygroup, "
        "t_item where mygroup.highkey = t_item.it_key order by t_item.it_order "_s;
    if (!ReadRows(kSource, __LINE__, sql, {period.start, period.end, 1}, [&](const SqlQuery& q) {
            out.expenses.append({q.getIntField(0), q.getFloatField(2)});
        }))
        ok = false;
    out.uncategorised = Sum(u"select sum(t_money) from t_transfer where t_date>=? and t_date<=? and t_type=1 and "_s
                                + ItemFiling::UncategorisedSql(),
                            {period.start, period.end}, ok);
    return ok;
}

bool LoadBudgets(int yearMonth, QList<BudgetAmount>& out)
{
    out.clear();
    const QString sql = u"select item, bmoney from t_buget where yearmonth=?"_s;
    return ReadRows(kSource, __LINE__, sql, {yearMonth}, [&](const SqlQuery& q) {
        out.append({q.getIntField(0), q.getFloatField(1)});
    });
}

bool LoadMemo(int yearMonth, QString& memo)
{
    memo.clear();
    const QString sql = u"select bmemo from t_buget_memo where yearmonth=?"_s;
    try {
        SqlQuery q = GetDB()->Connection().execQuery(sql, {yearMonth});
        // A month without a memo row is a success with an empty memo; only an exception gives
        // false.
        if (q.eof())
            return true;
        // A memo that reads as a number is kept as its UTF-8 bytes.
        memo = q.fieldDataType(0) == 4 ? QString::fromUtf8(q.getBlobField(0)) : q.getStringField(0, QString());
        return true;
    } catch (const SqlException&) {
        GetDB()->ShowBox(BlankSecrets(u"Select Error: "_s + sql), u"소라미2"_s, sorami::MB_OK);
        return false;
    }
}

bool LoadMonth(const BudgetPeriods& periods, BudgetMonthData& out)
{
    out = BudgetMonthData{};
    if (!LoadCategories(out.categories))
        return false;
    if (out.categories.isEmpty())
        return true;
    bool ok = true;
    // The call stands left of && so that it runs even when ok is already false; swapped, one
    // failure would skip every later read.
    for (size_t i = 0; i < periods.size(); ++i)
        ok = LoadActuals(periods[i], out.actuals[i]) && ok;
    ok = LoadBudgets(periods[0].yearMonth(), out.budgets) && ok;
    ok = LoadMemo(periods[0].yearMonth(), out.memo) && ok;
    return ok;
}

// ---- saving --------------------------------------------------------------------------

bool ReadsAsNumber(const QString& text)
{
    // SQLite's test for a well-formed number: optional blanks, a sign,
    // digits with at most one decimal point (at least one digit), an
    // optional exponent with digits, optional blanks.
    static const QRegularExpression number(u"^[ \\t\\n\\v\\f\\r]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[ \\t\\n\\v\\f\\r]*$"_s);
    // "007", "1." and ".5e3" match, while an empty text, "." and "1e" do not. Without the byte
    // form, "007" would come back from a numeric column as 7.
    return number.match(text).hasMatch();
}

// Rows are updated or inserted, never deleted: a stored item missing from budgets keeps its
// amount. If an item is listed twice, the second finds the first one's row and overwrites it.
bool SaveMonth(int yearMonth, const QList<BudgetAmount>& budgets, const QString& memo)
{
    SqlDB& db = GetDB()->Connection();
    QString sql;
    QString failedSql;
    std::optional<SqlException> failure;

    // One item's statements in a guard of their own: a refused item leaves
    // the others as they are.
    auto item = [&](auto&& body) {
        try {
            DbTransaction inner;
            body();
            inner.commit();
        } catch (const SqlException& e) {
            // Only the first refusal is kept, together with the statement that sql held at that
            // moment; this is why each step sets sql before running it.
            if (!failure) {
                failure = e;
                failedSql = sql;
            }
        }
    };
    auto exists = [&](const QString& countSql) {
        sql = countSql;
        SqlQuery q = db.execQuery(sql, {yearMonth});
        return !q.eof() && q.getIntField(0) > 0;
    };

    try {
        DbTransaction outer;
        for (const BudgetAmount& b : budgets) {
            item([&] {
                sql = u"select count(*) from t_buget where yearmonth=? and item=?"_s;
                bool found = false;
                {
                    // The block ends the query's life before the row it looked up is written.
                    SqlQuery q = db.execQuery(sql, {yearMonth, b.item});
                    found = !q.eof() && q.getIntField(0) > 0;
                }
                if (found) {
                    sql = u"update t_buget set bmoney=? where yearmonth=? and item=?"_s;
                    db.execDML(sql, {Money6(b.money), yearMonth, b.item});
                } else {
                    sql = u"insert into t_buget (yearmonth, item, bmoney) values (?, ?, ?)"_s;
                    db.execDML(sql, {yearMonth, b.item, Money6(b.money)});
                }
            });
        }
        item([&] {
            const SqlValue value = ReadsAsNumber(memo) ? SqlValue::blob(memo.toUtf8()) : SqlValue(memo);
            if (exists(u"select count(*) from t_buget_memo where yearmonth=?"_s)) {
                sql = u"update t_buget_memo set bmemo=? where yearmonth=?"_s;
                db.execDML(sql, {value, yearMonth});
            } else {
                sql = u"insert into t_buget_memo (yearmonth, bmemo) values (?, ?)"_s;
                db.execDML(sql, {yearMonth, value});
            }
        });
        // Heard once the month's rows are stored (what was refused is not).
        AnnounceDataChange(DataKind::Budget, yearMonth, ChangeOp::Updated);
        // Names the step for the report, since a failing commit would otherwise be shown with the
        // memo's statement.
        sql = u"COMMIT"_s;
        outer.commit();
    } catch (const SqlException& e) {
        // Nothing of the month was kept: this is the failure to tell.
        failure = e;
        failedSql = sql;
    }
    // Reached after both guards are gone. A failure of the outer transaction has by then replaced
    // any single item's refusal, because it lost the whole month.
    if (failure) {
        ReportDbWriteError(kSource, __LINE__, "BudgetDao::SaveMonth", failedSql, *failure);
        return false;
    }
    return true;
}

} // namespace BudgetDao
