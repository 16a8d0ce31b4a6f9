#pragma once
// The password dialog: changes the stored password form of the open ledger
// file. IDOK: the password was changed.

#include "controls/Dialog.h"

class QLineEdit;

namespace sorami::screens {

// The controls of the password dialog.
enum class ChangePassId : int {
    Current = 1004,
    New = 1003,
    Again = 1002,
    Change = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CDlgChangePass : public CDialog {
    Q_OBJECT
public:
    explicit CDlgChangePass(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* m_current = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_again = nullptr;
};

} // namespace sorami::screens
