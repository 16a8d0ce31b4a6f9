#pragma once
// The account kinds: their names, type codes and order. Panel 2 of the main
// window, and embedded in the modal "자산 종류 등록" that the account panel
// opens. Every change is written at once.

#include "controls/Dialog.h"

#include <QMap>

class CDbListCtrl;
class QComboBox;
class QLineEdit;

namespace sorami::screens {

// The controls of the account kinds page.
enum class AccountKindId : int {
    List = 1027,
    Up = 1032,
    Down = 1033,
    Name = 1026,
    Type = 1006,
    Add = 1029,
    Modify = 1030,
    Delete = 1031,
    Help = 1067,
};

class CDlgAccountKind : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 135 };
    explicit CDlgAccountKind(QWidget* parent = nullptr);

    Q_INVOKABLE void Refresh();
    CDbListCtrl* List() const { return m_list; }
    const QMap<int, int>& TypeMap() const { return m_types; }

    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnMove(bool up);

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void OnRowChanged();
    void OnTypeChosen(int type);

    CDbListCtrl* m_list;
    QLineEdit* m_name;
    QComboBox* m_type;
    QMap<int, int> m_types;
    bool m_setUp = false;
};

// The controls of the account kinds dialog.
enum class AcctypeModalId : int {
    Ok = CDialog::IDOK,
};

// "자산 종류 등록": the kinds page with one OK button.
class CDlgAcctypeModal : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 143 };
    explicit CDlgAcctypeModal(QWidget* parent = nullptr);
    CDlgAccountKind* Page() const { return m_page; }

protected:
    bool OnInitDialog() override;

private:
    CDlgAccountKind* m_page;
};

} // namespace sorami::screens
