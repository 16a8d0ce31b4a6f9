#pragma once
// CChartData: what a chart shows, built by the report panel from its list
// and read by the chart dialog. Labels are the categories (the bars' places
// or a pie's slices, depending on the layout); each series has a name and
// one value per label, in insertion order.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace sorami::reports {

class CChartData {
public:
    CChartData() = default;
    CChartData(const CChartData&) = delete;
    CChartData& operator=(const CChartData&) = delete;

    void AddLabel(const QString& text) { labels.append(text); }
    // Appends a series name and its empty value array, which the caller fills.
    QList<double>* AddSeries(const QString& name)
    {
        seriesNames.append(name);
        series.push_back(std::make_unique<QList<double>>());
        return series.back().get();
    }
    int SeriesCount() const { return int(series.size()); }
    const QList<double>& Values(int i) const { return *series[size_t(i)]; }

    QStringList labels;
    QStringList seriesNames;
    QString title;
    std::vector<std::unique_ptr<QList<double>>> series;
    bool pie = false;
    bool monthly = true;
    // The caption of the value axis: "원" for amounts, "만원" for amounts
    // in ten thousands (the twelve-month charts).
    QString valueCaption = QStringView(u"원").toString();
};

} // namespace sorami::reports
