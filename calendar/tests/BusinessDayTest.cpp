/*
 * Checks NextBusinessDay, which moves a QDate or QDateTime in place off weekends and public
 * holidays, forwards unless the mode is 2. A table of dates covers runs of days off in both
 * directions; the other tests cover the time of day, user blue days and the ends of the calendar.
 * The built-in day rows are reloaded before each test, so a user row added in one does not reach
 * the next.
 */
#include "core/Utility.h"
#include "calendar/DayInfo.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace {

class BusinessDay : public ::testing::Test {
protected:
    void SetUp() override { LoadBuiltinDayInfo(); }
};

} // namespace

TEST_F(BusinessDay, ShiftsTable)
{
    // The walk goes on until a day is neither weekend nor holiday: 2024-02-11 backwards passes
    // 02-10 and 02-09 and stops on Thursday 02-08.
    const struct {
        QDate from;
        int mode;
        QDate to;
        const char* why;
    } cases[] = {
        {QDate(2023, 10, 7), 1, QDate(2023, 10, 10), "Saturday before a Monday holiday (한글날) -> Tuesday"},
        {QDate(2023, 10, 7), 2, QDate(2023, 10, 6), "... backwards -> Friday"},
        {QDate(2023, 10, 7), 0, QDate(2023, 10, 10), "any mode but 2 is forwards"},
        {QDate(2024, 5, 22), 1, QDate(2024, 5, 22), "a business day stays"},
        {QDate(2024, 5, 22), 2, QDate(2024, 5, 22), "a business day stays"},
        {QDate(2024, 2, 9), 1, QDate(2024, 2, 13),
         "lunar new year's eve, 설날 on Saturday, lunar 1-2 on Sunday, its substitute day on Monday"},
        {QDate(2024, 2, 11), 2, QDate(2024, 2, 8), "back over the lunar new year"},
        {QDate(2024, 9, 14), 1, QDate(2024, 9, 19), "weekend then 추석 Monday to Wednesday"},
        {QDate(2024, 12, 25), 1, QDate(2024, 12, 26), "성탄절"},
        {QDate(2024, 5, 18), 1, QDate(2024, 5, 20), "5.18 is an anniversary only: the weekend moves"},
        {QDate(1800, 1, 1), 1, QDate(1800, 1, 2), "outside the lunar table"},
    };
    for (const auto& c : cases) {
        QDate d = c.from;
        NextBusinessDay(d, c.mode);
        EXPECT_EQ(d, c.to) << c.from.toString(Qt::ISODate).toStdString() << " mode " << c.mode << ": " << c.why;
    }
}

TEST_F(BusinessDay, KeepsTheTimeOfDay)
{
    QDateTime dt(QDate(2023, 10, 7), QTime(13, 45, 10));
    NextBusinessDay(dt, 1);
    EXPECT_EQ(dt, QDateTime(QDate(2023, 10, 10), QTime(13, 45, 10)));
    // Tuesday 10-10 is already a business day, so going backwards neither moves it nor undoes the
    // first shift.
    NextBusinessDay(dt, 2);
    EXPECT_EQ(dt, QDateTime(QDate(2023, 10, 10), QTime(13, 45, 10)));
}

TEST_F(BusinessDay, UserBlueDaysAreWorkingDays)
{
    _tagDayInfo row;
    row.month = 5;
    row.day = 22;
    // Flag 2 marks a blue day, which must not push this Wednesday forward.
    row.flag = 2;
    row.type = 1;
    row.name = u"쉬는 날"_s;
    AddUserDayInfo(row);
    QDate d(2024, 5, 22);
    NextBusinessDay(d, 1);
    EXPECT_EQ(d, QDate(2024, 5, 22));
}

// Dates the calendar cannot hold, or shifts that would leave it, end at once
// and leave the date as it was.
TEST_F(BusinessDay, EndsAtTheEdgesOfTheCalendar)
{
    QDate newYear2(2, 1, 1); // 신정: backwards would reach year 1
    NextBusinessDay(newYear2, 2);
    EXPECT_EQ(newYear2, QDate(2, 1, 1));
    NextBusinessDay(newYear2, 1);
    EXPECT_EQ(newYear2, QDate(2, 1, 2));

    // 0001-01-06 and 10000-01-01 are both Saturdays, so they would move if their years were inside
    // the accepted range of 2 to 9999.
    for (QDate edge : {QDate(1, 1, 6), QDate(10000, 1, 1), QDate(-5, 3, 3), QDate()}) {
        QDate d = edge;
        NextBusinessDay(d, 1);
        EXPECT_EQ(d, edge);
        NextBusinessDay(d, 2);
        EXPECT_EQ(d, edge);
    }
    QDateTime invalid;
    NextBusinessDay(invalid, 1);
    EXPECT_FALSE(invalid.isValid());
}
