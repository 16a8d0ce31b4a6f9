#pragma once
// The category picker: a category page of one kind with OK and Cancel. The
// user picks a low category (double-click or OK) and may edit categories on
// the way; the high category of the last pick of each kind is remembered
// per user and selected next time.

#include "controls/Dialog.h"

#include <QString>

namespace sorami::screens {

class CDlgItemEmb;

// The controls of the category picker.
enum class ItemModalId : int {
    Ok = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CDlgItemModal : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 142 };
    CDlgItemModal(int kind, QWidget* parent = nullptr);

    static QString Caption(int kind);
    CDlgItemEmb* Page() const { return m_page; }

    // After IDOK.
    QString highName;
    QString lowName;
    int highKey = -1;
    int lowKey = -1;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int m_kind;
    CDlgItemEmb* m_page;
};

// The ini key under which the last picked high category of a kind is kept
// in the user's section of Sorami.ini.
QString LastItemKey(int kind);

} // namespace sorami::screens
