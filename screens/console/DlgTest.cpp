/*
 * Runs typed SQL on the open ledger file in two ways: one button executes a statement and reports
 * success, the other fetches a query into the result list. Both paths first flatten the editor's
 * text to one line. The list widget is thrown away and rebuilt for each query, so a pointer taken
 * from List() is valid only until the next Select.
 */
#include "screens/console/DlgTest.h"

#include "DB/DaoUtil.h"
#include "DB/SMDao.h"
#include "core/Utility.h"
#include "controls/ListCtrl.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

// Both early returns come before the list is touched. Columns are added to those already there, so
// pass a list without columns, as OnSelect does.
bool FillListFromQuery(const QString& sql, CListCtrl* list)
{
    if (!list)
        return false;
    QueryTable table;
    if (!FetchQueryTable(sql, table) || table.columns.isEmpty())
        return false;
    const int n = int(table.columns.size());
    // The 15 pixels are held back from the list's width before it is shared out. A 624 pixel list
    // with two columns gives (624 - 15) / 2 = 304 each; with 40 columns the share of 15 is raised
    // to 20. The check above keeps n from being zero.
    const int width = std::max(20, (list->width() - 15) / n);
    for (int c = 0; c < n; ++c)
        list->InsertColumn(c, table.columns[c], LVCFMT_LEFT, width);
    list->DeleteAllItems();
    for (const QStringList& row : table.rows) {
        const int r = list->InsertItem(list->GetItemCount(), row.value(0));
        for (int c = 1; c < n; ++c)
            list->SetItemText(r, c, row.value(c));
    }
    return true;
}

CDlgTest::CDlgTest(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(u"Test sql"_s);
    m_sql = new QPlainTextEdit(this);
    SetId(m_sql, ConsoleId::Sql);
    m_sql->setTabChangesFocus(true);
    m_list = new CListCtrl(this);
    SetId(m_list, ConsoleId::Results);
    QPushButton* run = MakeButton(this, ConsoleId::Run, u"실행"_s);
    QPushButton* select = MakeButton(this, ConsoleId::Select, u"Select"_s);
    QPushButton* cancel = MakeButton(this, ConsoleId::Cancel, u"취소"_s);
    resize(640, 440);
    m_sql->setGeometry(8, 8, 520, 110);
    run->setGeometry(540, 8, 92, 28);
    select->setGeometry(540, 42, 92, 28);
    cancel->setGeometry(540, 76, 92, 28);
    m_list->setGeometry(8, 126, 624, 306);
    connect(run, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(select, &QPushButton::clicked, this, [this] { OnSelect(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CDlgTest::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list->SetGridLines(true);
    m_sql->setFocus();
    return true;
}

// Dropping the CR first makes a CR LF pair one blank instead of two.
QString CDlgTest::Flatten(const QString& text)
{
    QString t = text;
    t.remove(u'\r');
    t.replace(u'\n', u' ');
    return t;
}

void CDlgTest::OnOK()
{
    // The console's job is to run what the user types; a failure is shown by
    // the file layer with SQLite's message.
    if (ExecDML(Flatten(m_sql->toPlainText())))
        sorami::AppMessageBox(u"Success!!"_s);
}

void CDlgTest::OnSelect()
{
    const QString sql = Flatten(m_sql->toPlainText());
    // The geometry has to be read before the delete; the new list takes the same place and id, but
    // starts without the previous query's columns.
    const QRect where = m_list->geometry();
    delete m_list;
    m_list = new CListCtrl(this);
    SetId(m_list, ConsoleId::Results);
    m_list->setGeometry(where);
    m_list->SetGridLines(false);
    m_list->setFrameShape(QFrame::NoFrame);
    // A child widget created after its parent was shown stays hidden until it is shown itself.
    m_list->show();
    FillListFromQuery(sql, m_list);
}

} // namespace sorami::screens
