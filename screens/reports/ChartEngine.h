#pragma once
// The chart engine behind the chart dialog: it builds a chart from a
// CChartData, switches it between pie and bars, and renders it into any
// painter (screen, picture, printer). One engine, on Qt Charts.
//
// How a chart is drawn:
// - bars: one bar set per series over the labels (a twelve-month chart is
//   grouped bars), each label whole under its place (wrapped in its width,
//   in a smaller font when they are long); a value axis that always
//   includes 0 and runs to 1.1 x the largest value (down to 1.1 x the
//   smallest when there are negative values; 0 to 1 when every value is
//   0), captioned with the data's value caption;
// - pie: with one series and no twelve months, one slice per label;
//   otherwise one slice per series holding the sum of its values. Values of
//   0 or less get no slice. Each slice is labelled with its name and share
//   ("식비 12.3%", 10 points) beside the pie, the labels of neighbouring
//   small slices moved apart so that none covers another, each joined to
//   its slice by a line;
// - the title on top, below the chart a legend of the series (of the
//   slices for a pie) with every name whole: the legend takes as many rows
//   as the names need, in a smaller font when they are many.
// Amounts on the axis and in tool tips have thousands separators.

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QRectF;
class QWidget;

namespace sorami::reports {

class CChartData;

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
    // The chart's size at each laying out of the texts over it since it was
    // built: one for each size it took, and one more when their room
    // changed.
    virtual QList<QSizeF> LayoutSizes() const = 0;

    // The texts the engine draws over the chart, with their places in the
    // chart window: the legend's names, the names of the bars' places and
    // the pie's labels.
    struct Text {
        enum Kind { Legend, PlaceName, SliceLabel };
        QString text;
        QRectF rect;
        Kind kind = Legend;
    };
    virtual QList<Text> DrawnTexts() const = 0;
};

std::unique_ptr<IChartEngine> MakeChartEngine(QWidget* parent);

// ---- the rules the engine draws by (free of widgets, tested alone) ----------

// A value as the chart writes it: at most two decimals, trailing zeros and
// a trailing point cut, never "-0" (12.50 -> "12.5", 100.00 -> "100").
QString ChartValueText(double value);

// The same with thousands separators, as the axis and tool tips show it
// ("1,500,000", "-1,234.5").
QString AxisValueText(double value);

// The value axis over values from smallest to largest: {min, max}.
QPair<double, double> ValueAxisRange(double smallest, double largest);

// The colours of a chart's slices, or of its series' bars, in order: each
// dark enough to stand out against a white page (a contrast of at least 3
// to 1), and each as unlike all the colours before it as such colours can
// be, so that even the slices of a pie of sixty categories can be told
// apart by their legend's marks; the first ones are the familiar blue, red,
// green, purple, brown and grey. Beyond the 128 made the colours repeat.
QList<QColor> ChartColours(int count);

// The slices of a pie of the data: name and value, values of 0 or less left
// out.
QList<QPair<QString, double>> PieSlices(const CChartData& data);

// How far to turn a pie (degrees clockwise, its first slice starting at 12
// o'clock unturned) so that the middle of its longest run of neighbouring
// small slices (shares below small) faces right (3 o'clock); 0 without
// such a run of two or more.
qreal PieTurn(const QList<double>& shares, double small = 0.05);

// Legend entries of the given sizes flowing left to right in rows no wider
// than width (an entry wider than that has a row of its own), each row
// centred and as high as its highest entry, gap between entries and rows.
// Returns each entry's place, from (0, 0).
QList<QRectF> FlowLegend(const QList<QSizeF>& sizes, qreal width, qreal gap);

// A pie's label: the middle of its slice (degrees clockwise from 12
// o'clock), the label's size and the slice's value.
struct PieLabelSpot {
    qreal angle = 0;
    QSizeF size;
    double value = 0;
};
// Places the labels of a pie (centre, radius) in a column right of it for
// the slices of its right half and left of it for the others, each as near
// the height of its slice's arm's end (arm beyond the pie) as labels that
// do not overlap allow, all within bounds. When a side cannot hold all its
// labels, those of its smallest slices are left out (an empty rect).
QList<QRectF> PlacePieLabels(QPointF centre, qreal radius, qreal arm, const QList<PieLabelSpot>& spots,
                             const QRectF& bounds);

} // namespace sorami::reports
