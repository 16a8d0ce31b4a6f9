#pragma once
// The new-user dialog: makes a user id and its ledger file, protected by the
// password typed twice. IDOK: the file was created and is open.

#include "controls/Dialog.h"

class QLineEdit;

namespace sorami::app {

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

} // namespace sorami::app
