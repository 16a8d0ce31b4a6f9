#include "screens/reports/ChartEngine.h"

#include "screens/reports/ChartData.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace sorami::reports {

QString ChartValueText(double value)
{
    QString text = QString::asprintf("%.2f", value);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

QPair<double, double> ValueAxisRange(double smallest, double largest)
{
    const double lo = smallest < 0 ? 1.1 * smallest : 0.0;
    const double hi = largest > 0 ? 1.1 * largest : 0.0;
    if (lo == hi)
        return {0.0, 1.0};
    return {lo, hi};
}

QList<QPair<QString, double>> PieSlices(const CChartData& data)
{
    QList<QPair<QString, double>> slices;
    if (!data.monthly && data.SeriesCount() == 1) {
        // One series: a slice per label.
        const QList<double>& values = data.Values(0);
        for (int k = 0; k < data.labels.size() && k < values.size(); ++k)
            if (values[k] > 0)
                slices.append({data.labels[k], values[k]});
        return slices;
    }
    // Several series (or twelve months): a slice per series, its values summed.
    for (int i = 0; i < data.SeriesCount(); ++i) {
        double sum = 0;
        const QList<double>& values = data.Values(i);
        for (int k = 0; k < data.labels.size() && k < values.size(); ++k)
            sum += values[k];
        if (sum > 0)
            slices.append({data.seriesNames.value(i), sum});
    }
    return slices;
}

namespace {

// Nice tick spacing (1, 2 or 5 times a power of ten) for about five steps.
double TickStep(double span)
{
    const double raw = span / 5;
    if (!(raw > 0.002))
        return 0.01; // the texts have two decimals: no finer ticks
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0})
        if (raw <= f * power)
            return f * power;
    return 10 * power;
}

class QtChartEngine : public IChartEngine {
public:
    explicit QtChartEngine(QWidget* parent)
    {
        m_chart = new QChart;
        m_chart->setAnimationOptions(QChart::NoAnimation);
        m_view = new QChartView(m_chart, parent);
        m_view->setObjectName(QStringLiteral("1095"));
        m_view->setRenderHint(QPainter::Antialiasing);
    }

    QWidget* Widget() override { return m_view; }
    bool IsPie() const override { return m_pie; }

    void Build(const CChartData& data, bool pie) override
    {
        m_data = &data;
        m_pie = pie;
        Draw();
    }

    void Toggle() override
    {
        m_pie = !m_pie;
        if (m_data)
            Draw();
    }

    void Render(QPainter* painter, const QRectF& target) override
    {
        m_view->render(painter, target, m_view->viewport()->rect(), Qt::IgnoreAspectRatio);
    }

private:
    // Every drawing starts on a new chart: nothing of the last one (series,
    // axes, legend markers) is left behind.
    void Clear()
    {
        QChart* old = m_chart;
        m_chart = new QChart;
        m_chart->setAnimationOptions(QChart::NoAnimation);
        m_view->setChart(m_chart);
        delete old;
    }

    void Draw()
    {
        Clear();
        m_chart->setTitle(m_data->title);
        QFont titleFont = m_chart->titleFont();
        titleFont.setPointSize(12);
        titleFont.setBold(true);
        m_chart->setTitleFont(titleFont);
        m_chart->legend()->setVisible(true);
        m_chart->legend()->setAlignment(Qt::AlignBottom);
        if (m_pie)
            DrawPie();
        else
            DrawBars();
    }

    void DrawPie()
    {
        auto* series = new QPieSeries;
        const auto slices = PieSlices(*m_data);
        double total = 0;
        for (const auto& s : slices)
            total += s.second;
        QFont labelFont;
        labelFont.setPointSize(10);
        for (const auto& s : slices) {
            auto* slice = new QPieSlice(QString::asprintf("%.1f%%", total > 0 ? s.second / total * 100 : 0.0), s.second);
            slice->setLabelVisible(true);
            slice->setLabelFont(labelFont);
            slice->setLabelPosition(QPieSlice::LabelOutside);
            series->append(slice);
        }
        series->setPieSize(0.7);
        m_chart->addSeries(series);
        // The legend names the slices; their labels show the shares.
        const QList<QLegendMarker*> markers = m_chart->legend()->markers(series);
        for (int i = 0; i < markers.size() && i < slices.size(); ++i)
            markers[i]->setLabel(slices[i].first);
        QObject::connect(series, &QPieSeries::hovered, m_view, [this, slices, series](QPieSlice* slice, bool state) {
            const int i = int(series->slices().indexOf(slice));
            if (state && i >= 0 && i < slices.size())
                QToolTip::showText(QCursor::pos(), slices[i].first + QStringLiteral(": ") + ChartValueText(slices[i].second), m_view);
        });
    }

    void DrawBars()
    {
        auto* series = new QBarSeries;
        double smallest = 0, largest = 0;
        bool any = false;
        const int points = int(m_data->labels.size());
        for (int i = 0; i < m_data->SeriesCount(); ++i) {
            auto* set = new QBarSet(m_data->seriesNames.value(i));
            const QList<double>& values = m_data->Values(i);
            for (int k = 0; k < points; ++k) {
                const double v = k < values.size() ? values[k] : 0.0;
                set->append(v);
                if (k < values.size()) {
                    smallest = any ? std::min(smallest, v) : v;
                    largest = any ? std::max(largest, v) : v;
                    any = true;
                }
            }
            series->append(set);
        }
        m_chart->addSeries(series);

        auto* categories = new QBarCategoryAxis;
        categories->append(m_data->labels);
        m_chart->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);

        const auto [lo, hi] = ValueAxisRange(smallest, largest);
        auto* axis = new QCategoryAxis;
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setRange(lo, hi);
        axis->setStartValue(lo);
        const double step = TickStep(hi - lo);
        for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9; t += step) {
            const double tick = std::abs(t) < step * 1e-9 ? 0.0 : t;
            axis->append(ChartValueText(tick), tick);
        }
        axis->setTitleText(m_data->valueCaption);
        m_chart->addAxis(axis, Qt::AlignLeft);
        series->attachAxis(axis);

        QObject::connect(series, &QBarSeries::hovered, m_view, [this](bool state, int index, QBarSet* set) {
            if (state && index >= 0 && index < set->count())
                QToolTip::showText(QCursor::pos(),
                                   set->label() + QStringLiteral(" / ") + m_data->labels.value(index)
                                       + QStringLiteral(": ") + ChartValueText(set->at(index)),
                                   m_view);
        });
    }

    QChart* m_chart;
    QChartView* m_view;
    const CChartData* m_data = nullptr;
    bool m_pie = false;
};

} // namespace

std::unique_ptr<IChartEngine> MakeChartEngine(QWidget* parent) { return std::make_unique<QtChartEngine>(parent); }

} // namespace sorami::reports
