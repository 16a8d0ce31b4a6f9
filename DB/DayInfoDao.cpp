/*
 * Reads and writes t_dayinfo, turns its rows into list texts and copies them into the calendar's
 * registry. The queries share kSelect, and its columns are read by position, so a change of their
 * order has to reach both ReadRow and LoadUserDayInfo. Insert, update and delete announce
 * DataKind::DayInfo on success; once FollowDataChangesInUserDayInfo has been called, that
 * announcement runs LoadUserDayInfo again.
 */
#include "DB/DayInfoDao.h"

#include "DB/DaoUtil.h"
#include "calendar/DayInfo.h"
#include "calendar/KoreanDate.h"
#include "DB/SMDao.h"

#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DB\\DayInfoDao"_s;
const QString kSelect = u"select pkey, tmonth, tday, isholi, islunar, name from t_dayinfo"_s;

_tagDayInfoRow ReadRow(const SqlQuery& q)
{
    _tagDayInfoRow r;
    r.key = q.getIntField(0, 0);
    r.month = q.getIntField(1, 0);
    r.day = q.getIntField(2, 0);
    r.holiday = q.fieldValue(3) == u"1"_s;
    r.lunar = q.fieldValue(4) == u"1"_s;
    r.name = q.getStringField(5);
    return r;
}

} // namespace

namespace DayInfoDao {

bool LoadDayInfoList(const QDateTime& now, std::vector<DayInfoListRow>& out)
{
    const QString sql = kSelect + u" order by tmonth, tday"_s;
    bool any = false;
    const bool ok = ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        DayInfoListRow r;
        r.row = ReadRow(q);
        // For a day already past this year the call gives false and an empty text; the row is
        // listed all the same.
        FormatDDay(now, r.row.month, r.row.day, r.row.lunar, r.dday);
        out.push_back(std::move(r));
        any = true;
    });
    return ok && any;
}

QStringList DayInfoListRowTexts(const DayInfoListRow& r)
{
    return { QString::number(r.row.month), QString::number(r.row.day),
        r.row.holiday ? u"예"_s : u"아니오"_s,
        r.row.lunar ? u"음력"_s : u"양력"_s, r.row.name, r.dday };
}

bool LoadUserDayInfo()
{
    sorami::LoadBuiltinDayInfo();
    const QString sql = kSelect + u" order by tmonth, tday"_s;
    bool any = false;
    const bool ok = ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        sorami::_tagDayInfo info;
        info.month = q.getIntField(1, 0);
        info.day = q.getIntField(2, 0);
        info.flag = q.getIntField(3, 0) != 0 ? 2 : 0;
        info.type = q.getIntField(4, 0) != 0 ? sorami::kCalendarLunar : sorami::kCalendarSolar;
        info.name = q.getStringField(5).left(19);
        sorami::AddUserDayInfo(info);
        any = true;
    });
    return ok && any;
}

void FollowDataChangesInUserDayInfo()
{
    // A function-local static is initialised once, so a repeated call adds no second handler. The
    // number is not used to unsubscribe, so the subscription stays.
    static const int subscription = SubscribeDataChanges([](const DataChanges& changes) {
        if (Touches(changes, DataKind::DayInfo))
            LoadUserDayInfo();
    });
    (void)subscription;
}

// A failing query gives the same false as a missing row, without a report; out is written only
// when a row was read.
bool GetDayInfo(int key, _tagDayInfoRow& out)
{
    try {
        SqlQuery q = ExecQuery(kSelect + u" where pkey=?1"_s, {key});
        if (q.eof())
            return false;
        out = ReadRow(q);
        return true;
    } catch (const SqlException&) {
        return false;
    }
}

bool InsertDayInfo(_tagDayInfoRow& row)
{
    int key = 0;
    if (!ExecDML(u"insert into t_dayinfo (tmonth, tday, isholi, islunar, name) values (?1, ?2, ?3, ?4, ?5)"_s,
            {row.month, row.day, row.holiday ? 1 : 0, row.lunar ? 1 : 0, row.name}, key))
        return false;
    // Set only after a successful insert, so a failed one leaves row.key as it was.
    row.key = key;
    AnnounceDataChange(DataKind::DayInfo, key, ChangeOp::Inserted);
    return true;
}

bool UpdateDayInfo(const _tagDayInfoRow& row)
{
    return Announced(ExecDML(u"update t_dayinfo set tmonth=?1, tday=?2, isholi=?3, islunar=?4, name=?5 "
                                            "where pkey=?6"_s,
                             {row.month, row.day, row.holiday ? 1 : 0, row.lunar ? 1 : 0, row.name, row.key}),
                     DataKind::DayInfo, row.key, ChangeOp::Updated);
}

bool DeleteDayInfo(int key)
{
    return Announced(ExecDML(u"delete from t_dayinfo where pkey=?1"_s, SqlParams { key }),
                     DataKind::DayInfo, key, ChangeOp::Deleted);
}

bool FormatDDay(const QDateTime& now, int month, int day, bool lunar, QString& out)
{
    out.clear();
    // The month and day are taken in now's year. A lunar day late in the year can fall in the next
    // solar year, so the year too is read back from the conversion.
    const sorami::CKoreanDate date(now.date().year(), month, day,
        lunar ? sorami::kCalendarLunar : sorami::kCalendarSolar, 0);
    const int y = date.GetYear(sorami::kCalendarSolar);
    const int m = date.GetMonth(sorami::kCalendarSolar);
    const int d = date.GetDay(sorami::kCalendarSolar);
    const QDateTime occurrence(QDate(y, m, d), QTime(0, 0), now.timeZone());
    // The occurrence is midnight, so the day itself counts as past from the first moment after
    // 00:00.
    if (now > occurrence)
        return false;
    // Whole days only: from the 10th at 18:00 to the 12th at 00:00 is 108000 seconds, and 108000 /
    // 86400 gives 1.
    const qint64 days = now.secsTo(occurrence) / 86400;
    out = u"%1일"_s.arg(days);
    if (lunar)
        out += u"(%1-%2-%3)"_s.arg(y).arg(m).arg(d);
    return true;
}

} // namespace DayInfoDao
