/*
 * Small helpers shared by database code: counting a query's rows, copying a result into a text
 * table, and reading dates stored as ten-character text. The two date readers differ in
 * strictness: ParseSqlDate only splits the text, StoredDay demands a real calendar day.
 */
#include "DB/DaoUtil.h"

#include "DB/SMDao.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DB\\DaoUtil"_s;

// The leading decimal digits of a part of a stored date as a number (0 when
// there are none).
int StoredDigits(QStringView s)
{
    int n = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

int CountQueryRows(const QString& sql) { return CountQueryRows(sql, SqlParams()); }

int CountQueryRows(const QString& sql, const SqlParams& params)
{
    int count = 0;
    // The result of ReadRows is ignored, so a query that fails at once counts 0, just like an
    // empty one.
    ReadRows(kSource, __LINE__, sql, params, [&](const SqlQuery&) { ++count; });
    return count;
}

bool FetchQueryTable(const QString& sql, QueryTable& out)
{
    out.columns.clear();
    out.rows.clear();
    try {
        SqlQuery q = ExecQuery(sql);
        // No rows also gives false, with the columns left empty, but without the error report a
        // failure makes.
        if (q.eof())
            return false;
        const int n = q.numFields();
        if (n == 0)
            return false;
        for (int i = 0; i < n; ++i)
            out.columns << q.fieldName(i);
        while (!q.eof()) {
            QStringList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << q.getStringField(i, u""_s);
            out.rows << row;
            q.nextRow();
        }
        return true;
    } catch (const SqlException& e) {
        ReportDbQueryError(kSource, __LINE__, sql, e);
        return false;
    }
}

bool ParseSqlDate(const QString& text, int& year, int& month, int& day)
{
    // Only the length is checked: "2024-02-30" gives 2024, 2, 30 and true.
    if (text.size() != 10)
        return false;
    const QStringView s(text);
    year = StoredDigits(s.mid(0, 4));
    month = StoredDigits(s.mid(5, 2));
    day = StoredDigits(s.mid(8, 2));
    return true;
}

int StoredDay(const QString& stored)
{
    if (stored.size() != 10)
        return 0;
    // "2024-02-30" gives 0 here, "2024-01-01" gives 2460311.
    const QDate d = QDate::fromString(stored, Qt::ISODate);
    return d.isValid() && d.year() >= 1000 ? int(d.toJulianDay()) : 0;
}
