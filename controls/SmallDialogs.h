#pragma once
// Small dialogs several screens share: CDlgInput (one line of text, for a
// name or a password), the help window (ShowHelp), and CDlgTest, the SQL
// console that runs what the user types on the open ledger file.

#include "controls/Dialog.h"

#include <QString>

class CListCtrl;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CDlgInput : public CDialog {
    Q_OBJECT
public:
    CDlgInput(const QString& title, const QString& initialText, QWidget* parent = nullptr);
    void SetMasked() { masked = true; }
    QLineEdit* Edit() const { return m_edit; }

    QWidget* m_pParent;   // the window to centre on
    QString text;         // initial text; after IDOK the text entered
    QString title;
    bool masked = false;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* m_edit;
};

class CDlgHelp : public CDialog {
    Q_OBJECT
public:
    CDlgHelp();
    QPlainTextEdit* TextEdit() const { return m_text; }
    bool Created() const { return m_created; }
    void CreateOnce();

protected:
    bool OnInitDialog() override;
    void OnOK() override;     // only hides
    void OnCancel() override; // only hides

private:
    QPlainTextEdit* m_text;
    bool m_created = false;
};

// The one help window of the process (created on first use, kept until exit).
CDlgHelp& GetHelpDialog();
// The built-in help text of a topic (0 to 5), with every "~" turned into a
// blank line; empty for any other topic.
QString GetHelpText(int topic);
void ShowHelp(int topic);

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
