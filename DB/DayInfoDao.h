#pragma once
// The user's anniversaries ("기념일", t_dayinfo): a day of the year, solar or
// lunar, optionally shown as a blue day; listed with their D-day texts and
// loaded into the calendar's day-information registry beside the built-in
// holidays.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// One t_dayinfo row as the anniversary editor holds it.
struct _tagDayInfoRow {
    int key = -1;
    int month = 0;
    int day = 0;
    bool holiday = false;
    bool lunar = false;
    QString name;
};

// One row of the anniversary list: the row and its D-day text.
struct DayInfoListRow {
    _tagDayInfoRow row;
    QString dday;
};

namespace DayInfoDao {

// Every anniversary by month and day, with the D-day text for now. False
// when there is none (out unchanged) or after a failing query.
bool LoadDayInfoList(const QDateTime& now, std::vector<DayInfoListRow>& out);
// Column texts of a list row: month, day, "예"/"아니오", "음력"/"양력", name,
// D-day.
QStringList DayInfoListRowTexts(const DayInfoListRow& r);
// Reloads the built-in rows of the registry, then adds the user's
// anniversaries (blue day: flag 2; names cut to 19 characters). False when
// there are none or the query fails.
bool LoadUserDayInfo();
// From now on every announced change of the anniversaries reloads them
// (LoadUserDayInfo), so the calendar and the business days see them at once.
// Once is enough; later calls add nothing.
void FollowDataChangesInUserDayInfo();
// False when there is no such row.
bool GetDayInfo(int key, _tagDayInfoRow& out);
bool InsertDayInfo(_tagDayInfoRow& row);
bool UpdateDayInfo(const _tagDayInfoRow& row);
bool DeleteDayInfo(int key);
// "%d일" days from now to this year's occurrence (00:00 of that solar day),
// for a lunar day followed by "(y-m-d)" of the solar date. False with an
// empty text when the occurrence is already past.
bool FormatDDay(const QDateTime& now, int month, int day, bool lunar, QString& out);

} // namespace DayInfoDao
