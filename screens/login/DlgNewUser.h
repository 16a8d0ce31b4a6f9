#pragma once
// The new-user dialog: makes a user id and its ledger file, protected by the
// password typed twice. IDOK: the file was created and is open.

#include "controls/Dialog.h"

class QLineEdit;

namespace sorami::screens {

// The controls of the new-user dialog.
enum class NewUserId : int {
    Name = 1000,
    Password = 1003,
    Confirm = 1002,
    Create = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CDlgNewUser : public CDialog {
    Q_OBJECT
public:
    explicit CDlgNewUser(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* m_id = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
};

} // namespace sorami::screens
