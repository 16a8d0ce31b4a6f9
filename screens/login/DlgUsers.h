#pragma once
// The co-user dialog ("함께쓰기 관리"): adds, renames and deletes the
// household members who share the open ledger file, and gives each of them a
// mobile key registered with the mobile-entry service. Every change is
// written to the file at once.

#include "controls/Dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace sorami::screens {

// The controls of the co-user dialog.
enum class UsersId : int {
    List = 1027,
    KeyLabel = 1129,
    Key = 1130,
    Add = 1067,
    Rename = 1068,
    Delete = 1126,
    MakeKey = 1127,
    CheckKey = 1128,
    Close = CDialog::IDOK,
};

class CDlgUsers : public CDialog {
    Q_OBJECT
public:
    explicit CDlgUsers(QWidget* parent = nullptr);

    void OnSelChange();
    void OnAdd();
    void OnRename();
    void OnDelete();
    void OnMakeKey();
    void OnCheckKey();

    // Key mode: with a key the edit is read-only, "생성" off, "유효성 체크" on.
    void SetKeyReadOnly(bool readOnly);

protected:
    bool OnInitDialog() override;

private:
    int SelectedKey() const;
    // Whether another co-user than key holds the mobile key (1, with their
    // name), not (0), or the co-users could not be read (-1, reported).
    int KeyUsedByOther(int key, const QString& mobileKey, QString& otherName);

    QListWidget* m_list = nullptr;
    QLabel* m_keyLabel = nullptr;
    QLineEdit* m_keyEdit = nullptr;
};

} // namespace sorami::screens
