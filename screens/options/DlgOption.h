#pragma once
// The options dialog ("옵션"): every control is bound to one settings
// variable, filled from it when the dialog opens and written back on OK.
// Besides, the fee category (stored in the ledger at once), the backup
// folder, the highlight palette and the custom dialog font.

#include "controls/Dialog.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QFont;
class QLabel;

namespace sorami {
class CIntVariable;
class CStringVariable;
} // namespace sorami

namespace sorami::screens {

// Binds controls of a dialog (found by control id) to settings variables.
class CDlgVariableWrapper {
public:
    struct Item {
        int kind = 0;      // 0 edit number, 2 text, 3 combo by item data, 4 combo by position, 5 check box
        ControlId controlId;
        void* variable = nullptr; // CIntVariable*, for kind 2 CStringVariable*
    };

    explicit CDlgVariableWrapper(CDialog* dialog) : m_dialog(dialog) {}

    // Each appends an item and fills the control from the variable at once
    // (a combo must be filled before it is bound).
    void BindIntEdit(ControlId controlId, CIntVariable& variable);
    void BindText(ControlId controlId, CStringVariable& variable);
    void BindComboByData(ControlId controlId, CIntVariable& variable);
    void BindComboByIndex(ControlId controlId, CIntVariable& variable);
    void BindCheck(ControlId controlId, CIntVariable& variable);

    // Writes every bound control into its variable, in the order of binding
    // (changed or not, so every bound key is in Sorami.ini afterwards).
    void Apply();

    const QList<Item>& items() const { return m_items; }

private:
    void Fill(const Item& item);
    CDialog* m_dialog;
    QList<Item> m_items;
};

// The controls of the options dialog.
enum class OptionId : int {
    OneInstance = 1085,
    Money4Digit = 1083,
    BasisDay = 1091,
    AutoUpdate = 1084,
    CalMode = 1006,
    Balance1 = 1007,
    Balance2 = 1008,
    AmountFocus = 1009,
    AutoComplete = 1116,
    LoginFillIn = 1117,
    DollarCents = 1118,
    AllowZero = 1119,
    FeeCategory = 1067,
    FeeLabel = 1125,
    Backup = 1086,
    BackupFolder = 1131,
    ChooseBackupFolder = 1068,
    OpenBackupFolder = 1069,
    Palette = 1138,
    CustomFont = 1147,
    ChooseFont = 1139,
    Ok = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CDlgOption : public CDialog, public CDlgVariableWrapper {
    Q_OBJECT
public:
    explicit CDlgOption(QWidget* parent = nullptr);
    ~CDlgOption() override;
    using CDialog::Item; // the control finder (the binding record is CDlgVariableWrapper::Item)

    const QString& fontName() const { return m_fontName; }
    int fontSize() const { return m_fontSize; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnFeeItem();
    void OnBackupFolder();
    void OnOpenBackupFolder();
    void OnPalette();
    void OnChangeFont();
    void OnCustomFont();
    void ShowFeeItem();

    QComboBox* m_calMode = nullptr;  // 1006
    QComboBox* m_jango1 = nullptr;   // 1007
    QComboBox* m_jango2 = nullptr;   // 1008
    QComboBox* m_focus = nullptr;    // 1009
    QLabel* m_feeLabel = nullptr;    // 1125
    QLabel* m_backupLabel = nullptr; // 1131
    QCheckBox* m_customFont = nullptr; // 1147
    QString m_fontName;
    int m_fontSize = 0;
};

} // namespace sorami::screens
