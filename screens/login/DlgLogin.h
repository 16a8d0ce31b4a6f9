#pragma once
// The login dialog: picks a user of the data folder and opens the user's
// ledger file with the password typed (or remembered), creates a new user,
// changes the data folder, and opens the folder of the ledger files.
//
//     CDlgLogin dlg(1, nullptr);          // 1 at start-up, 0 after a logout
//     if (dlg.DoModal() == CDialog::IDOK) // the ledger is open, g_CurrentUserId set
//         ...

#include "DB/UserFiles.h"
#include "controls/Dialog.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace sorami::screens {

// The controls of the login dialog.
enum class LoginId : int {
    User = 1006,
    Password = 1001,
    Remember = 1102,
    FolderLabel = 1129,
    Login = CDialog::IDOK,
    Quit = CDialog::IDCANCEL,
    NewUser = 3,
    MoveOldDb = 1067,
    ChangeFolder = 1068,
    UsbGuide = 1139,
    OpenFolder = 1142,
    // Not a control: the timer of the automatic login.
    AutoLoginTimer = 101,
};

class CDlgLogin : public CDialog {
    Q_OBJECT
public:
    // fillIn: whether a remembered password may be filled in.
    explicit CDlgLogin(int fillIn, QWidget* parent = nullptr);
    ~CDlgLogin() override;

    // Rebuilds the user list; an empty id selects the last user, otherwise
    // the first user whose id begins with it (letter case ignored).
    void FillUserList(const QString& idToSelect);
    // The data-folder line (1129).
    void UpdateFolderLabel(bool writable);

    const QList<_tagUserDbFile>& entries() const { return m_entries; }
    QTimer* autoLoginTimer() const { return m_timer; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnNewUser();
    void OnOldDb();
    void OnChangeDataFolder();
    void OnUsbGuide();
    void OnOpenFolder();

    int m_fillIn = 0;
    QList<_tagUserDbFile> m_entries;
    QComboBox* m_combo = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QLabel* m_folderLabel = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace sorami::screens
