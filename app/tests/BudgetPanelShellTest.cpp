// The budget panel inside the main window: a budget typed and left unsaved
// is stored when another panel is shown, when the user logs out and when
// the program is closed.

#include "testsupport/TestEnv.h"
#include "ShellFixture.h"

#include "screens/budget/DlgBuget.h"
#include "core/DataFolder.h"
#include "core/IniFile.h"

#include <QProcess>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QString Sqlite(const QString& file, const QString& sql)
{
    return sorami::test::SqliteAnswer(file, sql);
}

// Clicks the budget cell of the first row and types, leaving the editor open.
screens::CDlgBuget* TypeFirstBudget(app::CMainFrame* f, const QString& text)
{
    screens::CDlgBuget* dlg = qobject_cast<screens::CDlgBuget*>(f->view()->panel(PanelId::Budget)->GetWnd());
    if (!dlg || dlg->List()->GetItemCount() == 0)
        return nullptr;
    screens::CMyListCtrl* list = dlg->List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetSubItemRect(0, 4).center());
    if (!list->EditorVisible())
        return nullptr;
    QTest::keyClicks(list->Editor(), text);
    return dlg;
}

} // namespace

TEST_F(ShellTest, BudgetPanelSavesOnPanelSwitchLogoutAndClose)
{
    PinnedClock clock(QDate(2024, 3, 15));
    IniWriteString(GetSettingsFilePath(), u"LastPos"_s, u"iLastPanel"_s, u"-1"_s);
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    f->timer(101)->stop();
    f->timer(102)->stop();
    ASSERT_TRUE(ExecDML(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) "
                        "values (9001, -1, 0, -5, '시험')"_s));
    const QString ledger = SMDao::GetUserDbPath(userId, true);

    // The toolbar's "예결산" shows the budget panel.
    f->action(32795)->trigger();
    ASSERT_EQ(f->view()->currentPanelId(), PanelId::Budget);
    // Another panel shown: the typed budget is stored.
    ASSERT_NE(TypeFirstBudget(f, u"55"_s), nullptr);
    f->action(32781)->trigger();
    ASSERT_EQ(f->view()->currentPanelId(), PanelId::Accounts);
    EXPECT_EQ(Sqlite(ledger, u"select yearmonth, item, bmoney from t_buget where item=9001"_s),
              u"202403|9001|55.0"_s);
    f->action(32795)->trigger();
    ASSERT_EQ(f->view()->currentPanelId(), PanelId::Budget);
    ASSERT_NE(TypeFirstBudget(f, u"1234"_s), nullptr);
    QString storedAtLogin;
    loginAnswer = [&](int) {
        storedAtLogin = Sqlite(ledger, u"select yearmonth, item, bmoney from t_buget where item=9001"_s);
        return OpenLedger(userId);
    };
    f->action(32815)->trigger();
    EXPECT_EQ(storedAtLogin, u"202403|9001|1234.0"_s);

    // Back in: the panel again, an edit, then the window closes.
    f->timer(101)->stop();
    f->timer(102)->stop();
    if (f->view()->currentPanelId() != PanelId::Budget)
        f->action(32795)->trigger();
    ASSERT_EQ(f->view()->currentPanelId(), PanelId::Budget);
    screens::CDlgBuget* dlg = TypeFirstBudget(f, u"99"_s);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Item<QLineEdit>(screens::BugetId::StartDate)->text(), u"2024-03-01"_s);
    f->close();
    EXPECT_EQ(Sqlite(ledger, u"select yearmonth, item, bmoney from t_buget where item=9001"_s),
              u"202403|9001|99.0"_s);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
}
