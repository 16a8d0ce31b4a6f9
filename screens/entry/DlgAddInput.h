#pragma once
// The transaction template editor (CDlgAddInput): a title and, for each of
// memo, category, amount, accounts and property, a value or nothing. Three
// uses: a new frequent entry from the entry dialog's fields (stored as a
// new t_inputs row), a frequent entry changed (its row rewritten), and the
// template of a scheduled row (nothing stored; the caller takes the text).

#include "controls/Dialog.h"

#include "DB/TransferDao.h"

#include <QString>

class CDbEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;

namespace sorami::screens {

// The controls of the template dialog.
enum class AddInputId : int {
    Title = 1077,
    KeepItem = 1072,
    ItemText = 1105,
    PickItem = 1067,
    Memo = 1027,
    KeepAmount = 1073,
    Amount = 1106,
    KeepFrom = 1075,
    From = 1054,
    KeepTo = 1074,
    To = 1055,
    KeepProperty = 1076,
    Property = 1058,
    Ok = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CDlgAddInput : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 145 };
    CDlgAddInput(int type, const _tagTransfer& transfer, bool fromEntry, QWidget* parent = nullptr);

    // Set by the caller before DoModal.
    int m_nInputKey = -1;     // the frequent entry edited; after a new one, its key
    QString m_strCategory;    // the category text a new entry's title starts with
    QString m_strTitle;       // the title of an existing template
    bool m_bScheduled = false;

    // After IDOK: the template text as stored (title and memo as typed).
    QString m_strResult;

    const _tagTransfer& Transfer() const { return m_transfer; }
    QTimer* FocusTimer() const { return m_timer; }

    void OnSave();
    void OnPickCategory();

    // The length the template text takes in SQL, single quotes of title and
    // memo counted twice; at most 255 is accepted.
    static int SqlLength(const QString& title, const _tagTransfer& t);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ShowCategory();

    int m_nType;
    _tagTransfer m_transfer;
    bool m_bFromEntry;

    QLineEdit* m_title;
    QCheckBox* m_keepItem;
    QLineEdit* m_itemText;
    QLineEdit* m_memo;
    QCheckBox* m_keepAmount;
    CDbEdit* m_amount;
    QCheckBox* m_keepFrom;
    QComboBox* m_from;
    QCheckBox* m_keepTo;
    QComboBox* m_to;
    QCheckBox* m_keepProperty;
    QComboBox* m_property;
    QTimer* m_timer;
};

} // namespace sorami::screens
