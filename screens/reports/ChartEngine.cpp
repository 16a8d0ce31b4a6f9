#include "screens/reports/ChartEngine.h"

#include "screens/reports/ChartData.h"
#include "screens/reports/DlgChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHash>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPolygonF>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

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
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

QString AxisValueText(double value)
{
    QString text = ChartValueText(value);
    const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
    qsizetype end = text.indexOf(u'.');
    if (end < 0)
        end = text.size();
    for (qsizetype at = end - 3; at > sign; at -= 3)
        text.insert(at, u',');
    return text;
}

namespace {

// A colour in CIE L*a*b* (D65), where distances follow how far apart
// colours look.
struct Lab {
    double l, a, b;
};

double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(int r, int g, int b) { return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b); }

Lab ToLab(int r, int g, int b)
{
    const double lr = Linear(r), lg = Linear(g), lb = Linear(b);
    const double x = (0.4124 * lr + 0.3576 * lg + 0.1805 * lb) / 0.95047;
    const double y = 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
    const double z = (0.0193 * lr + 0.1192 * lg + 0.9505 * lb) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Distance(const Lab& p, const Lab& q) { return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b); }

// The colours, made once: from the colours of an RGB grid that stand out
// against white (luminance at most 0.30, a contrast of at least 3 to 1)
// and are not nearly black (it reads as text), each next one is the one
// farthest from all chosen before it.
const QList<QColor>& Palette()
{
    static const QList<QColor> palette = [] {
        const QColor seeds[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0x7f, 0x7f, 0x7f)};
        QList<QColor> candidates;
        std::vector<Lab> labs;
        for (int r = 0; r < 256; r += 15)
            for (int g = 0; g < 256; g += 15)
                for (int b = 0; b < 256; b += 15) {
                    const double y = Luminance(r, g, b);
                    if (y <= 0.30 && y >= 0.03) {
                        candidates.append(QColor(r, g, b));
                        labs.push_back(ToLab(r, g, b));
                    }
                }
        std::vector<double> nearest(labs.size(), 1e9);
        QList<QColor> chosen;
        const auto choose = [&](const QColor& c) {
            chosen.append(c);
            const Lab l = ToLab(c.red(), c.green(), c.blue());
            for (size_t k = 0; k < labs.size(); ++k)
                nearest[k] = std::min(nearest[k], Distance(labs[k], l));
        };
        for (const QColor& c : seeds)
            choose(c);
        while (chosen.size() < 128)
            choose(candidates[qsizetype(std::max_element(nearest.begin(), nearest.end()) - nearest.begin())]);
        return chosen;
    }();
    return palette;
}

} // namespace

QList<QColor> ChartColours(int count)
{
    const QList<QColor>& palette = Palette();
    QList<QColor> out;
    for (int i = 0; i < count; ++i)
        out.append(palette[i % palette.size()]);
    return out;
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

qreal PieTurn(const QList<double>& shares, double small)
{
    const qsizetype n = shares.size();
    // The longest run of small slices, going round past the last to the first.
    qsizetype bestStart = -1, bestLength = 0;
    for (qsizetype start = 0; start < n; ++start) {
        if (shares[start] >= small || shares[(start + n - 1) % n] < small)
            continue; // a run starts after a slice that is not small
        qsizetype length = 0;
        while (length < n && shares[(start + length) % n] < small)
            ++length;
        if (length > bestLength) {
            bestStart = start;
            bestLength = length;
        }
    }
    if (bestLength < 2)
        return 0;
    qreal before = 0, run = 0;
    for (qsizetype k = 0; k < bestStart; ++k)
        before += shares[k] * 360;
    for (qsizetype k = 0; k < bestLength; ++k)
        run += shares[(bestStart + k) % n] * 360;
    const qreal middle = before + run / 2;
    return std::fmod(90 - middle + 720, 360);
}

QList<QRectF> FlowLegend(const QList<QSizeF>& sizes, qreal width, qreal gap)
{
    QList<QRectF> out(sizes.size());
    qreal y = 0;
    for (qsizetype i = 0; i < sizes.size();) {
        qreal rowWidth = sizes[i].width(), rowHeight = sizes[i].height();
        qsizetype j = i + 1;
        for (; j < sizes.size() && rowWidth + gap + sizes[j].width() <= width; ++j) {
            rowWidth += gap + sizes[j].width();
            rowHeight = std::max(rowHeight, sizes[j].height());
        }
        qreal x = std::max<qreal>(0, (width - rowWidth) / 2);
        for (qsizetype k = i; k < j; ++k) {
            out[k] = QRectF(QPointF(x, y + (rowHeight - sizes[k].height()) / 2), sizes[k]);
            x += sizes[k].width() + gap;
        }
        y += rowHeight + gap;
        i = j;
    }
    return out;
}

QList<QRectF> PlacePieLabels(QPointF centre, qreal radius, qreal arm, const QList<PieLabelSpot>& spots,
                             const QRectF& bounds)
{
    QList<QRectF> out(spots.size());
    for (const bool right : {true, false}) {
        struct Label {
            qsizetype index;
            qreal want; // the top it would have beside its arm's end
        };
        std::vector<Label> side;
        qreal total = 0;
        for (qsizetype i = 0; i < spots.size(); ++i) {
            const qreal angle = std::fmod(std::fmod(spots[i].angle, 360.0) + 360.0, 360.0);
            if ((angle < 180.0) != right)
                continue;
            const qreal rad = angle * M_PI / 180.0;
            const qreal y = centre.y() - (radius + arm) * std::cos(rad);
            side.push_back({i, y - spots[i].size.height() / 2});
            total += spots[i].size.height();
        }
        // Too many for the height: the smallest slices go unlabelled.
        while (total > bounds.height() && !side.empty()) {
            auto smallest = std::min_element(side.begin(), side.end(), [&](const Label& a, const Label& b) {
                return spots[a.index].value < spots[b.index].value;
            });
            total -= spots[smallest->index].size.height();
            side.erase(smallest);
        }
        std::stable_sort(side.begin(), side.end(), [](const Label& a, const Label& b) { return a.want < b.want; });
        // Down from the top, each below the one before; then, when the last
        // runs past the bottom, up from the bottom.
        std::vector<qreal> top(side.size());
        qreal limit = bounds.top();
        for (size_t k = 0; k < side.size(); ++k) {
            top[k] = std::max(side[k].want, limit);
            limit = top[k] + spots[side[k].index].size.height();
        }
        limit = bounds.bottom();
        for (size_t k = side.size(); k-- > 0;) {
            const qreal h = spots[side[k].index].size.height();
            top[k] = std::min(top[k] + h, limit) - h;
            limit = top[k];
        }
        for (size_t k = 0; k < side.size(); ++k) {
            const QSizeF size = spots[side[k].index].size;
            const qreal x = right ? centre.x() + radius + arm : centre.x() - radius - arm - size.width();
            out[side[k].index] = QRectF(QPointF(x, top[k]), size);
        }
    }
    return out;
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

// How a text wraps into a width: at blanks, or anywhere when a word alone
// is wider than that.
int WrapFlags(const QFontMetricsF& fm, const QString& text, qreal width)
{
    const QRectF words = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
    return words.width() <= width + 0.5 ? Qt::TextWordWrap : Qt::TextWrapAnywhere;
}

// What the engine draws over Qt's chart: the legend (every name whole, in
// rows), the names of the bars' places under them (whole, wrapped in their
// width) and the pie's labels with the lines to their slices. A child item
// of the chart, in the chart's coordinates.
class ChartOverlay : public QGraphicsItem {
public:
    struct Entry {
        QString text;
        QColor colour;
        QRectF rect; // the whole entry: the colour mark, then the text
        int wrap = Qt::TextWordWrap;
    };
    struct Name {
        QString text;
        QRectF rect;
        int wrap = Qt::TextWordWrap;
    };
    struct Label {
        QString text;
        QRectF rect;
        QPolygonF line; // from the slice to the label
    };
    struct Content {
        QFont legendFont, nameFont, labelFont;
        QList<Entry> entries;
        QList<Name> names;
        QList<Label> labels;
    };

    explicit ChartOverlay(QGraphicsItem* parent) : QGraphicsItem(parent) { setZValue(10); }

    void Set(const QRectF& bounds, Content content)
    {
        prepareGeometryChange();
        m_bounds = bounds;
        m_content = std::move(content);
        update();
    }
    const Content& Drawn() const { return m_content; }

    // The width of an entry's colour mark and the blank after it.
    static qreal MarkWidth(const QFontMetricsF& fm) { return std::round(fm.height() * 0.6) + fm.height() * 0.4; }

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QColor ink(0x40, 0x40, 0x40);
        p->setFont(m_content.legendFont);
        const QFontMetricsF fm(m_content.legendFont);
        const qreal mark = std::round(fm.height() * 0.6);
        for (const Entry& e : m_content.entries) {
            const QRectF box(e.rect.left(), e.rect.top() + (fm.height() - mark) / 2, mark, mark);
            p->fillRect(box, e.colour);
            p->setPen(ink);
            p->drawText(e.rect.adjusted(MarkWidth(fm), 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | e.wrap, e.text);
        }
        p->setFont(m_content.nameFont);
        for (const Name& n : m_content.names)
            p->drawText(n.rect, Qt::AlignHCenter | Qt::AlignTop | n.wrap, n.text);
        p->setFont(m_content.labelFont);
        for (const Label& l : m_content.labels) {
            p->setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
            p->drawPolyline(l.line);
            p->setPen(ink);
            p->drawText(l.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.text);
        }
        p->restore();
    }

private:
    QRectF m_bounds;
    Content m_content;
};

class QtChartEngine : public IChartEngine {
public:
    explicit QtChartEngine(QWidget* parent)
    {
        m_chart = new QChart;
        m_chart->setAnimationOptions(QChart::NoAnimation);
        m_view = new QChartView(m_chart, parent);
        m_view->setObjectName(IdName(screens::ChartId::View));
        m_view->setRenderHint(QPainter::Antialiasing);
        // A chart's items all move with each layout and go with the chart:
        // an index of their places costs more than it finds.
        m_view->scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    }

    QWidget* Widget() override { return m_view; }
    bool IsPie() const override { return m_pie; }

    QList<QSizeF> LayoutSizes() const override { return m_layoutSizes; }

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

    QList<Text> DrawnTexts() const override
    {
        QList<Text> out;
        if (!m_overlay)
            return out;
        // The chart's coordinates to the window's.
        const auto toView = [this](const QRectF& r) {
            return m_view->viewportTransform().map(m_overlay->mapToScene(r)).boundingRect();
        };
        const ChartOverlay::Content& drawn = m_overlay->Drawn();
        for (const ChartOverlay::Entry& e : drawn.entries)
            out.append({e.text, toView(e.rect), Text::Legend});
        for (const ChartOverlay::Name& n : drawn.names)
            out.append({n.text, toView(n.rect), Text::PlaceName});
        for (const ChartOverlay::Label& l : drawn.labels)
            out.append({l.text, toView(l.rect), Text::SliceLabel});
        return out;
    }

private:
    // Every drawing starts on a new chart: nothing of the last one (series,
    // axes, legend markers) is left behind.
    void Clear()
    {
        QChart* old = m_chart;
        m_chart = new QChart;
        m_chart->setAnimationOptions(QChart::NoAnimation);
        m_baseMargins = m_chart->margins();
        m_overlay = new ChartOverlay(m_chart);
        m_pieSeries = nullptr;
        m_bars = nullptr;
        m_view->setChart(m_chart);
        delete old;
        m_layoutSizes.clear();
        m_widths.clear();
        // The legend and the labels follow the chart's size: a new size
        // lays the chart out, which moves its plot area.
        QObject::connect(m_chart, &QChart::plotAreaChanged, m_chart, [this] { Layout(); });
    }

    void Draw()
    {
        Clear();
        m_chart->setTitle(m_data->title);
        QFont titleFont = m_chart->titleFont();
        titleFont.setPointSize(12);
        titleFont.setBold(true);
        m_chart->setTitleFont(titleFont);
        // Qt's legend cuts long names short: ours is drawn instead (Qt's
        // keeps the names of its markers).
        m_chart->legend()->setVisible(false);
        // Bars, axes and grid lines are upright and level: they are as sharp
        // without antialiasing, at a fraction of its cost; a pie's curves
        // need it.
        m_view->setRenderHint(QPainter::Antialiasing, m_pie);
        if (m_pie)
            DrawPie();
        else
            DrawBars();
        Layout();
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
            const QString share = QString::asprintf("%.1f%%", total > 0 ? s.second / total * 100 : 0.0);
            auto* slice = new QPieSlice(s.first + u' ' + share, s.second);
            slice->setLabelFont(labelFont);
            // The label is drawn beside the pie by the overlay.
            slice->setLabelVisible(false);
            series->append(slice);
        }
        series->setPieSize(0.7);
        // Small slices side by side crowd their labels: the pie is turned
        // so that the longest run of them faces right, where their labels
        // stand above and below one another with short lines.
        QList<double> shares;
        for (const auto& s : slices)
            shares.append(total > 0 ? s.second / total : 0.0);
        const qreal turn = PieTurn(shares);
        series->setPieStartAngle(turn);
        series->setPieEndAngle(turn + 360);
        m_chart->addSeries(series);
        // Colours of their own, over the theme's shades of one colour (which
        // fade to near white on a pie of many slices).
        const QList<QColor> colours = ChartColours(int(series->count()));
        for (int i = 0; i < series->count(); ++i) {
            series->slices()[i]->setBrush(colours[i]);
            series->slices()[i]->setPen(QPen(Qt::white, 1));
        }
        m_pieSeries = series;
        const QList<QLegendMarker*> markers = m_chart->legend()->markers(series);
        for (int i = 0; i < markers.size() && i < slices.size(); ++i)
            markers[i]->setLabel(slices[i].first);
        m_legend.clear();
        for (int i = 0; i < slices.size(); ++i)
            m_legend.append({slices[i].first, series->slices()[i]->color(), {}});
        QObject::connect(series, &QPieSeries::hovered, m_view, [this, slices, series](QPieSlice* slice, bool state) {
            const int i = int(series->slices().indexOf(slice));
            if (state && i >= 0 && i < slices.size())
                QToolTip::showText(QCursor::pos(), slices[i].first + u": "_s + AxisValueText(slices[i].second), m_view);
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
        const QList<QColor> colours = ChartColours(int(series->count()));
        for (int i = 0; i < series->count(); ++i) {
            series->barSets()[i]->setColor(colours[i]);
            series->barSets()[i]->setBorderColor(colours[i]);
        }
        m_legend.clear();
        for (QBarSet* set : series->barSets())
            m_legend.append({set->label(), set->color(), {}});

        // The places' names are drawn under the bars by the overlay (Qt's
        // axis cuts long names short).
        auto* categories = new QBarCategoryAxis;
        categories->append(m_data->labels);
        categories->setLabelsVisible(false);
        m_chart->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);
        m_bars = series;

        const auto [lo, hi] = ValueAxisRange(smallest, largest);
        auto* axis = new QCategoryAxis;
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setRange(lo, hi);
        axis->setStartValue(lo);
        const double step = TickStep(hi - lo);
        for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9; t += step) {
            const double tick = std::abs(t) < step * 1e-9 ? 0.0 : t;
            axis->append(AxisValueText(tick), tick);
        }
        axis->setTitleText(m_data->valueCaption);
        m_chart->addAxis(axis, Qt::AlignLeft);
        series->attachAxis(axis);

        QObject::connect(series, &QBarSeries::hovered, m_view, [this](bool state, int index, QBarSet* set) {
            if (state && index >= 0 && index < set->count())
                QToolTip::showText(QCursor::pos(),
                                   set->label() + u" / "_s + m_data->labels.value(index)
                                       + u": "_s + AxisValueText(set->at(index)),
                                   m_view);
        });
    }

    // Below the plot the names of the bars' places, then the legend (the
    // chart's bottom margin makes their room); the pie's labels beside the
    // pie; all for the chart's present size.
    void Layout()
    {
        if (m_laying || !m_overlay)
            return;
        m_laying = true;
        m_layoutSizes.append(m_chart->size());
        ChartOverlay::Content content;
        const QRectF area(QPointF(0, 0), m_chart->size());
        const qreal width = std::max<qreal>(0, area.width() - m_baseMargins.left() - m_baseMargins.right());
        const qreal gap = 6;
        const QRectF plot = m_chart->plotArea();

        // The legend: every name whole, wrapped when one is wider than the
        // chart; in a smaller font while it would take more than a quarter
        // of the chart's height.
        content.legendFont = m_chart->legend()->font();
        content.entries = m_legend;
        qreal legendHeight = 0;
        for (int size = 9; size >= 7; --size) {
            content.legendFont.setPointSize(size);
            const QFontMetricsF fm(content.legendFont);
            const qreal mark = ChartOverlay::MarkWidth(fm);
            QHash<QString, qreal>& widths = Widths(content.legendFont);
            QList<QSizeF> sizes;
            for (ChartOverlay::Entry& e : content.entries) {
                const qreal textWidth = std::ceil(TextWidth(widths, fm, e.text)) + 1;
                if (mark + textWidth <= width) {
                    e.wrap = Qt::TextWordWrap;
                    sizes.append(QSizeF(mark + textWidth, fm.height()));
                } else {
                    const qreal room = std::max<qreal>(1, width - mark);
                    e.wrap = WrapFlags(fm, e.text, room);
                    const QRectF wrapped = fm.boundingRect(QRectF(0, 0, room, 1e6), e.wrap, e.text);
                    sizes.append(QSizeF(width, std::ceil(wrapped.height())));
                }
            }
            const QList<QRectF> places = FlowLegend(sizes, width, gap);
            legendHeight = 0;
            for (qsizetype i = 0; i < places.size(); ++i) {
                content.entries[i].rect = places[i];
                legendHeight = std::max(legendHeight, places[i].bottom());
            }
            if (legendHeight <= area.height() / 4)
                break;
        }
        const qreal legendTop = area.bottom() - m_baseMargins.bottom() - legendHeight;
        for (ChartOverlay::Entry& e : content.entries)
            e.rect.translate(area.left() + m_baseMargins.left(), legendTop);

        // The names of the bars' places, each whole in its place's width:
        // wrapped, and in a smaller font while they would take more than a
        // fifth of the chart's height.
        qreal namesHeight = 0;
        content.nameFont = m_chart->legend()->font();
        const qsizetype places = m_bars ? m_data->labels.size() : 0;
        if (places > 0 && plot.width() > 0) {
            const qreal slot = plot.width() / qreal(places);
            const qreal room = std::max<qreal>(1, slot - 4);
            for (int size = 9; size >= 7; --size) {
                content.nameFont.setPointSize(size);
                const QFontMetricsF fm(content.nameFont);
                content.names.clear();
                namesHeight = 0;
                for (qsizetype k = 0; k < places; ++k) {
                    const QString& text = m_data->labels[k];
                    const int wrap = WrapFlags(fm, text, room);
                    const qreal h = std::ceil(fm.boundingRect(QRectF(0, 0, room, 1e6), wrap, text).height());
                    content.names.append({text, QRectF(plot.left() + k * slot + (slot - room) / 2, 0, room, h), wrap});
                    namesHeight = std::max(namesHeight, h);
                }
                if (namesHeight <= area.height() / 5)
                    break;
            }
            const qreal namesTop = legendTop - gap - namesHeight;
            for (ChartOverlay::Name& n : content.names)
                n.rect.moveTop(namesTop);
        }

        QMargins margins = m_baseMargins;
        margins.setBottom(m_baseMargins.bottom() + int(std::ceil(legendHeight))
                          + (content.entries.isEmpty() ? 0 : int(gap))
                          + (content.names.isEmpty() ? 0 : int(std::ceil(namesHeight + gap))));
        if (m_chart->margins() != margins)
            m_chart->setMargins(margins); // lays the chart out again: Layout follows

        // The pie's labels in columns beside it; the pie is made smaller (to
        // 0.3 of the plot) to give them room, and a label wider than the
        // room left ends in "…" (the legend has the whole name).
        content.labelFont = QFont();
        content.labelFont.setPointSize(10);
        if (m_pieSeries && m_pieSeries->count() > 0) {
            content.labelFont = m_pieSeries->slices().first()->labelFont();
            const QFontMetricsF fm(content.labelFont);
            const qreal side = std::min(plot.width(), plot.height());
            const qreal arm = std::round(fm.height());
            QHash<QString, qreal>& widths = Widths(content.labelFont);
            qreal widest = 0;
            for (QPieSlice* s : m_pieSeries->slices())
                widest = std::max(widest, TextWidth(widths, fm, s->label()) + 1);
            const qreal radius = std::clamp(plot.width() / 2 - arm - widest - 4, side / 2 * 0.3, side / 2 * 0.7);
            if (side > 0)
                m_pieSeries->setPieSize(2 * radius / side);
            const QPointF centre = plot.center();
            const qreal room = std::max<qreal>(0, plot.width() / 2 - radius - arm - 2);
            QList<PieLabelSpot> spots;
            QStringList texts;
            for (QPieSlice* s : m_pieSeries->slices()) {
                // A label clear of the room is whole; one near it or wider
                // is measured by the eliding.
                const qreal whole = TextWidth(widths, fm, s->label());
                const QString text = whole <= room - 1 ? s->label() : fm.elidedText(s->label(), Qt::ElideRight, room);
                const qreal textWidth = text == s->label() ? whole : fm.horizontalAdvance(text);
                texts.append(text);
                // A little blank between labels: their own height and two.
                spots.append({s->startAngle() + s->angleSpan() / 2,
                              QSizeF(std::ceil(textWidth) + 1, std::ceil(fm.height()) + 2), s->value()});
            }
            const QList<QRectF> placed = PlacePieLabels(centre, radius, arm, spots, plot);
            for (qsizetype i = 0; i < placed.size(); ++i) {
                if (placed[i].isEmpty())
                    continue;
                const qreal rad = spots[i].angle * M_PI / 180.0;
                const QPointF out(std::sin(rad), -std::cos(rad));
                const bool right = placed[i].left() > centre.x();
                const QPointF end(right ? placed[i].left() - 2 : placed[i].right() + 2, placed[i].center().y());
                content.labels.append({texts[i], placed[i],
                                       QPolygonF{centre + out * radius, centre + out * (radius + arm / 2), end}});
            }
        }
        m_overlay->Set(area, std::move(content));
        m_laying = false;
    }

    // The widths of texts in a font, measured once for the chart: its every
    // layout asks for the same names.
    QHash<QString, qreal>& Widths(const QFont& font) { return m_widths[font.key()]; }
    static qreal TextWidth(QHash<QString, qreal>& widths, const QFontMetricsF& fm, const QString& text)
    {
        const auto known = widths.constFind(text);
        if (known != widths.constEnd())
            return *known;
        const qreal width = fm.horizontalAdvance(text);
        widths.insert(text, width);
        return width;
    }

    QChart* m_chart;
    QChartView* m_view;
    ChartOverlay* m_overlay = nullptr;
    QPieSeries* m_pieSeries = nullptr;
    QBarSeries* m_bars = nullptr;
    QList<ChartOverlay::Entry> m_legend; // names and colours; places by Layout
    QMargins m_baseMargins;
    bool m_laying = false;
    QList<QSizeF> m_layoutSizes;                    // since the chart was built
    QHash<QString, QHash<QString, qreal>> m_widths; // font key -> text -> width
    const CChartData* m_data = nullptr;
    bool m_pie = false;
};

} // namespace

std::unique_ptr<IChartEngine> MakeChartEngine(QWidget* parent) { return std::make_unique<QtChartEngine>(parent); }

} // namespace sorami::reports
