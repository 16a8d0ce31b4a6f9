/*
 * Stores, finds and edits the rows of t_memo through the shared SQL helpers, with values bound as
 * parameters rather than put into the SQL. Dates go through FormatStoredDate on writing and on
 * searching alike, so that they compare as equal texts. A write also reports its change as
 * DataKind::Memo with the row's key; the reads report nothing.
 */
#include "DB/MemoDao.h"

#include "DB/DaoUtil.h"
#include "core/Utility.h"
#include "DB/SMDao.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DB\\MemoDao"_s;

} // namespace

namespace MemoDao {

bool InsertMemo(int year, int month, int day, const QString& title, const QString& text, int* newKey)
{
    int key = 0;
    if (!ExecDML(u"insert into t_memo (tdate, title, tmemo) values (?1, ?2, ?3)"_s,
            {sorami::FormatStoredDate(year, month, day), title, text}, key))
        return false;
    // The key is known only once ExecDML has filled it in; after a failed insert newKey keeps its
    // old value.
    if (newKey)
        *newKey = key;
    AnnounceDataChange(DataKind::Memo, key, ChangeOp::Inserted);
    return true;
}

int LoadDayMemos(int year, int month, int day, std::vector<_tagMemoTitle>& out)
{
    const QString sql = u"select pkey, title, tmemo from t_memo where tdate=?1 order by pkey"_s;
    // Counts this call's rows only, since out may already hold others.
    int n = 0;
    const bool ok = ReadRows(kSource, __LINE__, sql, {sorami::FormatStoredDate(year, month, day)}, [&](const SqlQuery& q) {
        out.push_back({ q.getIntField(0, 0), q.getStringField(1) });
        ++n;
    });
    return ok ? n : 0;
}

bool LoadMemoList(const sorami::_tagDateRange& range, const QString& search, std::vector<MemoListRow>& out)
{
    QString sql;
    SqlParams params;
    if (search.isEmpty()) {
        sql = u"select pkey, title, date(tdate), tdate from t_memo where tdate>=?1 and tdate<=?2 "
                             "order by tdate, pkey"_s;
        params = { sorami::FormatStoredDate(range.startYear, range.startMonth, range.startDay),
            sorami::FormatStoredDate(range.endYear, range.endMonth, range.endDay) };
    } else {
        // instr() is an exact, case-sensitive substring test.
        sql = u"select pkey, title, date(tdate), tdate from t_memo "
                             "where instr(title, ?1) > 0 or instr(tmemo, ?1) > 0 order by tdate, pkey"_s;
        // One value is enough: both instr() calls refer to the same ?1.
        params = { search };
    }
    return ReadRows(kSource, __LINE__, sql, params, [&](const SqlQuery& q) {
        MemoListRow r;
        r.key = q.getIntField(0, 0);
        r.title = q.getStringField(1);
        r.date = q.getStringField(2);
        // SQLite's date() gives NULL for a text it can't parse; the row then shows the stored text
        // as it is.
        if (r.date.isEmpty())
            r.date = q.getStringField(3);
        r.day = StoredDay(r.date);
        out.push_back(std::move(r));
    });
}

int GetMemo(int key, QString& title, QString& text)
{
    QString cols[3];
    // Without a row, title and text are left as they were.
    if (!QueryFirstRow(u"select pkey, title, tmemo from t_memo where pkey=?1"_s, {key}, cols, 3))
        return -1;
    title = cols[1];
    text = cols[2];
    return key;
}

bool UpdateMemo(int key, const QString& title, const QString& text)
{
    return Announced(ExecDML(u"update t_memo set title=?1, tmemo=?2 where pkey=?3"_s, {title, text, key}),
                     DataKind::Memo, key, ChangeOp::Updated);
}

bool DeleteMemo(int key)
{
    // Once the row is deleted, GetMemo gives -1 for this key.
    return Announced(ExecDML(u"delete from t_memo where pkey=?1"_s, SqlParams { key }),
                     DataKind::Memo, key, ChangeOp::Deleted);
}

} // namespace MemoDao
