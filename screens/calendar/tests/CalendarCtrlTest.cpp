// The month calendar driven as a user would: layout, colours, keys, wheel,
// header buttons, the year/month edit, the data source, memo menu and tip,
// the day panes, and screenshots.

#include "CalendarFixture.h"

#include "screens/calendar/CalData.h"
#include "screens/calendar/CalendarCtrl.h"
#include "screens/calendar/DlgMemo.h"
#include "screens/calendar/IncomeWnd.h"
#include "screens/calendar/PanelCal.h"

#include "DB/MemoDao.h"
#include "controls/DbListCtrl.h"
#include "core/AppServices.h"
#include "testsupport/ScreenCheck.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace sorami;
using namespace sorami::screens::calendar;
using namespace Qt::Literals::StringLiterals;

namespace {

// Test fixture that puts a real panel on a plain view widget, with the clock pinned to 10:00 of a
// chosen day. A test writes its ledger rows first and then calls Open, because creating the panel
// already loads the month; a later Open replaces the clock, the view and the panel with new ones,
// so pointers taken from the old panel must not be kept across it.
class CalendarPanel : public test::CalendarTest {
protected:
    void Open(const QDate& today, QSize size = QSize(1200, 800))
    {
        // The panel goes before the view it was created on, so that its Destroy still finds a
        // living calendar and can detach the data source from it. The clock is reset by hand
        // because assigning a new one would construct the second pin before the first had ended.
        panel.reset();
        view.reset();
        clock.reset();
        clock = std::make_unique<test::PinnedClock>(QDateTime(today, QTime(10, 0)));
        view = std::make_unique<QWidget>();
        // The size has to be set before Create: the panel lays itself out from parent->rect() and
        // ignores the numbers passed to its Resize.
        view->resize(size);
        panel = std::make_unique<CPanelCal>();
        panel->Create(view.get());
        panel->SetSize(size.width(), size.height());
        view->show();
        QApplication::processEvents();
        // Brings the layout up to date, so that cell and button rectangles read right after Open
        // belong to the shown size.
        cal()->UpdateLayout();
    }
    // Without these resets the three objects would live until the fixture's destructor, which runs
    // after the base class's TearDown. The order is the one Open uses.
    void TearDown() override
    {
        panel.reset();
        view.reset();
        clock.reset();
        test::CalendarTest::TearDown();
    }
    CCalendarCtrl* cal() const { return panel->calendar(); }
    // Numbers are not padded: 7 March 2024 gives 2024-3-7, so expected texts must be written
    // without leading zeros.
    QString Date() const
    {
        const CKoreanDate d = cal()->GetDate();
        return u"%1-%2-%3"_s.arg(d.GetYear(1)).arg(d.GetMonth(1)).arg(d.GetDay(1));
    }
    QPoint CellCentre(int row, int col) const { return cal()->Cell(row, col).cellRect.center(); }
    // Returns the place as x = column and y = row, the same order as HitTest, while Cell and
    // CellDate take the row first. Callers therefore pass y() and then x(). A day the shown month
    // does not have gives (-1, -1), which must not be used as an index.
    QPoint CellOfDay(int day) const
    {
        for (int r = 0; r < cal()->WeekRows(); ++r)
            for (int c = 0; c < 7; ++c) {
                // The month is compared as well, because the grid also holds days of the
                // neighbouring months. In the grid of March 2025 the number 1 appears twice, at
                // row 0, column 6 and, for 1 April, at row 5, column 2.
                const CKoreanDate d = cal()->CellDate(r, c);
                if (d.GetMonth(1) == cal()->GetDate().GetMonth(1) && d.GetDay(1) == day)
                    return QPoint(c, r);
            }
        return QPoint(-1, -1);
    }
    // Whether a pixel of exactly that colour is in the day number's area.
    bool NumberHasColour(int day, QRgb rgb)
    {
        const QPoint cr = CellOfDay(day);
        const QRect cell = cal()->Cell(cr.y(), cr.x()).cellRect;
        // The grab renders the calendar anew on each call, so the answer reflects its present
        // state and not what was last on screen.
        const QImage img = cal()->grab().toImage();
        const QRect area(cell.topLeft() + QPoint(2, 2), QSize(24, 18));
        // One matching pixel is enough, but the match is exact. Blended pixels at the rim of a
        // smoothed digit do not count, so the digit needs at least one pixel in the full colour.
        // The mask drops the alpha byte before the comparison.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == rgb)
                    return true;
        return false;
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(cal(), Qt::Key(key), mods); }

    // Declared in the order of dependence, so that plain destruction also runs panel, view, clock.
    std::unique_ptr<test::PinnedClock> clock;
    std::unique_ptr<QWidget> view;
    std::unique_ptr<CPanelCal> panel;
};

TEST_F(CalendarPanel, WeekRowsAndGridFollowTheMonth)
{
    struct Case {
        QDate day;
        int rows;
    };
    // The row count is the days before the 1st plus the month's length, in whole weeks. February
    // 2026 starts on a Sunday, 0 + 28 = 4 rows; March 2025 starts on a Saturday, 6 + 31 = 37, so 6
    // rows; April 2025 starts on a Tuesday, 2 + 30 = 32, so 5 rows.
    for (const Case& c : {Case{QDate(2026, 2, 10), 4}, Case{QDate(2025, 3, 15), 6}, Case{QDate(2025, 4, 1), 5}}) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        Open(c.day);
        EXPECT_EQ(cal()->WeekRows(), c.rows);
        // Columns share the width, the remainder going to the left ones.
        const auto& cols = cal()->ColumnEdges();
        EXPECT_EQ(cols[0], 0);
        EXPECT_EQ(cols[7], cal()->width());
        // The tolerance of 1 covers the remainder of the division. With side panes of 300 pixels a
        // view of 1200 leaves 900, and 900 / 7 is 128 with 4 left over, so columns are 128 or 129
        // wide.
        for (int i = 0; i < 7; ++i)
            EXPECT_LE(std::abs((cols[i + 1] - cols[i]) - cal()->width() / 7), 1);
        const auto& rows = cal()->RowEdges();
        // The row edges number one more than the rows: index 0 is the top of the first week, under
        // header and weekday row, and index WeekRows() is the bottom of the last.
        EXPECT_EQ(rows[0], cal()->HeaderHeight() + cal()->WeekdayRowHeight());
        EXPECT_EQ(rows[c.rows], cal()->height());
        // Grid lines hit no cell; cell centres hit their cell.
        EXPECT_EQ(cal()->HitTest(cols[3], rows[1] + 5), QPoint(-1, -1));
        EXPECT_EQ(cal()->HitTest(cols[3] + 5, rows[1]), QPoint(-1, -1));
        // CellCentre takes row 1, column 3, and HitTest answers with the column first, hence (3,
        // 1).
        EXPECT_EQ(cal()->HitTest(CellCentre(1, 3).x(), CellCentre(1, 3).y()), QPoint(3, 1));
        // The first cell is the Sunday on or before the 1st.
        const CKoreanDate first = cal()->CellDate(0, 0);
        // Weekday 1 is Sunday. For March 2025 the first cell is 23 February; for February 2026 it
        // is the 1st itself, which is why the next check allows equality.
        EXPECT_EQ(first.GetWeekday(), 1);
        EXPECT_LE(first.GetDayNumber(), CKoreanDate(c.day.year(), c.day.month(), 1).GetDayNumber());
    }
}

TEST_F(CalendarPanel, DayNumbersAreColouredAsHolidaysSaturdaysAndBlueDays)
{
    // The user's own days go into t_dayinfo before Open, so that the first drawing of the month
    // already knows them. The name holds an ampersand to show that GetDayName hands it back
    // unchanged.
    Exec(u"insert into t_dayinfo (tmonth, tday, isholi, islunar, name) values (3, 12, 1, 0, 'a&b')"_s);
    Exec(u"insert into t_dayinfo (tmonth, tday, isholi, islunar, name) values (3, 3, 1, 0, '생일')"_s);
    Open(QDate(2025, 3, 20));
    cal()->clearFocus();
    QApplication::processEvents();
    EXPECT_TRUE(NumberHasColour(1, CCalendarCtrl::kHolidayText)) << "3.1절, a Saturday, is red";
    EXPECT_FALSE(NumberHasColour(1, CCalendarCtrl::kSaturdayText));
    EXPECT_TRUE(NumberHasColour(8, CCalendarCtrl::kSaturdayText));
    EXPECT_TRUE(NumberHasColour(9, CCalendarCtrl::kHolidayText)); // a Sunday
    // 12 March 2025 is a plain Wednesday that turns blue through the inserted row alone; the 11th
    // beside it has no row and keeps the weekday colour.
    EXPECT_TRUE(NumberHasColour(12, CCalendarCtrl::kBlueDayText));
    EXPECT_TRUE(NumberHasColour(11, CCalendarCtrl::kWeekdayText));
    // The user's blue day on a public holiday stays red: 3.3 is the
    // substitute day for 3.1절 in 2025.
    EXPECT_TRUE(NumberHasColour(3, CCalendarCtrl::kHolidayText));
    // The missing blue matters as much as the red above: a user's day on a public holiday must
    // leave no trace of its own colour in the number.
    EXPECT_FALSE(NumberHasColour(3, CCalendarCtrl::kBlueDayText));
    EXPECT_TRUE(NumberHasColour(4, CCalendarCtrl::kWeekdayText));
    QString names;
    EXPECT_TRUE(cal()->CellDate(CellOfDay(12).y(), CellOfDay(12).x()).GetDayName(names));
    EXPECT_EQ(names, u"a&b"_s);
}

TEST(CalendarLabels, LunarLabelsOnEveryFifthLunarDayInsideTheTable)
{
    // Every day of 2025: a label exactly on lunar days 1, 6, ..., 26.
    CKoreanDate d(2025, 1, 1);
    // Counted so that the loop cannot pass without having compared a label.
    int labels = 0;
    for (int i = 0; i < 365; ++i, d.AddSolar(0, 0, 1)) {
        const QString l = LunarLabel(d);
        // The remainder 1 picks lunar days 1, 6, 11, 16, 21 and 26. A lunar month has 29 or 30
        // days, so a 31st, which would also match, does not occur.
        const bool want = d.GetDay(kCalendarLunar) % 5 == 1;
        ASSERT_EQ(!l.isEmpty(), want) << d.GetDay(kCalendarLunar);
        if (want) {
            ++labels;
            EXPECT_EQ(l, u"%1.%2"_s.arg(d.GetMonth(kCalendarLunar)).arg(d.GetDay(kCalendarLunar)));
        }
    }
    // Six labels in each of the twelve or so lunar months of a year make a little over 70. If the
    // lunar day came back as 0 throughout, no label would be wanted and the loop would pass; this
    // bound catches that.
    EXPECT_GT(labels, 60);
    EXPECT_EQ(LunarLabel(CKoreanDate(2025, 1, 29)), u"1.1"_s); // 설날
    // Outside the lunar table: none.
    EXPECT_EQ(LunarLabel(CKoreanDate(2044, 3, 1)), QString());
    EXPECT_EQ(LunarLabel(CKoreanDate(1800, 3, 1)), QString());
    // A sum of 0 keeps its line and its word but shows no figure, so the tip has three lines
    // whatever the sums are. 1000 gets a thousands separator.
    EXPECT_EQ(FormatDayDataTip(1000, 0, 25), u"수입 1,000\n지출  \n이체 25"_s);
}

TEST_F(CalendarPanel, KeysWheelAndHeaderButtonsMoveTheDate)
{
    // The 31st is chosen because the month before is shorter, which makes the first step show how
    // the day is cut.
    Open(QDate(2025, 3, 31));
    EXPECT_TRUE(cal()->EntryMode()); // after creation: today, entry mode on
    EXPECT_EQ(Date(), u"2025-3-31"_s);
    // Creation ends in entry mode; Escape leaves it, and the date keys below are tried with the
    // mode off.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(cal()->EntryMode());
    // 31 March less one month would be 31 February, so the day is cut to the month's last, the
    // 28th.
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Date(), u"2025-2-28"_s);
    cal()->SetDate(2024, 2, 29);
    // 29 February 2024 less a year becomes 28 February 2023. Going forward again gives 28 February
    // 2024 and not the 29th: the day that was cut off is not remembered.
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Date(), u"2023-2-28"_s);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Date(), u"2024-2-28"_s);
    // From 28 February 2024 Right adds a day and Down seven, 29 February to 7 March in the leap
    // year. Up and Left take the same steps back.
    Key(Qt::Key_Right);
    EXPECT_EQ(Date(), u"2024-2-29"_s);
    Key(Qt::Key_Down);
    EXPECT_EQ(Date(), u"2024-3-7"_s);
    Key(Qt::Key_Up);
    Key(Qt::Key_Left);
    EXPECT_EQ(Date(), u"2024-2-28"_s);

    // The wheel moves whole months.
    QWheelEvent down(QPointF(100, 300), cal()->mapToGlobal(QPointF(100, 300)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // A delta of -120 is one notch towards the user and moves one month forward, keeping the day.
    // sendEvent delivers at once, so the date can be read on the next line.
    QApplication::sendEvent(cal(), &down);
    EXPECT_EQ(Date(), u"2024-3-28"_s);

    // Header buttons act on release over them; a press released elsewhere does nothing.
    const QPoint next = cal()->NextButtonRect().center();
    const QPoint prev = cal()->PrevButtonRect().center();
    QTest::mouseClick(cal(), Qt::LeftButton, {}, next);
    EXPECT_EQ(Date(), u"2024-4-28"_s);
    QTest::mousePress(cal(), Qt::LeftButton, {}, next);
    // Released over the grid, the press neither turns the month nor selects the day under the
    // pointer.
    QTest::mouseRelease(cal(), Qt::LeftButton, {}, QPoint(5, cal()->height() - 5));
    EXPECT_EQ(Date(), u"2024-4-28"_s);
    // The button under the release decides, not the one pressed: pressed on next and released on
    // previous, 28 April goes back to 28 March.
    QTest::mousePress(cal(), Qt::LeftButton, {}, next);
    QTest::mouseRelease(cal(), Qt::LeftButton, {}, prev);
    EXPECT_EQ(Date(), u"2024-3-28"_s);
    QTest::mouseClick(cal(), Qt::LeftButton, {}, cal()->TodayButtonRect().center());
    EXPECT_EQ(Date(), u"2025-3-31"_s);

    // A year of 2 or less cannot be reached.
    cal()->SetDate(3, 1, 15);
    // Year 3 is the lowest reachable. The step to year 2 is refused as a whole, so month and day
    // stay as they were too.
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Date(), u"3-1-15"_s);
}

TEST_F(CalendarPanel, ClickOnAGreyDayMovesTheMonthAndReloads)
{
    Open(QDate(2025, 3, 10));
    Key(Qt::Key_Escape);
    // Taken as a base, since creating the panel has already loaded the month; the checks below
    // count from here.
    const int reloads = panel->dataSource()->reloadCount();
    // Within the month: no reload.
    QTest::mouseClick(cal(), Qt::LeftButton, {}, CellCentre(2, 3));
    EXPECT_EQ(Date(), u"2025-3-12"_s);
    EXPECT_EQ(panel->dataSource()->reloadCount(), reloads);
    // The last row holds grey days of April.
    QTest::mouseClick(cal(), Qt::LeftButton, {}, CellCentre(5, 2));
    EXPECT_EQ(Date(), u"2025-4-1"_s);
    EXPECT_EQ(panel->dataSource()->loadedMonth(), 4);
    // One click across the month's edge costs exactly one reload; a second would mean that the
    // change of date is reported twice.
    EXPECT_EQ(panel->dataSource()->reloadCount(), reloads + 1);
    // Grid lines change nothing.
    QTest::mouseClick(cal(), Qt::LeftButton, {}, QPoint(cal()->ColumnEdges()[2], CellCentre(1, 1).y()));
    EXPECT_EQ(Date(), u"2025-4-1"_s);
}

TEST_F(CalendarPanel, YearAndMonthEditCorrectAndApply)
{
    // 31 January is chosen so that applying February later has to cut the day.
    Open(QDate(2025, 1, 31));
    QTest::mouseClick(cal(), Qt::LeftButton, {}, cal()->MonthRect().center());
    CCalNumberEdit* e = cal()->NumberEdit();
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(e->text(), u"1"_s);
    struct Case {
        QString typed;
        QString after;
    };
    // A number out of range is brought to the nearest bound in the box, 13 to 12 and 0 to 1, while
    // the date stays. The box remains open, so the user sees the corrected number and needs
    // another Return to apply it.
    for (const Case& c : {Case{u"13"_s, u"12"_s}, Case{u"0"_s, u"1"_s}}) {
        // setText puts the number in without key events and so gets round the filter that swallows
        // other keys.
        e->setText(c.typed);
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(e->text(), c.after);
        EXPECT_EQ(Date(), u"2025-1-31"_s);
    }
    QTest::keyClick(e, Qt::Key_Up);
    EXPECT_EQ(e->text(), u"2"_s);
    QTest::keyClick(e, Qt::Key_A); // swallowed
    EXPECT_EQ(e->text(), u"2"_s);
    test::CalendarTest::Shot(cal(), u"year-month-edit"_s);
    QTest::keyClick(e, Qt::Key_Return);
    // 31 January to February: the month's last day.
    EXPECT_EQ(Date(), u"2025-2-28"_s);
    EXPECT_FALSE(e->isVisible());

    // The year uses the same edit control as the month, so the pointer taken above still serves;
    // the control is hidden between uses, not deleted.
    QTest::mouseClick(cal(), Qt::LeftButton, {}, cal()->YearRect().center());
    ASSERT_TRUE(e->isVisible());
    // The lower bound of the year is 3, in line with the keys, which do not go below that year
    // either.
    e->setText(u"2"_s);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(e->text(), u"3"_s);
    e->clear();
    QTest::keyClick(e, Qt::Key_Up); // value 0: nothing
    EXPECT_EQ(e->text(), u""_s);
    // Escape closes the edit and drops what was typed: 2024 does not reach the date.
    e->setText(u"2024"_s);
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(Date(), u"2025-2-28"_s);
}

TEST_F(CalendarPanel, DaySumsAndMonthTotalsEqualTheLedger)
{
    // The arguments are the date, t_type (0 income, 1 expense, 2 transfer), t_ttype, the amount,
    // then optionally the memo and the card mark. The rows cover the kinds that the month's totals
    // take in or leave out.
    AddRow(u"2025-03-03"_s, 0, 0, 250000);
    AddRow(u"2025-03-03"_s, 1, 2, 12000.5, u"점심"_s);
    AddRow(u"2025-03-03"_s, 1, 9, 3000); // counts on the day only
    AddRow(u"2025-03-14"_s, 1, 7, 500000);
    AddRow(u"2025-03-14"_s, 1, 8, 100000);
    AddRow(u"2025-03-14"_s, 1, 3, 40000, u"카드"_s, 1);
    AddRow(u"2025-03-20"_s, 2, 6, 70000);
    AddRow(u"2025-03-21"_s, 1, 2, 500);
    AddRow(u"2025-03-21"_s, 0, 1, -500); // sums to 0 with the next
    AddRow(u"2025-04-01"_s, 1, 2, 999);
    MemoDao::InsertMemo(2025, 3, 25, u"메모만"_s, u"x"_s);
    Open(QDate(2025, 3, 10));
    CTransferCalData* data = panel->dataSource();
    // The expected sums come straight from the database file by SQL, so they do not depend on the
    // code under test. A line such as 3|1|15000.5 says that expenses of the 3rd are 12000.5 +
    // 3000.
    const QString sums = Sqlite(m_path, u"select cast(substr(t_date,9,2) as integer), t_type, sum(t_money) from "
                                        u"t_transfer where t_date between '2025-03-01' and '2025-03-31' "
                                        u"group by 1, 2 order by 1, 2"_s);
    for (const QString& line : sums.split(u'\n')) {
        const QStringList f = line.split(u'|');
        // Must stop the test rather than just record a failure, because the three fields are
        // indexed below. The first of them indexes days directly by day of the month.
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        const _tagCalDayData& d = data->MonthTotals()->days[f[0].toInt()];
        const double v = f[2].toDouble();
        SCOPED_TRACE(line.toStdString());
        EXPECT_DOUBLE_EQ(f[1] == u"0"_s ? d.income : f[1] == u"1"_s ? d.expense : d.transfer, v);
    }
    auto total = [&](const QString& where) {
        return FormatMoney(Sqlite(m_path, u"select coalesce(sum(t_money),0) from t_transfer where t_date between "
                                          u"'2025-03-01' and '2025-03-31' and "_s + where)
                               .toDouble());
    };
    const TransferCalMonth* m = data->MonthTotals();
    EXPECT_EQ(m->income, total(u"t_type=0 and t_ttype in (0,1)"_s));
    // Kind 9 is not in the list, so the month's expenses are 12000.5 + 500000 + 100000 + 40000 +
    // 500 = 652500.5, without the 3000 that the 3rd itself counts. Leaving out kind 7 gives
    // 152500.5, and leaving out kind 8 as well gives 52500.5.
    EXPECT_EQ(m->allExpense, total(u"t_type=1 and t_ttype in (2,3,4,7,8)"_s));
    EXPECT_EQ(m->fixedExpense, total(u"t_type=1 and t_ttype=7"_s));
    EXPECT_EQ(m->savingExpense, total(u"t_type=1 and t_ttype=8"_s));
    EXPECT_EQ(m->investTransfer, total(u"t_type=2 and t_ttype=6"_s));
    EXPECT_EQ(m->cardExpense, total(u"t_type=1 and t_card=1"_s));
    EXPECT_EQ(m->nonFixedExpense, total(u"t_type=1 and t_ttype in (2,3,4,8)"_s));
    EXPECT_EQ(m->variableExpense, total(u"t_type=1 and t_ttype in (2,3,4)"_s));

    // Entries: a day summing to 0 without memo has none; a memo-only day has one.
    const QPoint d21 = CellOfDay(21), d25 = CellOfDay(25), d3 = CellOfDay(3);
    EXPECT_EQ(cal()->Cell(d21.y(), d21.x()).entryCount, 1); // 500 expense, -500 income: not 0 each
    EXPECT_EQ(cal()->Cell(d25.y(), d25.x()).entryCount, 1);
    // Three transactions on the 3rd make one entry: with this data source an entry stands for the
    // day's sums and not for a single row.
    EXPECT_EQ(cal()->Cell(d3.y(), d3.x()).entryCount, 1);
    // Neighbouring months' days carry no entry.
    EXPECT_EQ(cal()->Cell(5, 2).entryCount, 0);

    // The header modes.
    struct Mode {
        int mode;
        QString label2;
        QString last2;
    };
    // Mode 7 is no known mode and must show the same as mode 0. In mode 2 the figure is 249500 -
    // 652500.5, so the month ends negative, which the check after the loop confirms.
    for (const Mode& c : {Mode{0, u"전체지출-고정지출:"_s, m->nonFixedExpense},
                          Mode{1, u"전체지출-고정지출-저축/투자성 지출:"_s, m->variableExpense},
                          Mode{2, u"전체수입-전체지출:"_s,
                               FormatMoney(ParseDouble(m->income) - ParseDouble(m->allExpense))},
                          Mode{7, u"전체지출-고정지출:"_s, m->nonFixedExpense}}) {
        iCalMode.Set(c.mode);
        QString l1, a1, l2, a2;
        cal()->HeaderTexts(l1, a1, l2, a2);
        EXPECT_TRUE(l2.endsWith(c.label2)) << c.mode;
        // The second box holds several lines; the label is compared at its end and the amount by
        // its last line, so the lines above may differ.
        EXPECT_EQ(a2.split(u'\n').last(), c.last2) << c.mode;
        cal()->update();
        Shot(panel->calendar()->window(), u"march-2025-mode-%1"_s.arg(c.mode));
    }
    EXPECT_TRUE(FormatMoney(ParseDouble(m->income) - ParseDouble(m->allExpense)).startsWith(u'-'));
    // The mode is a setting outside the fixture's panel and would otherwise carry over into later
    // tests.
    iCalMode.Set(0);
}

// A data source with several entries a day (the control offers them): one
// day holds three.
class ThreeEntriesADay : public ICalData {
public:
    // Answers the number of entries and fills in the first one, so the walk with GetNextDayData
    // starts at the second. Month and day are compared without the year.
    int HasDayData(const CKoreanDate& date, _tagCalDayData* out) override
    {
        if (date.GetMonth(1) != 3 || date.GetDay(1) != 12)
            return 0;
        m_next = 1;
        Fill(out);
        return 3;
    }
    bool GetNextDayData(_tagCalDayData* out) override
    {
        // After HasDayData the counter is 1. Two calls raise it to 3 and deliver the second and
        // third entry; the next call returns false and leaves out untouched.
        if (m_next >= 3)
            return false;
        ++m_next;
        Fill(out);
        return true;
    }
    // The three entries are alike, so the index is not looked at.
    bool GetDayData(const CKoreanDate&, int, _tagCalDayData* out) override
    {
        Fill(out);
        return true;
    }
    bool OnDateChanged(const CKoreanDate&, bool, int, int) override { return false; }
    void OnDayRClick(const CKoreanDate&, int, int) override {}
    void OnLineRClick(const CKoreanDate&, int, int, int) override {}
    bool OnMemoDblClick(const CKoreanDate&, int, int) override { return false; }
    bool OnDayDblClick(const CKoreanDate&, int, int, int) override { return false; }
    QString GetToolTipText(const CKoreanDate&, int, int) override { return {}; }
    void OnEnterKey(int, int, int) override {}
    void OnKey(int, int, int) override {}

private:
    // The three sums differ from 0, so an entry has an income, an expense and a transfer to show.
    static void Fill(_tagCalDayData* out)
    {
        out->income = 5000;
        out->expense = 1000;
        out->transfer = 3000;
    }
    // How many entries have been handed out since the last HasDayData, which sets it anew; the
    // walk therefore serves one day at a time.
    int m_next = 0;
};

// A cell too low for its day's entries shows the entry scroll bar and moves
// the figures 7 pixels right.
TEST_F(CalendarPanel, CellTooLowForItsEntriesShowsTheEntryScrollBar)
{
    // This test builds its own calendar without Open. View and panel stay empty, which TearDown
    // allows for.
    clock = std::make_unique<test::PinnedClock>(QDateTime(QDate(2025, 3, 12), QTime(10, 0)));
    // Declared before the calendar, so that it outlives the calendar even when an ASSERT leaves
    // the test before the data source is detached at the end.
    ThreeEntriesADay data;
    CCalendarCtrl c;
    c.SetDataSource(&data);
    c.resize(700, 420);
    c.show();
    c.GoToday();
    c.UpdateLayout();
    const CalendarCell& cell = c.Cell(2, 3); // Wednesday 12 March 2025
    ASSERT_EQ(c.CellDate(2, 3).GetDay(1), 12);
    ASSERT_EQ(cell.entryCount, 3);
    // The precondition of the case: three entries need more height than the cell has. If the
    // designed heights change, the window size above has to be chosen anew.
    EXPECT_LT(cell.entryRect.height(), 3 * c.EntryHeight());
    EXPECT_EQ(cell.scrollShown, 1);
    EXPECT_EQ(cell.scrollRect.width(), 6);
    const QList<EntryLine> lines = c.CellEntryLines(2, 3);
    ASSERT_EQ(lines.size(), 3);
    const EntryLine& first = lines.first();
    // Icon and word may be dropped in a small cell and then have empty rectangles, so the leftmost
    // part is the first of icon, word and amount that is there. It starts 7 pixels in, past the
    // bar of 6.
    const QRect leftmost = !first.iconRect.isEmpty() ? first.iconRect : !first.labelRect.isEmpty() ? first.labelRect : first.amountRect;
    EXPECT_GE(leftmost.left(), cell.entryRect.left() + 7);
    Shot(&c, u"low-window"_s);
    c.SetDataSource(nullptr);
}

TEST_F(CalendarPanel, MemoMenuAddsAMemoAndTheCalendarShowsIt)
{
    Open(QDate(2025, 3, 10));
    QStringList menu;
    // Takes the place of the real popup: it records the texts and returns the index of the chosen
    // one.
    shell.popupMenu = [&](QWidget*, const QStringList& texts) {
        menu = texts;
        return int(texts.indexOf(u"메모 추가"_s));
    };
    // Has to be arranged before the click, because the dialog is modal and the handler is what
    // fills it in and closes it.
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CDlgMemo*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->findChild<QWidget*>(IdName(MemoId::Heading))->property("text").toString(), u"2025년 3월 12일 메모 추가"_s);
        dlg->findChild<QLineEdit*>(IdName(MemoId::Title))->setText(u"a&b <b>"_s);
        dlg->findChild<QPlainTextEdit*>(IdName(MemoId::Text))->setPlainText(u"첫줄\n둘째줄"_s);
        test::CalendarTest::Shot(dlg, u"memo-dialog"_s);
        QTest::mouseClick(dlg->findChild<QWidget*>(IdName(MemoId::Ok)), Qt::LeftButton);
    });
    const QPoint c = CellCentre(2, 3); // 12 March
    QTest::mouseClick(cal(), Qt::RightButton, {}, c);
    // The right click selects the day first, so the menu and the dialog's heading speak of the
    // 12th and not of the 10th, on which the test opened.
    EXPECT_EQ(Date(), u"2025-3-12"_s);
    EXPECT_EQ(menu, QStringList{u"메모 추가"_s});
    // The calendar is reloaded through the event loop after the dialog has closed, so the memo has
    // to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->dataSource()->MonthTotals()->days[12].memos == u"a&b <b>"_s; },
                                10000));
    // The text is typed with a plain line feed and stored with carriage return and line feed; the
    // title is kept as typed, markup characters included.
    EXPECT_EQ(Sqlite(m_path, u"select title || '|' || replace(tmemo, char(13, 10), '<CRLF>') from t_memo"_s),
              u"a&b <b>|첫줄<CRLF>둘째줄"_s);
    EXPECT_EQ(panel->dataSource()->MonthTotals()->days[12].memos, u"a&b <b>"_s);

    // With memos the menu lists them, a separator, add and manage.
    MemoDao::InsertMemo(2025, 3, 12, u"둘"_s, u""_s);
    shell.popupMenu = [&](QWidget*, const QStringList& texts) {
        menu = texts;
        return int(texts.indexOf(u"오늘날짜 메모 관리"_s));
    };
    QTest::mouseClick(cal(), Qt::RightButton, {}, c);
    // An empty text in the list stands for the separator.
    EXPECT_EQ(menu, (QStringList{u"a&b <b>"_s, u"둘"_s, QString(), u"메모 추가"_s, u"오늘날짜 메모 관리"_s}));
    int y = 0, m = 0, d = 0;
    // Choosing to manage memos leaves the clicked day for the memo manager, and Take hands it
    // over.
    EXPECT_TRUE(TakeMemoManagerDate(y, m, d));
    EXPECT_EQ(QDate(y, m, d), QDate(2025, 3, 12));

    // The real menu: user texts as typed, a separator before the commands.
    shell.popupMenu = {};
    QStringList shown;
    // The real menu holds the click in its own event loop, so the timer must be set beforehand. It
    // fires inside that loop, reads the actions and closes the popup; without the close the mouse
    // click would not return.
    QTimer::singleShot(100, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        for (QAction* a : popup->actions())
            shown << (a->isSeparator() ? u"-"_s : a->text());
        popup->resize(popup->sizeHint());
        test::CalendarTest::Shot(popup, u"memo-menu"_s);
        popup->close();
    });
    QTest::mouseClick(cal(), Qt::RightButton, {}, c);
    // The doubled ampersand is what Qt needs to draw a single one; undoubled it would vanish and
    // mark the next letter as a shortcut.
    EXPECT_EQ(shown, (QStringList{u"a&&b <b>"_s, u"둘"_s, u"-"_s, u"메모 추가"_s, u"오늘날짜 메모 관리"_s}));
}

TEST_F(CalendarPanel, OneTimeTipOnTheFirstDoubleClickOfADayWithOneMemo)
{
    MemoDao::InsertMemo(2025, 3, 12, u"하나"_s, u"본문"_s);
    Open(QDate(2025, 3, 12));
    // The double click goes to the cell's header strip, which opens the memo; the area below it is
    // for a new expense.
    const QPoint head = cal()->Cell(2, 3).headerRect.center();
    int opened = 0;
    // Arranges for one dialog only, so it has to be called again before each double click.
    auto cancelMemo = [&] {
        OnNextModal([&](QWidget* w) {
            ++opened;
            auto* dlg = qobject_cast<CDlgMemo*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), u"메모 수정"_s);
            EXPECT_EQ(dlg->findChild<QPlainTextEdit*>(IdName(MemoId::Text))->toPlainText(), u"본문"_s);
            dlg->reject();
        });
    };
    // Answering the tip with Cancel still opens the memo but leaves notice_memoadd at 0, so the
    // tip comes again. OK stores 1, and the third double click shows no box: the count stays at 2
    // while opened reaches 3.
    boxes.answer(IDCANCEL);
    cancelMemo();
    QTest::mouseDClick(cal(), Qt::LeftButton, {}, head);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 10000));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(u"여러개의 메모를 추가하려면"_s));
    EXPECT_EQ(GetAppRegInt(u"notice_memoadd"_s, 0), 0u);
    boxes.answer(IDOK);
    cancelMemo();
    QTest::mouseDClick(cal(), Qt::LeftButton, {}, head);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened == 2; }, 10000));
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(GetAppRegInt(u"notice_memoadd"_s, 0), 1u);
    cancelMemo();
    QTest::mouseDClick(cal(), Qt::LeftButton, {}, head);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened == 3; }, 10000));
    EXPECT_EQ(boxes.count(), 2); // not again
    EXPECT_EQ(opened, 3);
}

TEST_F(CalendarPanel, DoubleClickBelowTheDayAsksForANewExpense)
{
    Open(QDate(2025, 3, 12));
    // The point lies 20 pixels in and 10 above the bottom of the cell, clear of the header strip.
    // No entry dialog is offered yet, so the request ends as a "not available" notice with the
    // command's name.
    QTest::mouseDClick(cal(), Qt::LeftButton, {}, cal()->Cell(2, 3).cellRect.bottomLeft() + QPoint(20, -10));
    EXPECT_EQ(notAvailable, QStringList{u"지출 쓰기"_s});
    // With the entry dialog: a new expense on that day.
    screens::TransferEntryRequest seen;
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        seen = r;
        return false;
    };
    // Row 3, column 1 is 22 days after 23 February, the 17th. The click moves the selection there,
    // and the request must carry that day and not the 12th, on which the test opened.
    const QPoint below17 = cal()->Cell(3, 1).cellRect.bottomLeft() + QPoint(20, -10);
    QTest::mouseClick(cal(), Qt::LeftButton, {}, below17);
    QTest::mouseDClick(cal(), Qt::LeftButton, {}, below17);
    EXPECT_EQ(seen.type, TransferType::Expense);
    EXPECT_EQ(QDate(seen.year, seen.month, seen.day), QDate(2025, 3, 17));
}

TEST_F(CalendarPanel, PanesListTheDayAndDeleteCopyAndWriteAgain)
{
    AddRow(u"2025-03-12"_s, 0, 0, 1000, u"월급"_s);
    AddRow(u"2025-03-12"_s, 2, 6, 2000, u"이체"_s);
    AddRow(u"2025-03-12"_s, 1, 2, 3000, u"점심"_s);
    AddRow(u"2025-03-12"_s, 1, 7, 4000, u"월세"_s);
    // Gives one expense three installments and a rate, so that the copy made further down can be
    // seen to drop both.
    Exec(u"update t_transfer set t_halbu = 3, t_halburate = '5.5' where t_memo = '점심'"_s);
    // Today is the 20th while the panes show the 12th. The two must differ, or a copy to today
    // could not be told from a copy to the selected day.
    Open(QDate(2025, 3, 20));
    cal()->SetDate(2025, 3, 12);
    CDbListCtrl* inc = panel->incomePane()->list();
    CDbListCtrl* sp = panel->spendingPane()->list();
    ASSERT_EQ(inc->GetItemCount(), 2);
    EXPECT_EQ(inc->GetItemText(0, 0), u"수"_s);
    EXPECT_EQ(inc->GetItemText(1, 0), u"이"_s);
    ASSERT_EQ(sp->GetItemCount(), 2);
    EXPECT_EQ(sp->GetSelectedRows(), QList<int>{1}); // the last row
    Shot(view.get(), u"panes"_s);

    // Edit: the type follows the first column.
    QList<int> types;
    // Records the type asked for and returns false, so the edits below leave the ledger as it is.
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        types << Code(r.type);
        return false;
    };
    inc->SelectRow(0, true);
    panel->incomePane()->action(CIncomeWnd::cmdEdit)->trigger();
    inc->SelectRow(1, true);
    panel->incomePane()->action(CIncomeWnd::cmdEdit)->trigger();
    panel->spendingPane()->action(CIncomeWnd::cmdEdit)->trigger();
    // In order of the triggers: income and transfer, which share the income pane and are told
    // apart by the row's first column, then the expense of the spending pane.
    EXPECT_EQ(types, (QList<int>{0, 2, 1}));

    // Delete the last spending row: the new last row is selected after the reload.
    sp->SelectRow(1, true);
    boxes.answer(IDYES);
    panel->spendingPane()->action(CIncomeWnd::cmdDelete)->trigger();
    EXPECT_TRUE(boxes.lastText().endsWith(u"정말로 삭제하겠습니까?"_s));
    // The reload after the deletion selects the new last row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sp->GetItemCount() == 1 && !sp->GetSelectedRows().isEmpty(); }, 10000));
    ASSERT_EQ(sp->GetItemCount(), 1);
    EXPECT_EQ(sp->GetSelectedRows(), QList<int>{0});
    EXPECT_EQ(Sqlite(m_path, u"select count(*) from t_transfer where t_memo = '월세'"_s), u"0"_s);

    // Nothing selected: the plain message.
    sp->ClearSelection();
    // Clears the earlier question, so that the text read below can only come from this attempt.
    boxes.clear();
    panel->spendingPane()->action(CIncomeWnd::cmdDelete)->trigger();
    EXPECT_EQ(boxes.lastText(), u"항목이 선택되지 않았습니다.."_s);

    // Copy to today: same values, today's date, no installments.
    sp->SelectRow(0, true);
    QStringList menu;
    shell.popupMenu = [&](QWidget*, const QStringList& texts) {
        menu = texts;
        return 0;
    };
    panel->spendingPane()->OnListRClick();
    ASSERT_EQ(menu.size(), 1);
    EXPECT_TRUE(menu[0].startsWith(u"[ 점심 / "_s));
    EXPECT_TRUE(menu[0].endsWith(u" / 3,000 ] 오늘 거래로 입력하기"_s));
    // The original keeps its date, its 3 installments and its rate; the copy carries the pinned
    // today, 0 installments and an empty rate. The order by t_key puts the original first.
    EXPECT_EQ(Sqlite(m_path, u"select t_date||'|'||t_type||'|'||t_ttype||'|'||t_money||'|'||t_halbu||'|'||"
                             u"coalesce(t_halburate,'') from t_transfer where t_memo='점심' order by t_key"_s),
              u"2025-03-12|1|2|3000.0|3|5.5\n2025-03-20|1|2|3000.0|0|"_s);

    // Writing again: the calendar follows the dialog's date, Ctrl ends the series.
    int rounds = 0;
    // Round 1 asks to go on and sets the 13th, so the dialog comes again. Round 2 sets the 14th
    // and also asks to go on, but with Ctrl held the series ends, leaving the calendar on the
    // 14th.
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        ++rounds;
        r.goOn = true;
        r.day = 12 + rounds;
        ctrlDown = rounds == 2;
        return true;
    };
    panel->incomePane()->action(CIncomeWnd::cmdIncome)->trigger();
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(Date(), u"2025-3-14"_s);
    ctrlDown = false;

    // Several expenses, with no several-expenses dialog offered: "not available yet".
    notAvailable.clear();
    panel->spendingPane()->action(CIncomeWnd::cmdMulti)->trigger();
    EXPECT_EQ(notAvailable, QStringList{u"멀티지출"_s});
}

TEST_F(CalendarPanel, LogoutDestroysTheSourceAndANewPanelShowsTheNewLedger)
{
    AddRow(u"2025-03-12"_s, 1, 2, 3000);
    Open(QDate(2025, 3, 12));
    EXPECT_EQ(panel->dataSource()->MonthTotals()->days[12].expense, 3000);
    // Destroy resets the data source and deletes the widgets, and the panel's guarded pointers
    // then read as null, which is what the next two checks see.
    panel->Destroy();
    EXPECT_EQ(panel->dataSource(), nullptr);
    EXPECT_EQ(panel->calendar(), nullptr);
    Exec(u"delete from t_transfer"_s);
    // Create returns at once while the panel counts as created, so this builds something only
    // because Destroy came before. It ends with NotifyDateChanged, which loads the month from the
    // emptied ledger without a Refresh.
    panel->Create(view.get());
    EXPECT_EQ(panel->dataSource()->MonthTotals()->days[12].expense, 0);
}

TEST_F(CalendarPanel, ScreenshotsOfMonths)
{
    AddRow(u"2025-10-06"_s, 1, 2, 52000, u"송편"_s);
    Exec(u"insert into t_dayinfo (tmonth, tday, isholi, islunar, name) values (10, 15, 1, 0, '결혼기념일')"_s);
    MemoDao::InsertMemo(2025, 10, 6, u"추석 장보기"_s, u""_s);
    Open(QDate(2025, 10, 6), QSize(1600, 1000));
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    // The days of Chuseok are red, the anniversary is named on its day, and
    // the day's pane lists its expense.
    EXPECT_TRUE(NumberHasColour(7, CCalendarCtrl::kHolidayText));
    const QPoint anniversary = CellOfDay(15);
    QString names;
    EXPECT_TRUE(cal()->CellDate(anniversary.y(), anniversary.x()).GetDayName(names));
    // Checked with contains, because the day may carry other names beside the user's own.
    EXPECT_TRUE(names.contains(u"결혼기념일"_s)) << names.toStdString();
    test::ExpectShowsWell(view.get(), {u"송편"_s});
    Shot(view.get(), u"october-2025-chuseok"_s);
    cal()->SetDate(2026, 2, 10);
    cal()->UpdateLayout();
    EXPECT_EQ(cal()->WeekRows(), 4);
    test::ExpectShowsWell(view.get());
    Shot(view.get(), u"february-2026"_s);
    // Lunar labels stop where the lunar table stops.
    cal()->SetDate(2044, 3, 10);
    EXPECT_FALSE(cal()->GetDate().HasLunarDate());
    test::ExpectShowsWell(view.get());
    Shot(view.get(), u"march-2044-no-lunar"_s);
}

// Substitute days and days whose standing changed with the law are red and
// named in the month that shows them; the days around them keep their colour.
TEST_F(CalendarPanel, HolidaysOfTheYearsLawAreRedAndNamed)
{
    const struct {
        QDate month;
        std::vector<int> red;
        std::vector<int> black;
        int namedDay;
        QString names;
        const char* shot;
    } cases[] = {
        {QDate(2025, 5, 20), {5, 6}, {1, 2, 7}, 6, u"대체공휴일"_s, "may-2025"},
        {QDate(2025, 10, 20), {3, 5, 6, 7, 8, 9}, {1, 2, 10}, 8, u"대체공휴일,재향군인의 날"_s, "october-2025"},
        {QDate(2026, 7, 20), {17}, {16, 20}, 17, u"제헌절"_s, "july-2026"},
        {QDate(2025, 7, 20), {}, {17}, 17, u"제헌절"_s, "july-2025"},
        {QDate(2026, 5, 20), {1, 5, 25}, {4, 26}, 1, u"노동절"_s, "may-2026"},
        {QDate(2027, 5, 20), {1, 3, 5}, {4, 6}, 3, u"대체공휴일,충무공탄신일"_s, "may-2027"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        for (QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            Open(c.month, size);
            cal()->clearFocus();
            QApplication::processEvents();
            for (int day : c.red)
                EXPECT_TRUE(NumberHasColour(day, CCalendarCtrl::kHolidayText)) << day;
            // The black days are plain weekdays beside the holidays. They must show the weekday
            // colour and no red at all, which catches a holiday placed a day too early or too
            // late.
            for (int day : c.black) {
                EXPECT_TRUE(NumberHasColour(day, CCalendarCtrl::kWeekdayText)) << day;
                EXPECT_FALSE(NumberHasColour(day, CCalendarCtrl::kHolidayText)) << day;
            }
            const QPoint at = CellOfDay(c.namedDay);
            QString names;
            EXPECT_TRUE(cal()->CellDate(at.y(), at.x()).GetDayName(names));
            EXPECT_EQ(names, c.names);
            Shot(view.get(), u"%1-%2x%3"_s.arg(QString::fromLatin1(c.shot)).arg(size.width()).arg(size.height()));
        }
    }
}

// The panel in the view of a window of 800x600, maximised, and smaller: the
// month title and every figure of the header show whole, the day panes end
// their memo column at their edge, and only a view smaller than the
// calendar needs scrolls.
TEST_F(CalendarPanel, TitleFiguresAndMemoColumnsShowWholeAtEverySize)
{
    // Figures as long as a household's year of card bills.
    AddRow(u"2025-03-03"_s, 0, 0, 123456789);
    // Three expenses of kinds 7, 8 and 3 add up to 262962963, so the header has nine-digit figures
    // in each of its modes.
    AddRow(u"2025-03-04"_s, 1, 7, 98765432);
    AddRow(u"2025-03-05"_s, 1, 8, 87654321);
    AddRow(u"2025-03-06"_s, 1, 3, 76543210, u"카드"_s, 1);
    AddRow(u"2025-03-07"_s, 2, 6, 65432109);
    struct Size {
        const char* name;
        QSize view;
        bool scrolls;
    };
    const Size sizes[] = {{"window 800x600", QSize(800, 530), false},
                          {"window 1024x768", QSize(1024, 690), false},
                          {"maximised on 1920x1080", QSize(1920, 980), false},
                          {"window 600x480", QSize(600, 410), true}};
    for (const Size& size : sizes) {
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(size.name) + " mode " + std::to_string(mode));
            // Set before Open, so that the header texts of this mode take part in the first layout
            // and in the calendar's least size.
            iCalMode.Set(mode);
            Open(QDate(2025, 3, 10), size.view);
            CCalendarCtrl* c = cal();
            c->repaint();
            // When the figures change the calendar's least size, a layout request reaches the page
            // and the panel lays itself out again. It has to be delivered before anything is
            // measured.
            QApplication::processEvents();
            const QRect calRect = c->rect();
            const QRect header(0, 0, c->width(), c->HeaderHeight());

            // The title: whole, in the header, clear of the buttons and boxes.
            const QRect title = c->YearRect().united(c->MonthRect());
            EXPECT_TRUE(header.contains(title));
            EXPECT_GE(c->TitleArea().width(), c->TitleTextWidth());
            for (const QRect& other : {c->PrevButtonRect(), c->TodayButtonRect(), c->NextButtonRect(),
                                       c->TotalBoxRect(1), c->TotalBoxRect(2)})
                EXPECT_FALSE(title.intersects(other));
            // The boxes of figures: inside the header, clear of the buttons,
            // their right frame drawn (nothing clipped off their right).
            const QImage image = c->grab().toImage();
            for (int box : {1, 2}) {
                const QRect b = c->TotalBoxRect(box);
                EXPECT_TRUE(header.contains(b)) << box;
                for (const QRect& button : {c->PrevButtonRect(), c->TodayButtonRect(), c->NextButtonRect()})
                    EXPECT_FALSE(b.intersects(button)) << box;
                // The box's right frame must be black at its very last column; a box cut off at
                // the right would show another colour there.
                EXPECT_EQ(image.pixel(b.right(), b.center().y()) & 0xFFFFFF, 0u) << box;
            }
            // The grid below the header.
            EXPECT_EQ(c->RowEdges()[0], c->HeaderHeight() + c->WeekdayRowHeight());
            EXPECT_EQ(c->RowEdges()[c->WeekRows()], calRect.height());

            // Scrolls only when the view is smaller than the calendar needs.
            QScrollArea* scroll = panel->scrollArea();
            const bool bars = scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible();
            EXPECT_EQ(bars, size.scrolls);
            EXPECT_GE(c->width(), c->minimumSizeHint().width());
            EXPECT_GE(c->height(), c->minimumSizeHint().height());
            if (!size.scrolls) {
                // With no bars the page is exactly as large as the view; with bars it grows to the
                // calendar's least size plus the panes.
                EXPECT_EQ(panel->page()->size(), size.view);
            }

            // The panes' memo columns end at the panes' edges.
            for (CIncomeWnd* pane : {panel->incomePane(), panel->spendingPane()}) {
                QHeaderView* h = pane->list()->horizontalHeader();
                const int last = h->count() - 1;
                // The end of the last column is its start in the viewport plus its width. It may
                // fall 1 pixel short of the edge but not go beyond it, so there is neither a gap
                // nor a sideways scroll.
                const int end = h->sectionViewportPosition(last) + h->sectionSize(last);
                EXPECT_EQ(h->model()->headerData(last, Qt::Horizontal).toString(), u"메모"_s);
                EXPECT_LE(end, pane->list()->viewport()->width()) << pane->objectName().toStdString();
                EXPECT_GE(end, pane->list()->viewport()->width() - 1) << pane->objectName().toStdString();
                EXPECT_GE(h->sectionSize(last), h->fontMetrics().horizontalAdvance(u"메모"_s));
            }
            if (mode == 1)
                Shot(view.get(), u"size-"_s + QString::number(size.view.width()) + u'x' +
                                     QString::number(size.view.height()));
        }
    }
    // Puts the shared mode back for the tests that follow.
    iCalMode.Set(0);
}

// The day's figures are the calendar's point: at every size a window takes
// on a screen of 800x600 (maximised, and a month of six weeks) and larger,
// each amount shows whole, inside its day, its lines apart; where the
// designed lines fit, they are drawn as designed.
TEST_F(CalendarPanel, DayFiguresShowWholeAtEverySize)
{
    AddRow(u"2025-03-10"_s, 0, 0, 3200000);
    AddRow(u"2025-03-10"_s, 1, 2, 113500);
    AddRow(u"2025-03-10"_s, 2, 5, 100000);
    AddRow(u"2025-03-15"_s, 0, 0, 12345000);
    AddRow(u"2025-03-15"_s, 1, 2, 1250000);
    AddRow(u"2025-03-01"_s, 1, 2, 98765); // 삼일절, a named day
    AddRow(u"2025-03-31"_s, 2, 6, 500000);
    MemoDao::InsertMemo(2025, 3, 10, u"월급날"_s, u""_s);
    struct Size {
        const char* name;
        QDate month; // March 2025 has six weeks, December 2026 five
        QSize view;
        bool designed;
    };
    const Size sizes[] = {
        {"maximised on 800x600, five weeks", QDate(2026, 12, 10), QSize(800, 496), false},
        {"maximised on 800x600, six weeks", QDate(2025, 3, 10), QSize(800, 496), false},
        {"window 1024x768", QDate(2025, 3, 10), QSize(1024, 660), false},
        {"maximised on 1920x1080", QDate(2025, 3, 10), QSize(1920, 960), true},
    };
    // Both months are in the ledger before the loop, and whichever is opened supplies the figures.
    // March has 3 + 2 + 1 + 1 = 7 amounts, December 3 + 2 = 5, hence the lower bound of 5 after
    // the cells.
    AddRow(u"2026-12-10"_s, 0, 0, 3200000);
    AddRow(u"2026-12-10"_s, 1, 2, 113500);
    AddRow(u"2026-12-10"_s, 2, 5, 100000);
    AddRow(u"2026-12-15"_s, 0, 0, 12345000);
    AddRow(u"2026-12-15"_s, 1, 2, 1250000);
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        Open(size.month, size.view);
        CCalendarCtrl* c = cal();
        c->repaint();
        QApplication::processEvents();
        int checked = 0;
        for (int r = 0; r < c->WeekRows(); ++r) {
            for (int col = 0; col < 7; ++col) {
                const CalendarCell& cell = c->Cell(r, col);
                if (cell.entryCount == 0)
                    continue;
                const CKoreanDate d = c->CellDate(r, col);
                SCOPED_TRACE(d.GetDay(1));
                // Indexing by day of the month is right only because cells of neighbouring months
                // have no entries and were passed over above.
                const _tagCalDayData& data = panel->dataSource()->MonthTotals()->days[d.GetDay(1)];
                EXPECT_EQ(cell.scrollShown, 0);
                const QList<EntryLine> lines = c->CellEntryLines(r, col);
                QStringList amounts;
                // The lines are expected in the order income, expense, transfer, with zero sums
                // left out: the 15th has two lines, the 10th three.
                for (double v : {data.income, data.expense, data.transfer}) {
                    if (v != 0)
                        amounts << FormatMoney(v);
                }
                // Stops the test on a different count, since the loop below uses one index for
                // both lists.
                ASSERT_EQ(lines.size(), amounts.size());
                const QFontMetrics fm(c->Look().font);
                for (int i = 0; i < lines.size(); ++i) {
                    const EntryLine& l = lines[i];
                    EXPECT_EQ(l.amount, amounts[i]);
                    // Measured with the font the calendar chose for this size, which may be
                    // smaller than the designed one.
                    EXPECT_GE(l.amountRect.width(), fm.horizontalAdvance(l.amount)) << l.amount.toStdString();
                    EXPECT_TRUE(cell.entryRect.contains(l.amountRect)) << l.amount.toStdString();
                    // An empty rectangle means that the part was dropped for want of room, which
                    // is allowed; the amount itself must be there.
                    if (!l.iconRect.isEmpty()) {
                        EXPECT_TRUE(cell.entryRect.contains(l.iconRect));
                        EXPECT_FALSE(l.iconRect.intersects(l.amountRect));
                    }
                    if (!l.labelRect.isEmpty()) {
                        EXPECT_FALSE(l.labelRect.intersects(l.amountRect));
                    }
                    if (i > 0) {
                        // QRect::bottom() is the last row inside the rectangle, so this allows two
                        // lines to share one pixel row but not more.
                        EXPECT_GE(l.amountRect.top(), lines[i - 1].amountRect.bottom());
                    }
                    ++checked;
                }
            }
        }
        EXPECT_GE(checked, 5);
        if (size.designed) {
            // On the large screen nothing may be shrunk: line height, words, icons, entry height
            // and day header are the designed ones.
            EXPECT_EQ(c->Look().lineHeight, 16);
            EXPECT_TRUE(c->Look().words);
            EXPECT_TRUE(c->Look().icons);
            EXPECT_EQ(c->EntryHeight(), CCalendarCtrl::kEntryHeight);
            EXPECT_FALSE(c->CompactDayHeader());
        }
        Shot(view.get(), u"figures-%1x%2-%3"_s.arg(size.view.width()).arg(size.view.height()).arg(c->WeekRows()));
    }
}

// The day number, the lunar date and the day's names never run into each
// other, from a calendar of 300 pixels (a window of 600x540) to a wide
// screen; the lunar date, where shown, is whole and a little away from the
// number, and on a wide screen every one of the month's is shown.
TEST_F(CalendarPanel, DayNumberAndLunarDateStayApartAtEverySize)
{
    struct Size {
        const char* name;
        QSize view;
        bool allLunar;
    };
    const Size sizes[] = {
        {"window 600x540", QSize(600, 430), false},
        {"maximised on 800x600", QSize(800, 496), false},
        {"window 1024x768", QSize(1024, 660), false},
        {"maximised on 1920x1080", QSize(1920, 960), true},
    };
    for (const QDate month : {QDate(2026, 12, 18), QDate(2025, 10, 6)}) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(size.name) + " " + month.toString(Qt::ISODate).toStdString());
            Open(month, size.view);
            CCalendarCtrl* c = cal();
            c->repaint();
            QApplication::processEvents();
            const QFontMetrics labelFm(c->LabelFont());
            int lunarShown = 0, lunarDays = 0;
            for (int r = 0; r < c->WeekRows(); ++r) {
                for (int col = 0; col < 7; ++col) {
                    const DayHeaderParts parts = c->DayHeader(r, col);
                    const QRect inner = c->Cell(r, col).cellRect.adjusted(2, 2, -2, -2);
                    const CKoreanDate d = c->CellDate(r, col);
                    SCOPED_TRACE(d.GetDay(1));
                    EXPECT_TRUE(inner.contains(parts.number));
                    // Counts the labels due in the whole grid, grey days included, as the base for
                    // the comparison on the wide screen.
                    if (!LunarLabel(d).isEmpty())
                        ++lunarDays;
                    // In a narrow cell the lunar date may be left out, but once shown it must be
                    // complete and clear of the number.
                    if (!parts.lunar.isEmpty()) {
                        ++lunarShown;
                        EXPECT_EQ(parts.lunarText, LunarLabel(d));
                        EXPECT_TRUE(inner.contains(parts.lunar));
                        EXPECT_GE(parts.lunar.width(), labelFm.horizontalAdvance(parts.lunarText));
                        EXPECT_FALSE(parts.lunar.intersects(parts.number));
                        if (parts.lunar.top() <= parts.number.bottom()) {
                            // The gap matters only when the two share a line; a lunar date placed
                            // below the number may start further left. A difference of 5 leaves 4
                            // free pixels, because right() is the last column inside.
                            EXPECT_GE(parts.lunar.left() - parts.number.right(), 5) << "too close to the number";
                        }
                    }
                    if (!parts.names.isEmpty()) {
                        EXPECT_TRUE(inner.contains(parts.names));
                        EXPECT_GE(parts.names.width(), labelFm.horizontalAdvance(parts.namesText));
                        EXPECT_FALSE(parts.names.intersects(parts.number));
                        EXPECT_FALSE(parts.names.intersects(parts.lunar));
                    }
                }
            }
            // Without this, 0 shown of 0 due would pass as everything shown.
            ASSERT_GT(lunarDays, 0);
            if (size.allLunar) {
                EXPECT_EQ(lunarShown, lunarDays);
            }
            Shot(view.get(), u"day-header-%1x%2-%3"_s.arg(size.view.width()).arg(size.view.height()).arg(month.month()));
        }
    }
}

// The calendar's right edge is the splitter between it and the day panes:
// dragged with the mouse, the panes take the width from the pointer to the
// view's right edge, kept within 0 .. width - 20 (so that the edge can
// always be grabbed again), and the width is stored for the next start.
TEST_F(CalendarPanel, DraggingTheRightEdgeSizesAndStoresTheSidePanes)
{
    Open(QDate(2026, 12, 18), QSize(1000, 600));
    const int w = view->width();
    ASSERT_EQ(panel->sideWidth, 300);
    // The edge dragged to the left (wider panes), then to the right, past
    // where the edge was (narrower panes).
    const int y = cal()->height() / 2;
    // Pressed 2 pixels inside the right edge, where the calendar takes the press for the splitter
    // and not for a day.
    QTest::mousePress(cal(), Qt::LeftButton, Qt::NoModifier, QPoint(cal()->width() - 2, y));
    for (const int side : {400, 250}) {
        SCOPED_TRACE(side);
        // The panel reads the pointer from QCursor::pos() and not from the mouse event, so the
        // real cursor has to be moved before the move event is sent.
        QCursor::setPos(view->mapToGlobal(QPoint(w - side, y)));
        QTest::mouseMove(cal(), cal()->mapFromGlobal(QCursor::pos()));
        // The drag reaches the panel through a queued connection, after the mouse event is done,
        // so the width changes only once events are processed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->sideWidth == side; }));
        EXPECT_EQ(GetIniInt(u"main"_s, u"LastPos"_s, -1), side);
        // The income pane takes the top third, 600 / 3 = 200 pixels, and starts where the calendar
        // ends.
        EXPECT_EQ(panel->incomePane()->geometry(), QRect(w - side, 0, side, 200));
        EXPECT_EQ(cal()->width(), w - side);
        // The panes' toolbars fit their buttons to the new width.
        for (CIncomeWnd* pane : {panel->incomePane(), panel->spendingPane()}) {
            auto* more = pane->toolBar()->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
            // This button is Qt's own and appears when a toolbar overflows. It may not exist at
            // all, and the bar needs a moment to lay itself out again, hence the wait.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !more || !more->isVisible(); })) << pane->objectName().toStdString();
        }
        Shot(view.get(), u"splitter-dragged-%1"_s.arg(side));
    }
    QTest::mouseRelease(cal(), Qt::LeftButton, Qt::NoModifier, cal()->mapFromGlobal(QCursor::pos()));

    // Beyond the right edge the panes vanish; beyond the left edge the
    // calendar keeps 20 pixels.
    const struct {
        int x;
        int side;
    } drags[] = {{w - 400, 400}, {w + 40, 0}, {-30, w - 20}, {w, 0}, {20, w - 20}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.x);
        // The width is the view's 1000 less x, kept within 0 and 980. x = 1040 gives -40 and so 0,
        // x = -30 gives 1030 and so 980, and x = 20 gives exactly 980.
        panel->OnSplitterDragAt(d.x);
        EXPECT_EQ(panel->sideWidth, d.side);
        EXPECT_EQ(GetIniInt(u"main"_s, u"LastPos"_s, -1), d.side);
    }

    // The stored width is the next panel's; a stored negative width reads
    // back as 0.
    panel->OnSplitterDragAt(w - 350);
    // The constructor alone reads the stored width, so a temporary panel that is never created is
    // enough.
    EXPECT_EQ(CPanelCal().sideWidth, 350);
    // Written directly, because a drag stores no value below 0.
    WriteIniInt(u"main"_s, u"LastPos"_s, -40);
    EXPECT_EQ(CPanelCal().sideWidth, 0);
}

// The day panes are narrow (300 pixels by default, less when the user
// drags): every button of their toolbars is on show, none behind a »
// button; labels go where they fit.
TEST_F(CalendarPanel, PaneButtonsAreAllOnShowInANarrowPane)
{
    for (const int side : {300, 220, 500}) {
        // Stored before Open, because the panel reads its width while it is constructed.
        WriteIniInt(u"main"_s, u"LastPos"_s, side);
        Open(QDate(2026, 12, 18), QSize(800, 496));
        for (CIncomeWnd* pane : {panel->incomePane(), panel->spendingPane()}) {
            SCOPED_TRACE(std::to_string(side) + " " + pane->objectName().toStdString());
            QToolBar* bar = pane->toolBar();
            ASSERT_NE(bar, nullptr);
            auto* more = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !more || !more->isVisible(); }));
            // Set by the first button without a label. From then on a labelled button fails:
            // labels may be dropped from the end of the bar but not from its middle.
            bool iconOnly = false;
            for (QAction* a : bar->actions()) {
                auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                ASSERT_NE(b, nullptr);
                EXPECT_TRUE(b->isVisible()) << a->text().toStdString();
                // A button's geometry is in the toolbar's coordinates, so it can be compared with
                // the bar's own rectangle to show that nothing is cut off.
                EXPECT_TRUE(bar->rect().contains(b->geometry())) << a->text().toStdString();
                // Labels first, then icons alone.
                if (b->toolButtonStyle() == Qt::ToolButtonIconOnly)
                    iconOnly = true;
                else
                    EXPECT_FALSE(iconOnly) << a->text().toStdString();
            }
        }
        Shot(view.get(), u"panes-%1"_s.arg(side));
    }
}

} // namespace
