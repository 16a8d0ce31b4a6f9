// The period fields: accounting months moved back and forward, extended,
// and the date picker on an edit.

#include "controls/PeriodNav.h"
#include "core/AppServices.h"
#include "core/Settings.h"
#include "testsupport/TestEnv.h"

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Fields {
    QWidget dialog;
    QLineEdit* start = new QLineEdit(&dialog);
    QLineEdit* end = new QLineEdit(&dialog);
    Fields(const QString& s, const QString& e)
    {
        start->setObjectName(u"1082"_s);
        end->setObjectName(u"1028"_s);
        start->setText(s);
        end->setText(e);
    }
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
        case 0: ok = ui::ShiftPeriodBack(&f.dialog, 1082, 1028, false); break;
        case 1: ok = ui::ShiftPeriodForward(&f.dialog, 1082, 1028, false); break;
        case 2: ok = ui::ShiftPeriodBack(&f.dialog, 1082, 1028, true); break;
        default: ok = ui::ShiftPeriodForward(&f.dialog, 1082, 1028, true); break;
        }
        EXPECT_TRUE(ok);
        EXPECT_EQ(f.Text(), c.want);
    }
    bBasisDay.Set(1);
}

TEST(PeriodNav, UnreadableStartChangesNothingAndThePickerWritesOnlyOnOk)
{
    bBasisDay.Set(1);
    Fields f(u"nope"_s, u"2012-05-31"_s);
    EXPECT_FALSE(ui::ShiftPeriodBack(&f.dialog, 1082, 1028, false));
    EXPECT_FALSE(ui::ShiftPeriodBack(&f.dialog, 1082, 1028, true));
    EXPECT_FALSE(ui::ShiftPeriodForward(&f.dialog, 1082, 1028, false));
    EXPECT_FALSE(ui::PickDateForEdit(&f.dialog, 1082));
    EXPECT_EQ(f.Text(), u"nope..2012-05-31"_s);

    ui::SetDatePicker([](int&, int&, int&) { return false; });
    EXPECT_FALSE(ui::PickDateForEdit(&f.dialog, 1028));
    EXPECT_EQ(f.end->text(), u"2012-05-31"_s);
    ui::SetDatePicker([](int& y, int& m, int& d) {
        EXPECT_EQ(QDate(y, m, d), QDate(2012, 5, 31));
        d = 7;
        return true;
    });
    EXPECT_TRUE(ui::PickDateForEdit(&f.dialog, 1028));
    EXPECT_EQ(f.end->text(), u"2012-05-07"_s);
    ui::SetDatePicker(nullptr);

    test::PinnedClock clock(QDate(2025, 3, 12));
    ui::ShowAccountingPeriod(&f.dialog, 1082, 1028);
    EXPECT_EQ(f.Text(), u"2025-03-01..2025-03-31"_s);
}

} // namespace
