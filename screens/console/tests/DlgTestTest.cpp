// The SQL console: runs what is typed on the open ledger file, shows
// SQLite's own message for a failing statement, and lists a query's rows.

#include "DB/SMDao.h"
#include "controls/ListCtrl.h"
#include "screens/console/DlgTest.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void SaveShot(QWidget* w, const QString& name)
{
    const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace

TEST(SqlConsole, RunsWhatIsTypedAndShowsSqliteErrors)
{
    sorami::test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("console.db"));
    ASSERT_TRUE(GetDB()->_Open(path));
    sorami::test::ScriptedMessageBox boxes;
    CDlgTest dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(CDlgTest::Flatten(QStringLiteral("select 1\r\nfrom\nx")), QStringLiteral("select 1 from x"));

    dlg.SqlEdit()->setPlainText(QStringLiteral("create table t_note\n(n integer, memo text)"));
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Run), Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Success!!"));
    dlg.SqlEdit()->setPlainText(QStringLiteral("insert into t_note values (1, '점심'), (2, NULL)"));
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Run), Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Success!!"));

    // A failing statement: SQLite's own message is shown.
    dlg.SqlEdit()->setPlainText(QStringLiteral("insert into no_such_table values (1)"));
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Run), Qt::LeftButton);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("no such table: no_such_table"))) << boxes.lastText().toStdString();
    EXPECT_TRUE(dlg.isVisible());

    dlg.SqlEdit()->setPlainText(QStringLiteral("select n, memo\nfrom t_note order by n"));
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Select), Qt::LeftButton);
    CListCtrl* list = dlg.List();
    ASSERT_EQ(list->GetColumnCount(), 2);
    EXPECT_EQ(list->GetColumnTitle(1), QStringLiteral("memo"));
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("점심"));
    EXPECT_EQ(list->GetItemText(1, 1), QString());
    QApplication::processEvents();
    SaveShot(&dlg, QStringLiteral("CDlgTest"));
    // No rows: nothing shown.
    dlg.SqlEdit()->setPlainText(QStringLiteral("select * from t_note where n > 5"));
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Select), Qt::LeftButton);
    EXPECT_EQ(dlg.List()->GetColumnCount(), 0);
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Cancel), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    GetDB()->Close();

    // An independent judge: the sqlite3 tool sees the rows.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("select count(*) from t_note")});
    if (sqlite.waitForFinished(10000) && sqlite.exitCode() == 0) {
        EXPECT_EQ(sqlite.readAllStandardOutput().trimmed(), QByteArray("2"));
    }
}

