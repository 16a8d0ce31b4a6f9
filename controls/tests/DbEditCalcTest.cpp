#include "controls/DateCalc.h"
#include "controls/DbEdit.h"
#include "controls/PeriodNav.h"
#include "controls/tests/ControlsTestUtil.h"
#include "core/Amount.h"
#include "core/Settings.h"
#include "testsupport/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QSpinBox>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

struct EditFixture : ::testing::Test {
    QWidget host;
    CDbEdit* edit = nullptr;
    void SetUp() override
    {
        edit = new CDbEdit(&host);
        edit->setGeometry(10, 10, 200, 24);
        host.resize(300, 100);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        edit->setFocus();
    }
    void Type(const QString& s) { QTest::keyClicks(edit, s); }
    void Keypad(Qt::Key key) { QTest::keyClick(edit, key, Qt::KeypadModifier); }
};

TEST_F(EditFixture, GroupsDigitsAsTheUserTypes)
{
    const char* expect[] = {"1", "12", "123", "1,234", "12,345", "123,456", "1,234,567"};
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(edit, char('1' + i));
        EXPECT_EQ(edit->text(), QString::fromLatin1(expect[i]));
        EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    }
    // Typing in the middle keeps the caret behind the typed digit.
    edit->setCursorPosition(1);
    QTest::keyClick(edit, '9');
    EXPECT_EQ(edit->text(), u"19,234,567"_s);
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(EditFixture, SignDecimalsAndFilter)
{
    Type(u"-"_s);
    EXPECT_EQ(edit->text(), u"-"_s);
    Type(u"5"_s);
    EXPECT_EQ(edit->text(), u"-5"_s);
    edit->clear();
    const char* steps[] = {"1", "1.", "1.0", "1.05"};
    const char* keys = "1.05";
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(edit, keys[i]);
        EXPECT_EQ(edit->text(), QString::fromLatin1(steps[i]));
    }
    edit->clear();
    Type(u"1a 2b"_s);
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, u"원"_s, Qt::NoModifier);
    Type(u"3"_s);
    EXPECT_EQ(edit->text(), u"123"_s);
    edit->SetText(u"1000"_s);
    EXPECT_EQ(edit->text(), u"1,000"_s);
    edit->SetText(u","_s);
    EXPECT_EQ(edit->text(), u"0"_s);
}

// Regrouping never changes the number typed: one that a double would show
// otherwise (too long for a double, past 2^53, more decimals than the
// display keeps) keeps its digits, only regrouped, for the owner's amount
// rule to refuse; it is never read as 0, and keypad plus leaves it alone.
TEST_F(EditFixture, ANumberADoubleWouldChangeKeepsItsDigits)
{
    const sorami::test::TypedAmount huge = sorami::test::TooLongForADouble();
    const struct {
        QString typed;
        QString shown;
    } cases[] = {
        {huge.typed, huge.grouped},
        {u"-"_s + huge.typed, u"-"_s + huge.grouped},
        {u"12345678901234567"_s, u"12,345,678,901,234,567"_s},
        {u"0.1234567"_s, u"0.1234567"_s},
        {u"1000000000000000"_s, u"1,000,000,000,000,000"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        edit->clear();
        Type(c.typed);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    }
    edit->SetText(huge.typed);
    EXPECT_EQ(edit->text(), huge.grouped);
    EXPECT_FALSE(sorami::IsAmountInRange(edit->GetAmount()));
    edit->end(false);
    Keypad(Qt::Key_Plus);
    EXPECT_EQ(edit->text(), huge.grouped);
}

// What the owner's amount rule then makes of what was typed: the "e" of a
// number in exponent form stays, so that 1e16 is refused rather than taken
// as 116; with cents the bound is 10^13, and a longer number keeps its
// digits for the rule to refuse rather than showing a double's .875.
TEST_F(EditFixture, TypedNumbersReachTheAmountRuleAsTyped)
{
    const struct {
        int dollar;
        const char* typed;
        const char* shown;
        bool accepted;
    } cases[] = {
        {0, "1e16", "1e16", false},
        {0, "1e+16", "1e+16", false},
        {0, "1.5e3", "1.5e3", true},
        {0, "-2E-3", "-2E-3", true},
        {0, "e5", "5", true},        // no digit before it: no exponent
        {0, "1ee5", "1e5", true},    // one exponent only
        {0, "1x2", "12", true},      // other letters still vanish
        {0, "12e", "12e", false},    // an exponent without digits
        {0, "1234e5", "1,234e5", false}, // grouped before the "e" came: refused, not 12,345
        {1, "9999999999999.99", "9,999,999,999,999.99", true},
        {1, "999999999999999.99", "999,999,999,999,999.99", false},
        {1, "10000000000000.01", "10,000,000,000,000.01", false},
        {0, "999999999999999", "999,999,999,999,999", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        sorami::bDollorDot.Set(c.dollar);
        edit->clear();
        Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(sorami::IsAmountTextInRange(edit->text()), c.accepted);
    }
}

TEST_F(EditFixture, KeypadShortcuts)
{
    Keypad(Qt::Key_Plus);
    EXPECT_EQ(edit->text(), u"10,000"_s);
    edit->SetText(u"20,000"_s);
    Keypad(Qt::Key_Plus);
    EXPECT_EQ(edit->text(), u"20,000"_s);
    edit->SetText(u"5"_s);
    edit->end(false);
    Keypad(Qt::Key_Plus);
    EXPECT_EQ(edit->text(), u"50,000"_s);
    // The main keyboard's + is only dropped.
    edit->SetText(u"5"_s);
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Plus);
    EXPECT_EQ(edit->text(), u"5"_s);

    struct {
        const char* before;
        const char* after;
    } divide[] = {{"", "1,000"}, {"0", "1,000"}, {"3", "3,000"}, {"12", "1,200"}, {"123", "123"}};
    for (auto& c : divide) {
        edit->SetText(QString::fromLatin1(c.before));
        edit->end(false);
        Keypad(Qt::Key_Slash);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after)) << c.before;
    }
}

// The calculator opened by keypad multiply: a confirmed value replaces the
// text, an error or a cancel leaves it.
TEST_F(EditFixture, CalculatorFromKeypadMultiply)
{
    struct Step {
        const char* typed;
        Qt::Key end;
        const char* result;
    };
    const Step steps[] = {
        {"600*9+1200-(200*3)", Qt::Key_Return, "6,000"},
        {"10/0", Qt::Key_Return, "6,000"},
        {"10/(5-5)", Qt::Key_Return, "6,000"},
        {"2+", Qt::Key_Return, "6,000"},
        {"", Qt::Key_Return, "6,000"},
        {"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "9999999999999999*10", Qt::Key_Return, "6,000"},
        // Malformed input confirms nothing (it used to give 2 and 1.2).
        {"1?2:3(4", Qt::Key_Return, "6,000"},
        {"1.2.3", Qt::Key_Return, "6,000"},
        {"1,200*3", Qt::Key_Escape, "6,000"},
        {"1,200*3", Qt::Key_Return, "3,600"},
    };
    int shots = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CDlgCalc*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->pos(), edit->mapToGlobal(QPoint(0, edit->height() - 1 + 2)));
            QTest::keyClicks(dlg->Edit(), QString::fromLatin1(s.typed));
            if (shots++ == 0)
                ctltest::SaveShot(dlg, u"CDlgCalc"_s);
            if (QByteArray(s.typed) == "10/0" || QByteArray(s.typed) == "1?2:3(4" || QByteArray(s.typed) == "1.2.3") {
                EXPECT_EQ(dlg->ResultLabel()->text(), u"Error"_s);
            }
            if (QByteArray(s.typed).startsWith("600")) {
                EXPECT_EQ(dlg->ResultLabel()->text(), u"= 6,000"_s);
            }
            QTest::keyClick(dlg->Edit(), s.end);
        });
        Keypad(Qt::Key_Asterisk);
        EXPECT_EQ(edit->text(), QString::fromLatin1(s.result));
        EXPECT_FALSE(edit->IsCalcOpen());
    }
}

TEST(DlgCalc, ClosesOnlyThroughItsKeysAndButton)
{
    CDlgCalc dlg(100, 100, 300, 124);
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(dlg.Edit(), u"1 ? 2 : 3"_s);
        EXPECT_EQ(dlg.ResultLabel()->text(), u"= 2"_s);
        QTest::mouseClick(dlg.Item<QWidget>(CalcId::Close), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), CDialog::IDCANCEL);
    EXPECT_EQ(dlg.m_rcTarget, QRect(QPoint(100, 100), QPoint(300, 124)));
}

TEST(DlgCal, PicksAClickedDayOrToday)
{
    sorami::test::PinnedClock clock(QDate(2024, 5, 17));
    {
        CDlgCal dlg;
        EXPECT_EQ(dlg.SelectedDate(), QDate(2024, 5, 17));
        dlg.m_nYear = 2023;
        dlg.m_nMonth = 2;
        dlg.m_nDay = 10;
        QTimer::singleShot(0, [&] {
            QCalendarWidget* cal = dlg.Calendar();
            EXPECT_EQ(cal->selectedDate(), QDate(2023, 2, 10));
            ctltest::SaveShot(&dlg, u"CDlgCal"_s);
            QTest::keyClick(cal, Qt::Key_Return); // Enter does nothing
            EXPECT_TRUE(dlg.isVisible());
            cal->showNextMonth();                  // moving between months keeps it open
            EXPECT_TRUE(dlg.isVisible());
            auto* view = cal->findChild<QTableView*>(u"qt_calendar_calendarview"_s);
            ASSERT_NE(view, nullptr);
            // find the cell of March 15
            for (int r = 0; r < view->model()->rowCount(); ++r)
                for (int c = 0; c < view->model()->columnCount(); ++c) {
                    const QModelIndex i = view->model()->index(r, c);
                    if (i.data().toString() == u"15"_s && r > 1 && r < 5) {
                        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
                        return;
                    }
                }
        });
        ASSERT_EQ(dlg.DoModal(), CDialog::IDOK);
        EXPECT_EQ(dlg.SelectedDate(), QDate(2023, 3, 15));
    }
    {
        CDlgCal dlg;
        dlg.m_nYear = 2020;
        QTimer::singleShot(0, [&] { QTest::mouseClick(dlg.Item<QWidget>(CalId::Today), Qt::LeftButton); });
        ASSERT_EQ(dlg.DoModal(), CDialog::IDOK);
        EXPECT_EQ(dlg.SelectedDate(), QDate(2024, 5, 17));
    }
    {
        CDlgCal dlg;
        dlg.m_nYear = 2020;
        QTimer::singleShot(0, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
        ASSERT_EQ(dlg.DoModal(), CDialog::IDCANCEL);
        EXPECT_EQ(dlg.m_nYear, 2020);
    }
}

// Opens the picker of a period field holding `before`, as its ".." does, and
// drives it with `drive` once it is active; whatever that leaves, the picker
// does not stay open. Gives whether a date was picked and the field's text.
struct FieldPick {
    bool picked = false;
    QString field;
};

// The period field's id, as a screen's start date field carries it.
enum class FieldId : int { Start = 1082 };
constexpr ControlId kField = FieldId::Start;

FieldPick PickForField(const QString& before, const std::function<void(CDlgCal&)>& drive)
{
    QWidget host;
    auto* field = new QLineEdit(&host);
    field->setObjectName(IdName(kField));
    field->setText(before);
    host.show();
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CDlgCal*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        const std::unique_ptr<void, std::function<void(void*)>> closer(dlg, [dlg](void*) {
            if (dlg->isVisible())
                dlg->reject();
        });
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        drive(*dlg);
    });
    FieldPick out;
    out.picked = sorami::ui::PickDateForEdit(&host, kField);
    out.field = field->text();
    return out;
}

// A period's ".." as the user meets it: the picker opens on the field's
// date; what is typed over the calendar starts from that date, and Enter
// takes it (a year alone keeps the field's month and day); Enter after the
// arrow keys takes the day they reached; typing that makes no date leaves
// the picker open on the field's date.
TEST(DlgCal, OpensOnTheFieldsDateAndEnterTakesWhatWasTyped)
{
    sorami::test::PinnedClock clock(QDate(2026, 12, 17));
    const struct {
        const char* keys; // typed over the calendar; '>' is the right arrow
        const char* field; // the field afterwards
        bool stillOpen;    // Enter left the picker open (then closed with Escape)
    } cases[] = {
        {"2025", "2025-03-15", false}, {"25", "2025-03-15", false},  {"2031", "2031-03-15", false},
        {">", "2024-03-16", false},     {">>>", "2024-03-18", false}, {"", "2024-03-15", false},
        {"202507", "2024-03-15", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        bool openedOnField = false, leftOpen = false;
        const FieldPick pick = PickForField(u"2024-03-15"_s, [&](CDlgCal& dlg) {
            QCalendarWidget* cal = dlg.Calendar();
            openedOnField = cal->selectedDate() == QDate(2024, 3, 15) && cal->yearShown() == 2024 && cal->monthShown() == 3;
            // The keys go where the user's go: the calendar has the focus.
            QWidget* view = QApplication::focusWidget();
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(cal->isAncestorOf(view));
            for (const char* k = c.keys; *k; ++k) {
                if (*k == '>')
                    QTest::keyClick(view, Qt::Key_Right);
                else
                    QTest::keyClicks(view, QString(QChar(*k)));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            leftOpen = dlg.isVisible();
            if (leftOpen) {
                EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 15));
                QTest::keyClick(&dlg, Qt::Key_Escape);
            }
        });
        EXPECT_TRUE(openedOnField);
        EXPECT_EQ(leftOpen, c.stillOpen);
        EXPECT_EQ(pick.picked, !c.stillOpen);
        EXPECT_EQ(pick.field, QString::fromLatin1(c.field));
    }
}

// The year typed in the calendar's own year box (a click on the year in its
// title) is what Enter takes, with the field's month and day; a year box
// left empty leaves the picker on the field's date, which the next Enter
// takes.
TEST(DlgCal, EnterInTheYearBoxTakesTheTypedYear)
{
    sorami::test::PinnedClock clock(QDate(2026, 12, 17));
    const struct {
        const char* before; // the field's date
        const char* typed;  // over the year box's selected text
        const char* field;  // the field afterwards
    } cases[] = {{"2024-03-15", "2017", "2017-03-15"},
                 {"2024-03-15", "2031", "2031-03-15"},
                 {"2024-03-15", "", "2024-03-15"},
                 {"2024-02-29", "2023", "2023-02-28"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        bool boxShown = false;
        const FieldPick pick = PickForField(QString::fromLatin1(c.before), [&](CDlgCal& dlg) {
            QCalendarWidget* cal = dlg.Calendar();
            auto* yearButton = cal->findChild<QToolButton*>(u"qt_calendar_yearbutton"_s);
            ASSERT_NE(yearButton, nullptr);
            QTest::mouseClick(yearButton, Qt::LeftButton);
            auto* box = cal->findChild<QSpinBox*>(u"qt_calendar_yearedit"_s);
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible() && box->hasFocus(); }));
            boxShown = true;
            QWidget* typingInto = QApplication::focusWidget();
            if (*c.typed)
                QTest::keyClicks(typingInto, QString::fromLatin1(c.typed));
            else
                QTest::keyClick(typingInto, Qt::Key_Backspace);
            QTest::keyClick(typingInto, Qt::Key_Return);
            if (dlg.isVisible())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_TRUE(boxShown);
        EXPECT_EQ(pick.field.toStdString(), c.field);
    }
}

} // namespace
