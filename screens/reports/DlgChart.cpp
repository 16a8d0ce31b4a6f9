#include "screens/reports/DlgChart.h"

#include "screens/reports/ChartData.h"
#include "screens/reports/ChartEngine.h"

#include "controls/Appearance.h"
#include "controls/ResizingDialog.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "print/BitmapPrint.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace sorami::screens {

namespace {

const QString kPlaceSection = u"LastPos"_s;
const QString kPlaceKey = u"rcChart"_s;

CIniSection PlaceSection() { return CIniSection(kPlaceSection, GetDataFilePath(u"Sorami.ini"_s)); }

} // namespace

CDlgChart::CDlgChart(reports::CChartData* data, QWidget* parent) : CDialog(parent), m_data(data)
{
    setWindowTitle(u"차트"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    QPushButton* preview = MakeButton(this, ChartId::Preview, u"인쇄 미리보기"_s);
    QPushButton* print = MakeButton(this, ChartId::Print, u"인 쇄"_s);
    QPushButton* change = MakeButton(this, ChartId::Change, u"차트변경"_s);
    int x = 8;
    for (QPushButton* b : {preview, print, change}) {
        const int w = std::max(90, b->sizeHint().width());
        b->setGeometry(x, 7, w, 26);
        x += w + 6;
    }
    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(change, &QPushButton::clicked, this, [this] { OnChangeChart(); });
    m_engine = reports::MakeChartEngine(this);
    setMinimumSize(360, 260);
    resize(760, 560);
}

CDlgChart::~CDlgChart() = default;

QWidget* CDlgChart::ChartWidget() const { return m_engine->Widget(); }

bool CDlgChart::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The window takes its place first and the chart is built at its final
    // size: a chart laid out again for a new size is laid out twice.
    const IniRect r = PlaceSection().GetRect(kPlaceKey);
    const bool remembered = !r.IsEmpty() && r.Width() > 0 && r.Height() > 0;
    PlaceOnScreen(remembered ? QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)) : QRect());
    LayoutChart();
    GetFontManager().ApplyFont(this);
    if (m_data)
        m_engine->Build(*m_data, m_data->pie);
    return true;
}

void CDlgChart::PlaceOnScreen(QRect place)
{
    // Where it was last closed, or at its first opening centred on the
    // window it was asked from; either way with the frame the window manager
    // draws (as the asking window carries it) inside the screen, so that on
    // a small screen the title bar, with its close box, stays in reach.
    QMargins frame;
    QWidget* asking = QApplication::activeWindow();
    if (asking && asking != this)
        frame = FrameMargins(asking);
    if (place.isNull()) {
        place = QRect(QPoint(0, 0), size());
        place.moveCenter(asking && asking != this ? asking->geometry().center() : screen()->availableGeometry().center());
    }
    setGeometry(ClampRectToScreen(place.marginsAdded(frame), screen()).marginsRemoved(frame));
}

void CDlgChart::LayoutChart()
{
    if (QWidget* chart = m_engine->Widget())
        chart->setGeometry(0, kBandHeight, width(), std::max(0, height() - kBandHeight));
}

void CDlgChart::resizeEvent(QResizeEvent* event)
{
    CDialog::resizeEvent(event);
    LayoutChart();
}

QImage CDlgChart::ChartImage(int scale) const
{
    QWidget* chart = m_engine->Widget();
    const QSize size = (chart->size().isEmpty() ? QSize(700, 500) : chart->size()) * std::max(1, scale);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    m_engine->Render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

// On paper the picture is drawn again at twice its pixels: its texts stay
// sharp at the page's width.
void CDlgChart::OnPreview() { PreviewBitmap(ChartImage(2)); }

void CDlgChart::OnPrint() { PrintBitmap(ChartImage(2)); }

void CDlgChart::OnChangeChart()
{
    m_engine->Toggle();
    if (m_data)
        m_data->pie = m_engine->IsPie();
}

void CDlgChart::SavePlace()
{
    const QRect g = geometry();
    PlaceSection().WriteRect(kPlaceKey, IniRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
}

void CDlgChart::OnOK()
{
    SavePlace();
    CDialog::OnOK();
}

void CDlgChart::OnCancel()
{
    SavePlace();
    CDialog::OnCancel();
}

} // namespace sorami::screens
