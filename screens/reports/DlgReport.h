#pragma once
// The report panel: one of its report kinds over a period, a transaction
// type and, for the year reports, a year, shown in one list that the user
// can sort, trim on screen, open the transactions behind a category from,
// draw as a chart, print and export. The reports are filled by ReportDao;
// the panel only shows them. What differs from kind to kind is the kind's
// row (screens/reports/ReportKinds.h).
//
// The panel follows the ledger's change notices itself: after a write the
// report is filled again and written over the rows shown in place (a row
// whose figures changed is rewritten, one that came or went is inserted or
// removed), in the order the user sorted it by.

#include "screens/reports/ReportKinds.h"

#include "DB/DataChange.h"

#include "controls/ListSnapshot.h"
#include "controls/ResizingDialog.h"

#include <QString>
#include <memory>
#include <span>

class CDbListCtrl;
namespace sorami::reports {
class CChartData;
struct ColumnRoom;
}
class QButtonGroup;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace sorami::screens {

// The controls of the report window.
enum class ReportId : int {
    StartDate = 1082,
    EndDate = 1028,
    PickStart = 1072,
    PickEnd = 1073,
    PrevMonth = 1078,
    NextMonth = 1079,
    ThisMonth = 1080,
    Income = 1084,
    Expense = 1085,
    Transfer = 1086,
    Print = 1090,
    Chart = 1091,
    Extras = 1092,
    Help = 1093,
    Export = 1094,
    Kinds = 1070,
    Years = 1104,
    List = 1027,
};

class CDlgReport : public CResizingDialog {
    Q_OBJECT
public:
    enum { IDD = 150 };
    // The choices of the pie/bar menu of the period sums.
    enum ChartChoice { ChartMenuDismissed = -1, ChartPie = 0, ChartBar = 1 };

    // The kinds list offers the given kinds, in their order; they must
    // outlive the panel.
    explicit CDlgReport(QWidget* parent = nullptr,
                        std::span<const sorami::reports::ReportKind> kinds = sorami::reports::ReportKinds());
    ~CDlgReport() override;
    // The panel follows the notices (OnDataChanges): the shell need not
    // reload it after a dialog's writes.
    static constexpr bool kFollowsDataChanges = true;

    Q_INVOKABLE void Refresh();
    // Fills the report again and writes it over the rows shown, in place
    // (a report of other columns is shown afresh).
    void UpdateRows();
    QString GetReportTitle() const;
    int GetSelectedYear() const;
    int GetEntryType() const;
    // The detail view of a category's row, or of the "(항목 없음)" row
    // (ReportDao::kNoItemData): the uncategorised transactions of the type.
    void ShowDetail(int categoryKey, int position);

    // The selected position of the kinds list (-1: none), its kind code and
    // its kind (null: none).
    int Position() const;
    int KindCode() const;
    const sorami::reports::ReportKind* Kind() const;
    CDbListCtrl* List() const { return m_list; }
    bool HighNamesFilled() const { return m_highNamesFilled; }

    // Commands (also run by the buttons and the list).
    void OnKindChanged();
    void OnPrint();
    // The main window's File/Print: the list printed at once.
    void OnFilePrint();
    void OnChart();
    void OnExtras();
    void OnHelp();
    void OnExport();
    void OnListRightClick();
    void OnListDoubleClick();
    void FillEmptyHighNames();

    // The chart input of the current list, as the chart button builds it
    // (the pie/bar choice matters for the kinds charted as pie or bars
    // only). Null for a report that cannot be charted.
    std::unique_ptr<reports::CChartData> MakeChartData(ChartChoice choice) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool PreTranslateMessage(QObject* target, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A report of two halves side by side (ReportLayout::Halves) fits its
    // columns to the list's width, so that both halves show, until the user
    // sizes a column himself.
    void FitHalves();
    // A year report of this (accounting) year shows this month's column,
    // with the months before it as far as they fit; another year starts at
    // January.
    void ShowThisMonth();
    // While a year report's names are scrolled out of view, the rows'
    // headers at the list's left edge name the rows.
    void ShowRowNames();
    // The list as it prints: with its columns as wide as the report made
    // them, whatever the panel's width made of them.
    ListSnapshot PrintedList();
    // The first amount column of the extras menu's deletions.
    int FirstAmountColumn() const;
    bool ReadPeriod(int& sy, int& sm, int& sd, int& ey, int& em, int& ed, bool tell) const;
    // The filters as a report asks for them; false when the period cannot
    // be read (said).
    bool ReadRequest(sorami::reports::ReportRequest& request) const;
    void OnDataChanges(const DataChanges& changes);

    std::span<const sorami::reports::ReportKind> m_reportKinds;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QListWidget* m_kinds;
    QListWidget* m_years;
    CDbListCtrl* m_list = nullptr;
    QRadioButton* m_types[3];
    QPushButton* m_chart;
    QPushButton* m_extras;
    bool m_highNamesFilled = false;
    std::unique_ptr<sorami::reports::ColumnRoom> m_room; // set while the halves are fitted
    bool m_fitting = false;
    bool m_updatePending = false; // an update waits for the event loop
    bool m_filled = false;        // the list shows a report (its kind and period were read)
    DataChangeSubscription m_changes;
};

} // namespace sorami::screens
