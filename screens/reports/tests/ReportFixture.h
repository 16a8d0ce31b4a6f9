/*
 * Builds a known ledger for the report tests and gives them helpers that drive the report panel
 * through real mouse events. SetUp opens a new user's ledger, empties four of its tables and fills
 * them through Item and Tx. A test then calls Open, picks a kind with PickKind and reads the list
 * back through RowTexts, Column or FindRow. Requests to view a category's transactions don't open
 * a view: they are collected in details, and detailAnswer decides the reply.
 */
#pragma once
// Shared set-up of the report screens' tests: a logged-in ledger made by
// the test with its own categories, accounts and transactions, the clock
// pinned to 2026-06-15 (accounting months start on the 1st), scripted
// menus, boxes and the category transactions view.

#include "screens/login/tests/LoginTestFixture.h"

#include "screens/Services.h"
#include "screens/reports/DlgReport.h"

#include "DB/SMDao.h"
#include "controls/PeriodNav.h"
#include "controls/DbListCtrl.h"
#include "core/AppServices.h"

#include <QHeaderView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

namespace sorami::test {

using namespace Qt::Literals::StringLiterals;

class ReportScreenTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        clock = std::make_unique<PinnedClock>(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
        ScriptedMessageBox quiet;
        ASSERT_TRUE(GetDB()->OpenUserDb(u"alice"_s, QString(), HashPassword(u"pass1"_s)));
        // Rows that refer to others go first: transactions name categories and accounts, and
        // accounts name their type. The rows below can then use fixed keys.
        for (const char* table : {"t_transfer", "t_item", "t_account", "t_acctype"})
            ASSERT_TRUE(ExecDML(u"delete from "_s + QLatin1String(table)));
        // expense: 식비(식당, 장보기), 교통(버스), 주거(월세, unused);
        // income: 급여(월급); transfer: 저축이체(적금)
        Item(10, -1, 0, u"식비"_s, 1);
        // The second argument is the parent's key, -1 for a top category, so 식당 (11) sits under 식비
        // (10).
        Item(11, 10, 0, u"식당"_s, 1);
        Item(12, 10, 0, u"장보기"_s, 2);
        Item(20, -1, 0, u"교통"_s, 2);
        Item(21, 20, 0, u"버스"_s, 1);
        Item(30, -1, 0, u"주거"_s, 3);
        Item(31, 30, 0, u"월세"_s, 1);
        Item(40, -1, 1, u"급여"_s, 1);
        Item(41, 40, 1, u"월급"_s, 1);
        Item(50, -1, 2, u"저축이체"_s, 1);
        Item(51, 50, 2, u"적금"_s, 1);
        ASSERT_TRUE(ExecDML(u"insert into t_acctype (at_key, at_name, at_type, at_order) values (1, '은행', 4, 0)"_s));
        ASSERT_TRUE(ExecDML(u"insert into t_account (a_key, a_kind, a_name, a_money) values (1, 1, '월급통장', 2500000)"_s));
        ASSERT_TRUE(ExecDML(u"insert into t_account (a_key, a_kind, a_name, a_money) values (2, 1, '마이너스', -300000)"_s));
        // June 2026 (this accounting month)
        Tx(u"2026-06-03"_s, 11, 1, 2, 12000, u"점심"_s);
        // With the row above, 식비 comes to 12,000 + 1,234,500 = 1,246,500 for June. 교통 has 1,250,
        // so June's expenses total 1,247,750. Tests compare against such sums, so changing an
        // amount here changes what they must expect.
        Tx(u"2026-06-05"_s, 12, 1, 7, 1234500);
        Tx(u"2026-06-10"_s, 21, 1, 2, 1250, QString(), 1);
        Tx(u"2026-06-01"_s, 41, 0, 0, 3000000);
        Tx(u"2026-06-20"_s, 51, 2, 6, 500000);
        // earlier
        Tx(u"2026-03-15"_s, 11, 1, 3, 40000);
        // This row and the next two fall outside June and must not enter that month's figures;
        // 2025-12-31 is the last day of the year before.
        Tx(u"2026-05-20"_s, 21, 1, 2, 2500);
        Tx(u"2025-12-31"_s, 11, 1, 2, 5000);
        Tx(u"2025-07-07"_s, 51, 2, 6, 100000);
        ui::SetDatePicker(nullptr);
        // The request is recorded before the answer is worked out. detailAnswer is looked up at
        // each call, so a test may set it after opening the panel; while it is unset the reply is
        // false.
        services->transList.categoryView = [this](QWidget*, const screens::TransDetailRequest& r) {
            details.append(r);
            return detailAnswer ? detailAnswer() : false;
        };
    }
    void TearDown() override
    {
        // Undone in reverse order of SetUp: the clock was made after the base set-up, so it goes
        // before the base is torn down.
        clock.reset();
        LoginDialogTest::TearDown();
    }

    static void Item(int key, int high, int kind, const QString& name, int order)
    {
        ASSERT_TRUE(ExecDML(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values (?,?,?,?,?)"_s,
                            {key, high, kind, order, name}));
    }
    // The type codes differ from Item's kinds: an expense is kind 0 but type 1, income is kind 1
    // but type 0, and a transfer is 2 in both. Every row uses account 1 on both sides.
    static void Tx(const QString& date, int low, int type, int property, double money, const QString& memo = {},
                   int card = 0)
    {
        ASSERT_TRUE(ExecDML(u"insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype, "
                            "t_card) values (?,?,?,?,?,?,?,?,?)"_s,
                            {date, low, memo, 1, 1, money, type, property, card}));
    }

    // The panel, shown, as the panel host makes it (with the program's
    // report kinds unless given others).
    std::unique_ptr<screens::CDlgReport> Open(QSize size = QSize(1100, 650),
                                     std::span<const reports::ReportKind> kinds = reports::ReportKinds())
    {
        auto dlg = std::make_unique<screens::CDlgReport>(nullptr, kinds);
        dlg->resize(size);
        dlg->show();
        // Handles the pending show and layout events, so that clicks worked out from widget
        // geometry land where they should.
        QApplication::processEvents();
        return dlg;
    }
    // Picks a report kind as the user does: a click on its line.
    static void PickKind(screens::CDlgReport& dlg, int position)
    {
        auto* kinds = dlg.Item<QListWidget>(screens::ReportId::Kinds);
        // The rectangle is in viewport coordinates, so the click is sent to the viewport and not
        // to the list itself.
        const QRect r = kinds->visualItemRect(kinds->item(position));
        QTest::mouseClick(kinds->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(dlg.Position(), position);
    }
    static void Click(CDialog& dlg, screens::ReportId id) { QTest::mouseClick(dlg.Item<QAbstractButton>(id), Qt::LeftButton); }
    static void ClickHeader(CDbListCtrl* list, int column)
    {
        QHeaderView* h = list->horizontalHeader();
        // The middle of the section, allowing for sideways scrolling: a section at 100 that is 80
        // wide is clicked at 140.
        const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }
    static QStringList RowTexts(CDbListCtrl* list, int row)
    {
        QStringList out;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            out << list->GetItemText(row, c);
        return out;
    }
    static QStringList Column(CDbListCtrl* list, int column)
    {
        QStringList out;
        for (int r = 0; r < list->GetItemCount(); ++r)
            out << list->GetItemText(r, column);
        return out;
    }
    // Returns the first row whose text matches exactly, or -1 if there is none.
    static int FindRow(CDbListCtrl* list, int column, const QString& text)
    {
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemText(r, column) == text)
                return r;
        return -1;
    }
    static void ShotDir(QWidget* w, const QString& name) { Shot(w, name); }
    // The lines a Python script prints, run by Debian's python3 (with
    // python3-openpyxl) on the files; empty when it failed (said).
    static QStringList PythonLines(const QString& script, const QStringList& files)
    {
        QProcess p;
        p.start(u"/usr/bin/python3"_s, QStringList{u"-c"_s, script} + files);
        // EXPECT is used since a fatal assertion can't stand in a function that returns a value.
        EXPECT_TRUE(p.waitForFinished(60000));
        const QString error = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(p.exitCode() == 0) << error.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<PinnedClock> clock;
    QList<screens::TransDetailRequest> details;
    std::function<bool()> detailAnswer;
};

} // namespace sorami::test
