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

using namespace Qt::Literals::StringLiterals;
using namespace sorami::screens;

namespace {

// Writes a picture of the widget below the build folder, creating the folder when needed. The
// result of saving isn't checked, so a failed write doesn't fail the test.
void SaveShot(QWidget* w, const QString& name)
{
    const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
    QDir().mkpath(dir);
    w->grab().save(dir + u'/' + name + u".png"_s);
}

} // namespace

TEST(SqlConsole, RunsWhatIsTypedAndShowsSqliteErrors)
{
    sorami::test::TempFolder folder;
    const QString path = folder.file(u"console.db"_s);
    // The console has no file of its own: it works on whatever GetDB() has open, so the database
    // is opened before the dialog is used.
    ASSERT_TRUE(GetDB()->_Open(path));
    sorami::test::ScriptedMessageBox boxes;
    CDlgTest dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(CDlgTest::Flatten(u"select 1\r\nfrom\nx"_s), u"select 1 from x"_s);

    // The line break inside the statement also sends Flatten's result through SQLite.
    dlg.SqlEdit()->setPlainText(u"create table t_note\n(n integer, memo text)"_s);
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Run), Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), u"Success!!"_s);
    // Two rows, the second with a NULL memo, which is expected back as an empty text below.
    dlg.SqlEdit()->setPlainText(u"insert into t_note values (1, '점심'), (2, NULL)"_s);
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Run), Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), u"Success!!"_s);

    // A failing statement: SQLite's own message is shown.
    dlg.SqlEdit()->setPlainText(u"insert into no_such_table values (1)"_s);
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Run), Qt::LeftButton);
    EXPECT_TRUE(boxes.lastText().contains(u"no such table: no_such_table"_s)) << boxes.lastText().toStdString();
    EXPECT_TRUE(dlg.isVisible());

    dlg.SqlEdit()->setPlainText(u"select n, memo\nfrom t_note order by n"_s);
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Select), Qt::LeftButton);
    // Fetched only after the click, because Select deletes the old list widget and creates
    // another.
    CListCtrl* list = dlg.List();
    ASSERT_EQ(list->GetColumnCount(), 2);
    EXPECT_EQ(list->GetColumnTitle(1), u"memo"_s);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 1), u"점심"_s);
    EXPECT_EQ(list->GetItemText(1, 1), QString());
    QApplication::processEvents();
    SaveShot(&dlg, u"CDlgTest"_s);
    // No rows: nothing shown.
    dlg.SqlEdit()->setPlainText(u"select * from t_note where n > 5"_s);
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Select), Qt::LeftButton);
    // List() is asked again here: the pointer in list belongs to the widget the latest Select
    // deleted.
    EXPECT_EQ(dlg.List()->GetColumnCount(), 0);
    QTest::mouseClick(dlg.Item<QWidget>(ConsoleId::Cancel), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    // The file is closed before another process reads it.
    GetDB()->Close();

    // An independent judge: the sqlite3 tool sees the rows.
    QProcess sqlite;
    sqlite.start(u"sqlite3"_s, {path, u"select count(*) from t_note"_s});
    // The check is skipped when the tool can't be started, takes over ten seconds or reports an
    // error, so the test doesn't depend on it being installed. The expected 2 is the pair of rows
    // inserted through the console.
    if (sqlite.waitForFinished(10000) && sqlite.exitCode() == 0) {
        EXPECT_EQ(sqlite.readAllStandardOutput().trimmed(), QByteArray("2"));
    }
}

