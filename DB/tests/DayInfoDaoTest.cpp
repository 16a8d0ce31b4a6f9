// Anniversaries: D-day texts, the list, the calendar registry.

#include "calendar/DayInfo.h"
#include "calendar/KoreanDate.h"
#include "DB/DayInfoDao.h"
#include "DB/tests/DaoTestLedger.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// The text must match the format exactly, since QDateTime::fromString returns an invalid date-time
// otherwise.
QDateTime At(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd hh:mm:ss"_s);
}
} // namespace

TEST(DayInfoDaoDDay, DaysToThisYearsOccurrence)
{
    // The expected texts count whole days up to midnight at the start of the target date. From
    // 2024-12-24 10:00 only 14 hours remain, giving 0; from 2024-12-20 10:00 it is 4 days and 14
    // hours, giving 4. Exactly at midnight still succeeds with 0, while later on the day itself
    // the call fails.
    struct Case {
        const char* now;
        bool ok;
        const char* text;
    } cases[] = {
        { "2024-12-24 10:00:00", true, "0일" },
        { "2024-12-25 00:00:00", true, "0일" },
        { "2024-12-25 10:00:00", false, "" },
        { "2024-12-20 10:00:00", true, "4일" },
        { "2024-01-01 00:00:00", true, "359일" },
    };
    for (const Case& c : cases) {
        // Starting from a non-empty text proves that the failing case clears the output instead of
        // leaving it alone.
        QString out = u"stale"_s;
        EXPECT_EQ(DayInfoDao::FormatDDay(At(c.now), 12, 25, false, out), c.ok) << c.now;
        EXPECT_EQ(out, QString::fromUtf8(c.text)) << c.now;
    }
    // Lunar 8/15 of 2024 is solar 2024-09-17.
    QString out;
    // From noon on 7 September to midnight of the 17th is nine and a half days, so 9. A lunar date
    // also gets its solar date appended.
    ASSERT_TRUE(DayInfoDao::FormatDDay(At("2024-09-07 12:00:00"), 8, 15, true, out));
    EXPECT_EQ(out, u"9일(2024-9-17)"_s);
}

TEST_F(DaoTestLedger, DayInfoRowsListAndFeedTheCalendar)
{
    sorami::test::PinnedClock clock(At("2024-12-20 10:00:00"));
    std::vector<DayInfoListRow> rows;
    // With no anniversary stored yet, both loaders are expected to report false.
    EXPECT_FALSE(DayInfoDao::LoadDayInfoList(At("2024-12-20 10:00:00"), rows));
    EXPECT_FALSE(DayInfoDao::LoadUserDayInfo());

    // 22 characters with an apostrophe: long enough to be cut to 19 in the calendar registry, and
    // a check that quotes survive the insert.
    const QString longName = u"가나다라마바사아자차카타파하 it's 길다"_s;
    ASSERT_EQ(longName.size(), 22);
    // The key of -1 is a placeholder that InsertDayInfo replaces with the stored row's key.
    _tagDayInfoRow wedding { -1, 12, 25, true, false, longName };
    ASSERT_TRUE(DayInfoDao::InsertDayInfo(wedding));
    EXPECT_GT(wedding.key, 0);
    _tagDayInfoRow birthday { -1, 3, 2, false, true, u"엄마 생신"_s };
    ASSERT_TRUE(DayInfoDao::InsertDayInfo(birthday));

    ASSERT_TRUE(DayInfoDao::LoadDayInfoList(At("2024-12-20 10:00:00"), rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].row.key, birthday.key); // by month and day
    // The last column is empty because lunar 3/2 has already passed by 20 December 2024.
    EXPECT_EQ(DayInfoDao::DayInfoListRowTexts(rows[0]), (QStringList { "3", "2", "아니오", "음력", "엄마 생신", "" }));
    EXPECT_EQ(DayInfoDao::DayInfoListRowTexts(rows[1]), (QStringList { "12", "25", "예", "양력", longName, "4일" }));

    ASSERT_TRUE(DayInfoDao::LoadUserDayInfo());
    bool found = false;
    // Searched by date and flag instead of by position, so other registry entries do not matter.
    for (const sorami::_tagDayInfo& d : sorami::g_SolarDayInfo)
        if (d.month == 12 && d.day == 25 && d.flag == 2) {
            found = true;
            EXPECT_EQ(d.name, longName.left(19));
        }
    EXPECT_TRUE(found);
    int blue = 0;
    sorami::CKoreanDate(2024, 12, 25).IsHoliday(&blue);
    EXPECT_TRUE(blue);

    _tagDayInfoRow r;
    ASSERT_TRUE(DayInfoDao::GetDayInfo(birthday.key, r));
    EXPECT_TRUE(r.lunar);
    EXPECT_FALSE(r.holiday);
    // Changing two fields of a loaded row and reading it back into a fresh struct shows that the
    // update reached the table.
    r.name = u"엄마 생일"_s;
    r.holiday = true;
    ASSERT_TRUE(DayInfoDao::UpdateDayInfo(r));
    _tagDayInfoRow again;
    ASSERT_TRUE(DayInfoDao::GetDayInfo(birthday.key, again));
    EXPECT_EQ(again.name, u"엄마 생일"_s);
    EXPECT_TRUE(again.holiday);
    ASSERT_TRUE(DayInfoDao::DeleteDayInfo(birthday.key));
    EXPECT_FALSE(DayInfoDao::GetDayInfo(birthday.key, again));
}
