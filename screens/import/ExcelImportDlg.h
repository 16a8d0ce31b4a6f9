#pragma once
// CExcelImportDlg ("엑셀파일에서 가져오기"): the second step of importing a
// card statement. On the table the reader made (import/ListImport.h) the
// user says which sheet column holds the date, the shop name, the expense
// and (optionally) the income and the category text, which account and
// household member the rows belong to, and whether the statement lists the
// newest row first. A preview shows the rows with expense and income
// totals; named column mappings (one per card) are kept in section
// "import" of Sorami.ini; "가져오기" checks every row's date and hands the
// accepted rows over in a CExcelImportData.

#include "controls/ResizingDialog.h"
#include "import/ExcelImportData.h"

#include <QDate>
#include <QStringList>

#include <vector>

class CDbListCtrl;
class QCheckBox;
class QComboBox;
class QLabel;

namespace sorami {
class CListImport;
} // namespace sorami

namespace sorami::screens {

// The controls of the card-statement import dialog.
enum class ExcelImportId : int {
    Preset = 1009,
    DeletePreset = 1126,
    AddPreset = 1067,
    Help = 1145,
    Reverse = 1137,
    Account = 1132,
    User = 1133,
    DateField = 1134,
    ShopField = 1135,
    ExpenseField = 1136,
    IncomeField = 1138,
    KindField = 1139,
    List = 1027,
    ExpenseSum = 1140,
    IncomeSum = 1141,
    AccountLabel = 1033,
    UserLabel = 1034,
    Import = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CExcelImportDlg : public CResizingDialog {
    Q_OBJECT
public:
    enum Field { DateField = 0, MemoField = 1, ExpenseField = 2, IncomeField = 3, ItemField = 4 };

    CExcelImportDlg(const CListImport& table, CExcelImportData& data, QWidget* parent = nullptr);

    CDbListCtrl* Preview() const { return m_list; }
    int Column(int field) const { return m_columns[field]; }
    bool Reversed() const { return m_reverse; }
    const QStringList& PresetLines() const { return m_presets; }

    // The handlers (the controls' signals call them; tests may too).
    void OnPresetChanged();
    void OnColumnChanged(int field);
    void OnAccountChanged();
    void OnUserChanged();
    void OnAddPreset();
    void OnDeletePreset();
    void OnReverseChanged();
    void OnHelp();
    void OnImport();

    // One preset line and its fields.
    struct Preset {
        QString name;
        int date = 0, memo = 0, expense = 0;
        bool reverse = false;
        int account = 0, user = 0;
        int income = -1, item = -1; // a line without them maps no column

    };
    static Preset ParsePresetLine(const QString& line);
    // The day a date cell names, invalid when the cell's text is no date
    // from 1900 to 2100 ("2024-07-10", "2024/7/10", "2024.07.10",
    // "2024년 7월 10일", a time after a blank ignored). normalised gets the
    // text as the check saw it (for the bad-row list).
    static QDate AcceptedDay(const QString& cell, QString* normalised = nullptr);
    // The same day as it is stored ("YYYY-MM-DD"), or empty.
    static QString AcceptedDate(const QString& cell, QString* normalised = nullptr);

    // A previewed row as read from the table, once: the cells' texts and
    // what they are read as (the date as a day, the amounts as numbers).
    // The preview shows these; the sums and the import read them, never
    // the texts shown.
    struct PreviewRow {
        QString date;       // the date cell as read
        QDate day;          // AcceptedDay of it
        QString normalised; // the date's text as the check saw it
        QString memo;
        StatementAmount expense;
        StatementAmount income;
        QString item;
    };
    const std::vector<PreviewRow>& PreviewRows() const { return m_rows; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillPreview();
    void SaveCurrentPreset();
    void UpdateSums();
    QString PresetLine(const QString& name) const;
    // Reads a field of a row from the table's row, and shows it in the
    // preview's row.
    void ReadField(PreviewRow& row, int tableRow, int field) const;
    void ShowField(int shown, int field);
    int TableRow(int shownRow) const;
    int ComboData(QComboBox* combo) const;
    void SizeColumns();
    int FittingWidth(int column) const;
    void WidenColumn(int column);

    const CListImport& m_table;
    CExcelImportData& m_data;
    // Date, memo and expense start at A, F and G; the optional income and
    // category read nothing until a column is chosen for them.
    int m_columns[5] = {0, 5, 6, -1, -1};
    bool m_reverse = false;
    QStringList m_presets;
    std::vector<PreviewRow> m_rows; // the preview's rows, in its order

    QComboBox* m_presetCombo;
    QCheckBox* m_reverseCheck;
    QComboBox* m_account;
    QComboBox* m_user;
    QComboBox* m_fieldCombos[5];
    CDbListCtrl* m_list;
    QLabel* m_expenseSum;
    QLabel* m_incomeSum;
};

// The main frame's spreadsheet import command: picker, reader, this dialog,
// then the several-expenses dialog on the accepted rows. True when that
// dialog saved (the current panel is then reloaded).
bool RunExcelImport(QWidget* owner);

} // namespace sorami::screens
