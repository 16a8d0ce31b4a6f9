#pragma once
// The two small dialogs of the account panel: "계좌 다시 보이기" shows hidden
// accounts again, "체크카드 연결계좌 설정" chooses the bank account a check card
// is paid from.

#include "controls/Dialog.h"

class QComboBox;
class QListWidget;

namespace sorami::screens {

// The controls of the hidden accounts dialog.
enum class AccountShowId : int {
    List = 1027,
    Show = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CAccountShowDlg : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 206 };
    explicit CAccountShowDlg(QWidget* parent = nullptr);
    QListWidget* List() const { return m_list; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QListWidget* m_list;
};

// The controls of the check-card link dialog.
enum class CheckLinkId : int {
    Account = 1006,
    Ok = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CDlgCheck : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 171 };
    CDlgCheck(int cardKey, QWidget* parent = nullptr);
    QComboBox* Combo() const { return m_combo; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int m_card;
    QComboBox* m_combo;
};

} // namespace sorami::screens
