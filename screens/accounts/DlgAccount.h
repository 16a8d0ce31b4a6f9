#pragma once
// The accounts-and-assets panel: the visible accounts with their balances,
// the five balance totals, an editor for one account, and the commands that
// add, change, delete, reorder, hide and show accounts. Every change is
// written at once.

#include "DB/AccountDao.h"
#include "controls/ResizingDialog.h"

#include <QMap>

class CDbEdit;
class CDbListCtrl;
class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sorami::screens {

// The controls of the account list.
enum class AccountId : int {
    Capital = 1085,
    Debt = 1089,
    Valuation = 1090,
    LongTerm = 1091,
    Net = 1092,
    Help = 1067,
    Hidden = 1069,
    Up = 1047,
    Down = 1048,
    List = 1027,
    KindLabel = 1033,
    Kind = 1006,
    EditKinds = 1063,
    NameLabel = 1034,
    Name = 1044,
    NumberLabel = 1035,
    Number = 1011,
    CheckLink = 1113,
    BalanceLabel = 1036,
    Balance = 1012,
    RateLabel = 1037,
    Rate = 1013,
    TermLabel = 1038,
    Term = 1014,
    MaturityLabel = 1039,
    Maturity = 1015,
    MonthlyLabel = 1040,
    Monthly = 1016,
    ProfitLabel = 1041,
    Profit = 1017,
    TransferDayLabel = 1042,
    TransferDay = 1018,
    ValuationAmountLabel = 1045,
    ValuationAmount = 1020,
    MemoLabel = 1043,
    Memo = 1019,
    Add = 1029,
    Modify = 1030,
    Delete = 1031,
    Print = 1032,
    Export = 1046,
    Hide = 1068,
    Track = 1139,
};

class CDlgAccount : public CResizingDialog {
    Q_OBJECT
public:
    enum { IDD = 137 };
    explicit CDlgAccount(QWidget* parent = nullptr);

    Q_INVOKABLE void Refresh();
    CDbListCtrl* List() const { return m_list; }

    // Commands by control id (also run by the buttons).
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnMove(bool up);
    void OnHide();
    void OnHiddenAccounts();
    void OnKinds();
    void OnCheckLink();
    // The main window's File/Print: the list at once, with the stored title.
    void OnFilePrint();

    // The account as the editor holds it; amounts the user did not touch
    // keep the exact stored value of the account last shown.
    _tagAccount ReadEditor() const;
    // Whether every amount the user typed keeps the amount rule; when one
    // does not, says so naming its field and puts the focus there.
    bool TypedAmountsKeepTheRule();
    void ShowAccount(const _tagAccount& account);
    void UpdateTotals();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void resizeEvent(QResizeEvent* event) override;

private:
    // Each total box as wide as its text; the buttons beside the totals
    // move below them when the row has not room for both.
    void FitTotals();
    void OnRowSelected();
    void SetRowTexts(int row, const _tagAccount& account);
    QList<int> ListKeys() const;

    QComboBox* m_kind;
    CDbListCtrl* m_list;
    QLineEdit* m_totals[5];
    QBoxLayout* m_head;
    QHBoxLayout* m_totalsRow;
    QHBoxLayout* m_headButtons;
    QLineEdit* m_name;
    QLineEdit* m_number;
    CDbEdit* m_balance;
    QLineEdit* m_rate;
    QLineEdit* m_term;
    QLineEdit* m_maturity;
    CDbEdit* m_monthly;
    CDbEdit* m_profit;
    QLineEdit* m_transDay;
    CDbEdit* m_valuation;
    QPlainTextEdit* m_memo;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_check;
    QMap<int, QString> m_kindNames;
    QMap<int, int> m_kindTypes;
    // The account last shown and the texts its amounts were shown with.
    _tagAccount m_shown;
    bool m_hasShown = false;
    QString m_shownTexts[4];
};

} // namespace sorami::screens
