#pragma once
// The chart dialog: a report's chart in a resizable window ("차트"), with
// print preview, print and the pie/bar switch above it. The window's place
// is kept in Sorami.ini, [LastPos] "rcChart", and restored (on the screens)
// the next time.

#include "controls/Dialog.h"

#include <QImage>
#include <memory>

class QPushButton;

namespace sorami::reports {
class CChartData;
class IChartEngine;
}

namespace sorami::screens {

// The controls of the chart window (View: the chart itself).
enum class ChartId : int {
    Preview = 1067,
    Print = 1090,
    Change = 1091,
    View = 1095,
};

class CDlgChart : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 156 };
    // The height of the button band above the chart.
    static constexpr int kBandHeight = 40;

    // data is the caller's and outlives the dialog.
    explicit CDlgChart(reports::CChartData* data, QWidget* parent = nullptr);
    ~CDlgChart() override;

    sorami::reports::IChartEngine* Engine() const { return m_engine.get(); }
    QWidget* ChartWidget() const;

    void OnPreview();
    void OnPrint();
    void OnChangeChart();
    // The chart as a picture of its on-screen size, or of scale times its
    // pixels (drawn again, not stretched).
    QImage ChartImage(int scale = 1) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutChart();
    // A null place: the first opening.
    void PlaceOnScreen(QRect place);
    void SavePlace();

    reports::CChartData* m_data;
    std::unique_ptr<sorami::reports::IChartEngine> m_engine;
};

} // namespace sorami::screens
