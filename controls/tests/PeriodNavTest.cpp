// The period fields: accounting months moved back and forward, extended,
// and the date picker on an edit.

#include "controls/PeriodNav.h"
#include "core/AppServices.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "testsupport/TestEnv.h"

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;

namespace {

// The ids of a period's two fields, as a screen's start and end dates carry them.
enum class PeriodId : int { Start = 1082, End = 1028 };

// The shift and picker calls are handed only the dialog and an id, so the object names set in the
// constructor are what tie each id to its edit. The edits are children of the dialog and die with
// it; the dialog must stay the first member, since the other two are built with its address.
struct Fields {
    QWidget dialog;
    QLineEdit* start = new QLineEdit(&dialog);
    QLineEdit* end = new QLineEdit(&dialog);
    Fields(const QString& s, const QString& e)
    {
        start->setObjectName(IdName(PeriodId::Start));
        end->setObjectName(IdName(PeriodId::End));
        start->setText(s);
        end->setText(e);
    }
    // Joins both ends into one string, so a single comparison also catches a shift that moved the
    // wrong field.
    QString Text() const { return start->text() + u".."_s + end->text(); }
};

TEST(PeriodNav, ShiftsFollowTheBasisDay)
{
    struct Case {
        int basis;
        QString start, end;
        int op; // 0 back, 1 forward, 2 extend back, 3 extend forward
        QString want;
    };
    // With 25, 2012-04-25..2012-05-24 goes forward to 2012-05-25..2012-06-24; extending forward
    // moves only the end, to 2012-06-24. With 0 a period starts on a month's last day, so the one
    // before 2012-03-31 starts on 2012-02-29. With 31, April has no such day, so the next period
    // starts on 2012-05-01 and ends on 2012-05-30, the day before the 31st. The last case shows
    // that going back rewrites an unreadable end from the start.
    const Case cases[] = {
        {1, u"2012-05-01"_s, u"2012-05-31"_s, 0, u"2012-04-01..2012-04-30"_s},
        {1, u"2012-05-01"_s, u"2012-05-31"_s, 1, u"2012-06-01..2012-06-30"_s},
        {1, u"2012-05-01"_s, u"2012-05-31"_s, 3, u"2012-05-01..2012-06-30"_s},
        {1, u"2012-05-01"_s, u"2012-05-31"_s, 2, u"2012-04-01..2012-05-31"_s},
        {25, u"2012-04-25"_s, u"2012-05-24"_s, 1, u"2012-05-25..2012-06-24"_s},
        {25, u"2012-04-25"_s, u"2012-05-24"_s, 3, u"2012-04-25..2012-06-24"_s},
        {25, u"2012-04-25"_s, u"2012-05-24"_s, 0, u"2012-03-25..2012-04-24"_s},
        {1, u"2013-01-01"_s, u"2013-01-31"_s, 0, u"2012-12-01..2012-12-31"_s},
        {0, u"2012-03-31"_s, u"2012-04-29"_s, 0, u"2012-02-29..2012-03-30"_s},
        {0, u"2012-03-31"_s, u"2012-04-29"_s, 1, u"2012-04-30..2012-05-30"_s},
        {31, u"2012-03-31"_s, u"2012-04-30"_s, 1, u"2012-05-01..2012-05-30"_s},
        {31, u"2012-05-01"_s, u"2012-05-30"_s, 0, u"2012-03-31..2012-04-30"_s},
        {1, u"2012-05-01"_s, u"junk"_s, 0, u"2012-04-01..2012-04-30"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::number(c.basis) + u' ' + c.start + u' ' + QString::number(c.op)).toStdString());
        bBasisDay.Set(c.basis);
        Fields f(c.start, c.end);
        bool ok = false;
        switch (c.op) {
        case 0: ok = ui::ShiftPeriodBack(&f.dialog, PeriodId::Start, PeriodId::End, false); break;
        case 1: ok = ui::ShiftPeriodForward(&f.dialog, PeriodId::Start, PeriodId::End, false); break;
        case 2: ok = ui::ShiftPeriodBack(&f.dialog, PeriodId::Start, PeriodId::End, true); break;
        default: ok = ui::ShiftPeriodForward(&f.dialog, PeriodId::Start, PeriodId::End, true); break;
        }
        EXPECT_TRUE(ok);
        EXPECT_EQ(f.Text(), c.want);
    }
    // The basis day is shared with the other tests, so it goes back to 1.
    bBasisDay.Set(1);
}

TEST(PeriodNav, UnreadableStartChangesNothingAndThePickerWritesOnlyOnOk)
{
    bBasisDay.Set(1);
    Fields f(u"nope"_s, u"2012-05-31"_s);
    // Going back needs a readable start even when only extending, and a refused call must leave
    // the readable end alone too, as the text check below shows.
    EXPECT_FALSE(ui::ShiftPeriodBack(&f.dialog, PeriodId::Start, PeriodId::End, false));
    EXPECT_FALSE(ui::ShiftPeriodBack(&f.dialog, PeriodId::Start, PeriodId::End, true));
    EXPECT_FALSE(ui::ShiftPeriodForward(&f.dialog, PeriodId::Start, PeriodId::End, false));
    EXPECT_FALSE(ui::PickDateForEdit(&f.dialog, PeriodId::Start));
    EXPECT_EQ(f.Text(), u"nope..2012-05-31"_s);

    ui::SetDatePicker([](int&, int&, int&) { return false; });
    EXPECT_FALSE(ui::PickDateForEdit(&f.dialog, PeriodId::End));
    EXPECT_EQ(f.end->text(), u"2012-05-31"_s);
    // The picker receives the field's date through its references and answers through them: it
    // sees 2012-05-31, changes only the day, and 2012-05-07 is written because it returns true.
    ui::SetDatePicker([](int& y, int& m, int& d) {
        EXPECT_EQ(QDate(y, m, d), QDate(2012, 5, 31));
        d = 7;
        return true;
    });
    EXPECT_TRUE(ui::PickDateForEdit(&f.dialog, PeriodId::End));
    EXPECT_EQ(f.end->text(), u"2012-05-07"_s);
    // The installed picker outlives this test unless it is taken out again.
    ui::SetDatePicker(nullptr);

    // Today is pinned to 2025-03-12, so with basis day 1 the period is all of March; the
    // unreadable start is simply overwritten.
    test::PinnedClock clock(QDate(2025, 3, 12));
    ui::ShowAccountingPeriod(&f.dialog, PeriodId::Start, PeriodId::End);
    EXPECT_EQ(f.Text(), u"2025-03-01..2025-03-31"_s);
}

// Every shift lands on the neighbouring accounting month as the accounting
// period itself computes it, for every first day (a negative one counting
// as 1) and every day of a leap year and the next; the first day is read
// afresh at each shift.
TEST(PeriodNav, ShiftsAgreeWithTheAccountingPeriodForEveryBasisDay)
{
    const int bases[] = {-3, 0, 1, 2, 15, 25, 28, 29, 30, 31};
    for (int b : bases) {
        SCOPED_TRACE(b);
        bBasisDay.Set(b);
        for (QDate day(2011, 12, 20); day < QDate(2013, 2, 10); day = day.addDays(1)) {
            QDate s, e;
            GetAccountingPeriodFor(day, b, s, e);
            ASSERT_TRUE(s.isValid() && e.isValid()) << day.toString(Qt::ISODate).toStdString();
            QDate ns, ne, ps, pe;
            // The day after a period lies in the next one, and the day before it in the previous
            // one. For basis 25 and 2012-05-10 the period is 2012-04-25..2012-05-24, so 2012-05-25
            // yields the next and 2012-04-24 the previous.
            GetAccountingPeriodFor(e.addDays(1), b, ns, ne);
            GetAccountingPeriodFor(s.addDays(-1), b, ps, pe);
            const QString now = FormatDate(s) + u".."_s + FormatDate(e);
            Fields f(FormatDate(s), FormatDate(e));
            ASSERT_TRUE(ui::ShiftPeriodForward(&f.dialog, PeriodId::Start, PeriodId::End, false));
            ASSERT_EQ(f.Text(), FormatDate(ns) + u".."_s + FormatDate(ne)) << now.toStdString();
            Fields g(FormatDate(s), FormatDate(e));
            ASSERT_TRUE(ui::ShiftPeriodBack(&g.dialog, PeriodId::Start, PeriodId::End, false));
            ASSERT_EQ(g.Text(), FormatDate(ps) + u".."_s + FormatDate(pe)) << now.toStdString();
            // Extending both ways must span three periods: forward keeps the start and back keeps
            // the end, in the example above 2012-03-25..2012-06-24.
            Fields x(FormatDate(s), FormatDate(e));
            ASSERT_TRUE(ui::ShiftPeriodForward(&x.dialog, PeriodId::Start, PeriodId::End, true));
            ASSERT_TRUE(ui::ShiftPeriodBack(&x.dialog, PeriodId::Start, PeriodId::End, true));
            ASSERT_EQ(x.Text(), FormatDate(ps) + u".."_s + FormatDate(ne)) << now.toStdString();
        }
    }
    // Read per shift: a change between two shifts takes effect at once.
    Fields f(u"2012-05-01"_s, u"2012-05-31"_s);
    // The first shift gives 2012-06-01..2012-06-30. The second, now with 25, starts in the month
    // after June, hence 2012-07-25 and not 2012-06-25.
    bBasisDay.Set(1);
    ASSERT_TRUE(ui::ShiftPeriodForward(&f.dialog, PeriodId::Start, PeriodId::End, false));
    bBasisDay.Set(25);
    ASSERT_TRUE(ui::ShiftPeriodForward(&f.dialog, PeriodId::Start, PeriodId::End, false));
    EXPECT_EQ(f.Text(), u"2012-07-25..2012-08-24"_s);
    // With 1..28 "다음달" reads the start; an unreadable start stops it.
    Fields bad(u"2012-02-30"_s, u"2012-03-24"_s);
    EXPECT_FALSE(ui::ShiftPeriodForward(&bad.dialog, PeriodId::Start, PeriodId::End, false));
    EXPECT_EQ(bad.Text(), u"2012-02-30..2012-03-24"_s);
    // With B = 0 it reads the end only.
    bBasisDay.Set(0);
    // The start becomes the day after the old end, 2012-03-25, and the end the day before April's
    // last day, 2012-04-29. The unreadable start is replaced without being read.
    EXPECT_TRUE(ui::ShiftPeriodForward(&bad.dialog, PeriodId::Start, PeriodId::End, false));
    EXPECT_EQ(bad.Text(), u"2012-03-25..2012-04-29"_s);
    bBasisDay.Set(1);
}

} // namespace
