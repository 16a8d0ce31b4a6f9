#pragma once
// The chart engine behind the chart dialog: it builds a chart from a
// CChartData, switches it between pie and bars, and renders it into any
// painter (screen, picture, printer). One engine, on Qt Charts.
//
// How a chart is drawn:
// - bars: one bar set per series over the labels (a twelve-month chart is
//   grouped bars); a value axis that always includes 0 and runs to 1.1 x
//   the largest value (down to 1.1 x the smallest when there are negative
//   values; 0 to 1 when every value is 0), captioned with the data's value
//   caption;
// - pie: with one series and no twelve months, one slice per label;
//   otherwise one slice per series holding the sum of its values. Values of
//   0 or less get no slice. Each slice is labelled with its share ("12.3%",
//   10 points);
// - the title on top, a legend of the series (of the slices for a pie).

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class CChartData;
class QPainter;
class QRectF;
class QWidget;

namespace sorami::reports {

class IChartEngine {
public:
    virtual ~IChartEngine() = default;
    // The window the chart is drawn in (owned by the given parent).
    virtual QWidget* Widget() = 0;
    // Draws the data, as a pie when pie is set, else as bars.
    virtual void Build(const CChartData& data, bool pie) = 0;
    // Draws the same data the other way (pie <-> bars).
    virtual void Toggle() = 0;
    virtual bool IsPie() const = 0;
    // Renders the chart as it is now into the target rectangle.
    virtual void Render(QPainter* painter, const QRectF& target) = 0;
};

std::unique_ptr<IChartEngine> MakeChartEngine(QWidget* parent);

// ---- the rules the engine draws by (free of widgets, tested alone) ----------

// A value as the chart writes it: at most two decimals, trailing zeros and
// a trailing point cut, never "-0" (12.50 -> "12.5", 100.00 -> "100").
QString ChartValueText(double value);

// The value axis over values from smallest to largest: {min, max}.
QPair<double, double> ValueAxisRange(double smallest, double largest);

// The slices of a pie of the data: name and value, values of 0 or less left
// out.
QList<QPair<QString, double>> PieSlices(const CChartData& data);

} // namespace sorami::reports
