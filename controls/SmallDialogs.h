#pragma once
// Small dialogs several screens share: CDlgInput (one line of text, for a
// name or a password) and the help window (ShowHelp).

#include "controls/Dialog.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The controls of the one-line input.
enum class InputId : int {
    Text = 1026,
    Ok = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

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

// The controls of the help text window.
enum class HelpTextId : int {
    Text = 1026,
    Close = CDialog::IDCANCEL,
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
