#pragma once
// Shared set-up of the budget panel's tests: a logged-in ledger with three
// high expense categories (주거, 식비, 교통 in that order) and an income
// category, today pinned to 2024-03-15, the month starting on day 1; and
// helpers that type into the grid as a user does and read the ledger with
// the sqlite3 tool.

#include "screens/budget/BudgetTable.h"
#include "screens/budget/DlgBuget.h"
#include "screens/login/tests/LoginTestFixture.h"

#include "DB/SMDao.h"
#include "core/Settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

class BudgetScreenTest : public LoginDialogTest {
protected:
    static constexpr int kFood = 10, kFoodOut = 11, kHouse = 20, kRent = 21, kBus = 40, kBusCard = 41, kPay = 31;

    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
        ScriptedMessageBox quiet;
        ASSERT_TRUE(GetDB()->OpenUserDb(u"alice"_s, QString(), HashPassword(u"pass1"_s)));
        ASSERT_TRUE(ExecDML(u"delete from t_item"_s));
        ASSERT_TRUE(ExecDML(u"delete from t_transfer"_s));
        ASSERT_TRUE(ExecDML(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values "
            "(10, -1, 0, 1, '식비'), (11, 10, 0, 0, '외식'), (20, -1, 0, 0, '주거'), (21, 20, 0, 0, '월세'), "
            "(40, -1, 0, 2, '교통'), (41, 40, 0, 0, '버스'), (30, -1, 1, 0, '월급'), (31, 30, 1, 0, '본봉')"_s));
        bBasisDay.Set(1);
    }

    static void Tx(const QDate& date, int low, double money, int type, int property)
    {
        ASSERT_TRUE(ExecDML(u"insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, "
                                           "t_type, t_ttype) values (?, ?, '', 1, 2, ?, ?, ?)"_s,
                            {date, low, money, type, property}));
    }
    static void Budget(int yearMonth, int item, double money)
    {
        ASSERT_TRUE(ExecDML(u"insert into t_buget (yearmonth, item, bmoney) values (?, ?, ?)"_s,
                            {yearMonth, item, money}));
    }
    QString Cli(const QString& sql) { return Sqlite(LedgerPath(u"alice"_s), sql); }
    QString Stored(int yearMonth)
    {
        return Cli(u"select item || '=' || bmoney from t_buget where yearmonth=%1 order by item"_s
                       .arg(yearMonth))
            .replace(u'\n', u' ');
    }

    // The grid's cell of a row key.
    static QString Cell(const screens::CDlgBuget& dlg, int key, int col)
    {
        const int row = dlg.RowMap().value(key, -1);
        return row < 0 ? u"<no row>"_s : dlg.List()->GetItemText(row, col);
    }
    static QStringList Row(const screens::CDlgBuget& dlg, int key)
    {
        QStringList out;
        for (int c = 0; c < 8; ++c)
            out << Cell(dlg, key, c);
        return out;
    }
    static void Click(screens::CDlgBuget& dlg, screens::BugetId id)
    {
        QTest::mouseClick(dlg.Item<QPushButton>(id), Qt::LeftButton);
    }
    // Clicks the budget cell of a row and types, without pressing Enter.
    static void TypeBudget(screens::CDlgBuget& dlg, int key, const QString& text)
    {
        screens::CMyListCtrl* list = dlg.List();
        const int row = dlg.RowMap().value(key, -1);
        ASSERT_GE(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetSubItemRect(row, 4).center());
        ASSERT_TRUE(list->EditorVisible());
        // Key by key, each key giving its character (Hangul included).
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(list->Editor(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(list->Editor(), &release);
        }
    }
    // Types a budget and presses Enter.
    static void EnterBudget(screens::CDlgBuget& dlg, int key, const QString& text)
    {
        TypeBudget(dlg, key, text);
        QTest::keyClick(dlg.List()->Editor(), Qt::Key_Return);
        QApplication::processEvents();
    }
    static QString Start(const screens::CDlgBuget& dlg)
    {
        return dlg.Item<QLineEdit>(screens::BugetId::StartDate)->text();
    }
    static QString Header(const screens::CDlgBuget& dlg, int col) { return dlg.List()->GetColumnTitle(col); }
    static QPlainTextEdit* Memo(const screens::CDlgBuget& dlg)
    {
        return dlg.Item<QPlainTextEdit>(screens::BugetId::Memo);
    }

    PinnedClock clock{QDate(2024, 3, 15)};
};

} // namespace sorami::test
