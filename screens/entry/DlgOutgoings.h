#pragma once
// "여러 지출을 한 번에 입력하기": many expenses entered in one editable grid,
// one row per expense, saved all together. Three uses: rows typed by hand
// (from the transaction list, the calendar panes and the main frame), the
// rows of a card statement read from a workbook, and the entries fetched
// from the phone; the two review modes show a check box per row and save
// only the ticked rows.
//
// Saving is all or nothing: a ticked row whose date is no real date is
// named and nothing is saved; when any row cannot be written, nothing is
// kept, the row is named and the dialog stays open with its rows. The
// workbook is recorded in "import_history.ini" and the phone co-user's last
// fetched index is stored only with a successful save (the index in the
// same transaction as the rows).

#include "screens/entry/EditList.h"
#include "controls/ResizingDialog.h"
#include "qpx/MobileClient.h"
#include "screens/entry/OutgoingsSource.h"

#include <QDate>
#include <QHash>
#include <optional>
#include <memory>
#include <vector>

class CDbEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace sorami::screens {

// The controls of the several-expenses dialog.
enum class OutgoingsId : int {
    Year = 1056,
    Month = 1027,
    Day = 1028,
    PickDate = 1068,
    PrevDay = 1076,
    NextDay = 1069,
    Add = 1067,
    Remove = 1071,
    Total = 1051,
    Grid = 1117,
    Templates = 1070,
    DeleteZero = 1142,
    UncheckAll = 1139,
    Help = 1093,
    Save = CDialog::IDOK,
    Close = CDialog::IDCANCEL,
};

class CDlgOutgoings : public CResizingDialog, public IEditListOwner {
    Q_OBJECT
public:
    enum { IDD = 177 };
    // Grid columns (choice text in an even column, its data in the next).
    enum Column {
        COL_HIGH = 0, COL_HIGHKEY = 1, COL_LOW = 2, COL_LOWKEY = 3, COL_ACCOUNT = 4, COL_ACCOUNTKEY = 5,
        COL_PROPERTY = 6, COL_PROPERTYCODE = 7, COL_MEMO = 8, COL_AMOUNT = 9, COL_DATE = 10,
    };

    // At most one of entries and rows is given; with neither the grid starts
    // with one empty row.
    CDlgOutgoings(std::vector<_tagMobileEntry>* entries, CExcelImportData* rows, QWidget* parent = nullptr);
    ~CDlgOutgoings() override;

    // The dialog's date (-1: today when it opens), given to new rows.
    int year = -1, month = -1, day = -1;
    // The co-user of the saved rows.
    void SetUser(int userKey) { m_userKey = userKey; }
    int User() const { return m_userKey; }
    // The largest index of the shown phone entries (-1 outside the phone mode).
    int LargestMobileIndex() const { return m_largestMobileIndex; }

    CEditList* Grid() const { return m_grid; }
    QListWidget* Templates() const { return m_templates; }
    CDbEdit* Total() const { return m_total; }

    // IEditListOwner (called by the grid).
    void LoadLowItemChoices(int row) override;
    void LoadAccountChoices() override { LoadAccountChoiceList(); }
    void UpdateTotal() override;
    void AddRow() override { AddExpenseRow(); }
    void EditDate(int row) override { PickRowDate(row); }

    // Returns the number of accounts (0: nothing changed).
    int LoadAccountChoiceList();

    // The commands (public for the tests that drive them by id as well).
    void AddExpenseRow();
    void DeleteExpenseRow();
    void DeleteZeroOrNegative();
    void UncheckAll();
    void PickRowDate(int row);
    void ApplyTemplate(int listRow);
    void OnGridRightClick(const QPoint& pos);
    void SaveAll();
    // The column kind of the grid's cell editors.
    static int GetOutgoingsColumnKind(int column);
    // A row's amount: its amount cell's value, 0 for an empty cell; none for
    // a text (what came or was typed that is no amount within the rule).
    std::optional<double> RowAmount(int row) const;
    // A row's date; invalid when its date cell holds a text that is no day.
    QDate RowDate(int row) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void SetupGrid();
    void LoadChoices();
    void AddEmptyRow();
    void AppendReviewRows(const IReviewSource& source);
    void ShowDate();
    void MoveDate(int days);
    void PickDialogDate();
    void FillTemplateList();
    bool Match(const QString& text, bool textsOnly, QString& high, int& highKey, QString& low, int& lowKey);

    std::vector<_tagMobileEntry>* m_entries;
    CExcelImportData* m_rows;
    std::unique_ptr<IReviewSource> m_source;
    int m_largestMobileIndex = -1;
    int m_userKey;

    CEditList* m_grid;
    QListWidget* m_templates;
    CDbEdit* m_total;
    QLineEdit* m_year;
    QLineEdit* m_month;
    QLineEdit* m_day;
    QPushButton* m_uncheckAll;
    QPushButton* m_deleteZero;
    QPushButton* m_save;

    // Matches of the category index looked up while the rows were filled.
    struct Found {
        bool ok = false;
        QString high, low;
        int highKey = -1, lowKey = -1;
    };
    QHash<QString, Found> m_matches[2];
};

} // namespace sorami::screens
