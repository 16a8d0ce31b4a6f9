#pragma once
// The transaction entry dialog (CDlgTransfer): one income, expense or
// transfer written or changed, with the category picker, the quick menu,
// auto-completion from the memo, the date buttons, card installments, the
// fee and the frequent-entry list on its right. CTRMemoDlg is its larger
// memo editor; FillPropertyCombo fills a property combo for a type (also
// used by the template editor).
//
// A caller that lets the user write again runs:
//     CDlgTransfer dlg(type, -1, owner);
//     dlg.m_nYear = y; dlg.m_nMonth = m; dlg.m_nDay = d;  // optional, all three
//     dlg.m_nLowKey = item;                                // optional
//     if (dlg.DoModal() == IDOK && dlg.m_bWriteAgain) ... carry m_nYear.. and m_nLowKey

#include "controls/Dialog.h"
#include "controls/ResizingDialog.h"

#include "DB/TransferDao.h"

#include <QList>
#include <QPoint>
#include <QString>

class CDbEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace sorami::screens {

class CEdit_Auto;

// Appends the property entries of a type (0 income, 1 expense, 2 transfer)
// with item height 18; returns the combo's entry count. Other types append
// nothing.
int FillPropertyCombo(QComboBox* combo, int type);

// The controls of the entry dialog.
enum class TransferId : int {
    Year = 1056,
    Month = 1027,
    Day = 1028,
    PickDate = 1067,
    PrevDay = 1076,
    NextDay = 1069,
    HighItem = 1059,
    LowItem = 1046,
    PickItem = 1047,
    Quick = 1068,
    Memo = 1048,
    MemoButton = 1139,
    Amount = 1051,
    From = 1054,
    To = 1055,
    FromLabel = 1061,
    ToLabel = 1062,
    SwitchWindow = 1034,
    Property = 1058,
    Installment = 1057,
    Rate = 1053,
    InstallmentLabel = 1064,
    RateLabel = 1060,
    RateUnit = 1063,
    Fee = 1065,
    FeeLabel = 1066,
    TemplatesLabel = 1072,
    Templates = 1070,
    TemplateUp = 1032,
    TemplateDown = 1033,
    SaveTemplate = 4,
    EditTemplate = 7,
    DeleteTemplate = 5,
    Help = 6,
    SaveAgain = CDialog::IDOK,
    Save = 1071,
    Close = CDialog::IDCANCEL,
};

class CDlgTransfer : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 141 };
    // type: TransferType; key: a stored transaction to change, below 1 a new one.
    CDlgTransfer(int type, int key, QWidget* parent = nullptr);
    ~CDlgTransfer() override;

    // ---- set by a caller before DoModal, read after IDOK -------------------
    int m_nYear = -1;
    int m_nMonth = -1;
    int m_nDay = -1;
    int m_nLowKey = -1;
    int m_nHighKey = -1;
    bool m_bWriteAgain = true;
    double m_dLastFee = 0;
    QString m_strHighName;
    QString m_strLowName;
    _tagTransfer m_savedEntry;

    int Key() const { return m_nKey; }
    int Type() const { return m_nType; }
    bool IsEditMode() const { return m_nKey > 0; }

    // The dialog's fields as a record, and a record shown in the fields.
    _tagTransfer ReadEntry();
    void ShowEntry(const _tagTransfer& t, bool forceAccount);

    // Commands (buttons and keys).
    void SaveEntry();
    void SaveAndClose();
    void PickCategory();
    void QuickCategoryMenu();
    void PickDate();
    void StepDate(int days);
    void EditMemo();
    void SwitchToAccounts();
    void ApplyTemplate();
    void SaveTemplate();
    void EditTemplate();
    void DeleteTemplate();
    void MoveTemplateUp();
    void MoveTemplateDown();
    // A suggestion picked in the auto-completion popup (message 0x857).
    void OnCategoryPicked(int lowKey);

    // The focus timers 100 (amount) and 101 (memo), 50 ms each.
    QTimer* FocusTimer(int id) const;

    // The position every dialog opens at after a save: the top left of its
    // client area (process-wide; -1, -1 none). Tests reset it.
    static QPoint LastPosition();
    static void SetLastPosition(const QPoint& p);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SelectAccount(int accountKey, bool force);
    void SelectProperty(int code);
    void OnFromAccountChanged();
    void OnToAccountChanged();
    void EnableInstallment(bool on);
    void FocusLater(bool toAmount);
    void FocusByMemoRule();
    void OnFocusTimer(int id);
    void ShowDate();
    void SetCategory(int lowKey);
    void FillTemplateList(int select);
    void StoreTemplateOrder(int select);
    void SelectTemplate(int row, bool apply);
    bool HandleKeyRelease(QObject* watched, int key, Qt::KeyboardModifiers mods);
    int AccountKind(int comboIndex) const;
    bool InstallmentAllowed() const;
    bool InstalmentEnabled() const;

    int m_nKey;
    int m_nType;
    bool m_bAccountFocus = true;
    bool m_bNoAccount = false;
    QList<int> m_accountKinds;
    _tagTransfer m_stored; // edit mode: the transaction as stored

    QLineEdit* m_year;
    QLineEdit* m_month;
    QLineEdit* m_day;
    QLineEdit* m_highName;
    QLineEdit* m_lowName;
    CEdit_Auto* m_memo;
    CDbEdit* m_amount;
    CDbEdit* m_fee;
    QComboBox* m_from;
    QComboBox* m_to;
    QComboBox* m_property;
    QComboBox* m_installment;
    QLineEdit* m_rate;
    QLabel* m_fromLabel;
    QLabel* m_toLabel;
    QLabel* m_rateLabel;
    QLabel* m_rateUnit;
    QLabel* m_installmentLabel;
    QLabel* m_feeLabel;
    QListWidget* m_templates;
    QPushButton* m_quick;
    QTimer* m_timer100;
    QTimer* m_timer101;
};

// The controls of the detail memo dialog.
enum class TRMemoId : int {
    Text = 1026,
    Ok = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

// The memo editor: several lines; line breaks are kept as "\r\n", as the
// ledger files hold them.
class CTRMemoDlg : public CResizingDialog {
    Q_OBJECT
public:
    enum { IDD = 207 };
    CTRMemoDlg(QString* memo, QWidget* parent = nullptr);
    QPlainTextEdit* Edit() const { return m_edit; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void SetupAnchors() override;

private:
    QString* m_pMemo;
    QPlainTextEdit* m_edit;
};

} // namespace sorami::screens
