#include "calendar/DayInfo.h"

#include "calendar/KoreanDate.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami {

std::vector<_tagDayInfo> g_SolarDayInfo;
std::vector<_tagDayInfo> g_LunarDayInfo;
QSet<QString> g_HolidayKeys;
QSet<QString> g_BlueDayKeys;
QHash<QString, QStringList> g_BuiltinDayNames;
QHash<QString, QStringList> g_UserDayNames;

namespace {

// Anniversaries and public holidays of the solar calendar.
const BuiltinDay kBuiltinSolarDays[] = {
    {1, 1, 1, u"신정"},
    {3, 1, 1, u"3.1절"},
    {3, 3, 0, u"납세자의 날"},
    {3, 19, 0, u"상공의 날"},
    {3, 22, 0, u"물의 날"},
    {4, 1, 0, u"만우절"},
    {4, 5, 0, u"식목일"},
    {4, 7, 0, u"보건의 날"},
    {4, 13, 0, u"임시정부수립"},
    {4, 19, 0, u"4.19혁명"},
    {4, 20, 0, u"장애인의 날"},
    {4, 21, 0, u"과학의 날"},
    {4, 22, 0, u"정보통신의 날"},
    {5, 1, 0, u"근로자의 날"},
    {5, 5, 1, u"어린이날"},
    {5, 8, 0, u"어버이날"},
    {5, 15, 0, u"스승의 날"},
    {5, 18, 0, u"5.18민주화운동"},
    {5, 25, 0, u"방재의 날"},
    {5, 31, 0, u"바다의 날"},
    {6, 5, 0, u"환경의 날"},
    {6, 6, 1, u"현충일"},
    {6, 25, 0, u"6.25사변일"},
    {7, 17, 0, u"제헌절"},
    {8, 15, 1, u"광복절"},
    {9, 18, 0, u"철도의 날"},
    {10, 1, 0, u"국군의 날"},
    {10, 2, 0, u"노인의 날"},
    {10, 3, 1, u"개천절"},
    {10, 8, 0, u"재향군인의 날"},
    {10, 9, 1, u"한글날"},
    {10, 15, 0, u"체육의 날"},
    {10, 20, 0, u"문화의 날"},
    {10, 21, 0, u"경찰의 날"},
    {10, 24, 0, u"국제연합일"},
    {10, 28, 0, u"저축의 날"},
    {11, 3, 0, u"학생의 날"},
    {11, 9, 0, u"소방의 날"},
    {11, 11, 0, u"농업인의 날"},
    {11, 17, 0, u"순국선열의 날"},
    {11, 30, 0, u"무역의 날"},
    {12, 3, 0, u"소비자의 날"},
    {12, 5, 0, u"국민교육헌장선포일"},
    {12, 10, 0, u"세계인권선언기념일"},
    {12, 25, 1, u"성탄절"},
};

// Anniversaries and public holidays of the lunar calendar. The rows without a
// name only make the day after "설날" and the days around "추석" holidays.
const BuiltinDay kBuiltinLunarDays[] = {
    {1, 1, 1, u"설날"},
    {1, 2, 1, u""},
    {1, 15, 0, u"정월대보름"},
    {3, 27, 0, u"충무공탄신일"},
    {4, 8, 1, u"석가탄신일"},
    {5, 5, 0, u"단오"},
    {7, 7, 0, u"칠석"},
    {8, 14, 1, u""},
    {8, 15, 1, u"추석"},
    {8, 16, 1, u""},
};

// The newest name comes first; a key seen once keeps its entry even for an
// empty name, which adds nothing to the text.
void AddDayName(const QString& key, const QString& name, QHash<QString, QStringList>& map)
{
    QStringList& names = map[key];
    names.prepend(name);
}

} // namespace

std::span<const BuiltinDay> BuiltinSolarDays() { return kBuiltinSolarDays; }

std::span<const BuiltinDay> BuiltinLunarDays() { return kBuiltinLunarDays; }

QString SolarDayKey(int month, int day) { return u"%1,%2"_s.arg(month).arg(day); }

QString LunarDayKey(int month, int day) { return u"%1,%2"_s.arg(month + 100).arg(day + 100); }

void LoadBuiltinDayInfo()
{
    g_SolarDayInfo.clear();
    g_LunarDayInfo.clear();
    g_HolidayKeys.clear();
    g_BlueDayKeys.clear();
    g_BuiltinDayNames.clear();
    g_UserDayNames.clear();

    for (const BuiltinDay& b : kBuiltinSolarDays) {
        const _tagDayInfo row{b.month, b.day, b.flag, kCalendarSolar, QString::fromUtf16(b.name)};
        g_SolarDayInfo.push_back(row);
        const QString key = SolarDayKey(row.month, row.day);
        if (row.flag != 0)
            g_HolidayKeys.insert(key);
        AddDayName(key, row.name, g_BuiltinDayNames);
    }
    for (const BuiltinDay& b : kBuiltinLunarDays) {
        const _tagDayInfo row{b.month, b.day, b.flag, kCalendarLunar, QString::fromUtf16(b.name)};
        g_LunarDayInfo.push_back(row);
        const QString key = LunarDayKey(row.month, row.day);
        if (row.flag != 0)
            g_HolidayKeys.insert(key);
        AddDayName(key, row.name, g_BuiltinDayNames);
    }
}

void AddUserDayInfo(const _tagDayInfo& row)
{
    _tagDayInfo kept = row;
    kept.name.truncate(kDayInfoNameLength - 1);
    const bool lunar = kept.type == kCalendarLunar;
    const QString key = lunar ? LunarDayKey(kept.month, kept.day) : SolarDayKey(kept.month, kept.day);
    if (lunar)
        g_LunarDayInfo.push_back(kept);
    else
        g_SolarDayInfo.push_back(kept);
    if (kept.flag == 2)
        g_BlueDayKeys.insert(key);
    AddDayName(key, kept.name, g_UserDayNames);
}

int ComingOfAgeDay(int year)
{
    // The third Monday of May. (Counting fifteen days from May's first Sunday
    // gives the fourth Monday in a year whose 1 May is a Monday.)
    const int firstWeekday = GetWeekdayOf(year, 5, 1); // 1 Sunday .. 7 Saturday; 0 if invalid
    if (firstWeekday == 0)
        return 0;
    const int firstMonday = 1 + (2 - firstWeekday + 7) % 7;
    return firstMonday + 14;
}

} // namespace sorami
