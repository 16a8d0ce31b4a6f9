#pragma once
// CDlgTest, the SQL console: runs what the user types on the open ledger
// file (command 32783, Ctrl+Alt+Shift+T, or Ctrl with the help command).

#include "controls/Dialog.h"

#include <QString>

class CListCtrl;
class QPlainTextEdit;

namespace sorami::screens {

// The controls of the SQL console.
enum class ConsoleId : int {
    Sql = 1026,
    Results = 1027,
    Run = CDialog::IDOK,
    Select = 3,
    Cancel = CDialog::IDCANCEL,
};

class CDlgTest : public CDialog {
    Q_OBJECT
public:
    explicit CDlgTest(QWidget* parent = nullptr);
    QPlainTextEdit* SqlEdit() const { return m_sql; }
    CListCtrl* List() const { return m_list; }
    // The text as one line: CRs dropped, LFs turned into blanks.
    static QString Flatten(const QString& text);

protected:
    bool OnInitDialog() override;
    void OnOK() override;  // "실행": runs the statement
    void OnSelect();       // "Select": shows the query's rows

private:
    QPlainTextEdit* m_sql;
    CListCtrl* m_list;
};

// Shows any query's columns and rows in a list (columns of equal width,
// named after the result's columns). False when the query has no row.
bool FillListFromQuery(const QString& sql, CListCtrl* list);

} // namespace sorami::screens
