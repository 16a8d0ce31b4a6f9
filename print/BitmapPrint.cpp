#include "print/BitmapPrint.h"

#include "print/PrintPreview.h"
#include "print/PrintService.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QSizeF>
#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kPreviewDpi = 96;

} // namespace

BitmapPlacement PlaceBitmap(const QRect& rectDraw, int fontHeight, const QSize& bitmap)
{
    BitmapPlacement p;
    p.areaLeft = rectDraw.left();
    p.areaTop = rectDraw.top();
    p.areaRight = rectDraw.left() + rectDraw.width();
    p.areaBottom = rectDraw.top() + rectDraw.height();
    p.areaTop += p.areaBottom / 48;
    p.areaLeft += 200;
    p.areaRight -= 200;
    const int h = fontHeight;
    p.areaTop += h + 2 * (h / 4);
    if (bitmap.width() > 0 && bitmap.height() > 0) {
        const int w = int(p.areaRight * 0.85);
        // Never a line of no height, however wide the picture.
        const int height = std::max<qint64>(1, qint64(w) * bitmap.height() / bitmap.width());
        const int x = (p.areaRight + p.areaLeft) / 2 - w / 2;
        if (w > 0)
            p.picture = QRect(x, p.areaTop, w, height);
    }
    return p;
}

CBitmapPrint::CBitmapPrint(const QImage& bitmap, bool preview) : m_bitmap(bitmap), bPreview(preview) {}
CBitmapPrint::~CBitmapPrint() = default;

bool CBitmapPrint::OnPreparePrinting(CPrintInfo* info, bool noDialog, bool setup)
{
    // The page count stays unknown: one page prints.
    info->SetMinPage(1);
    if (!bPreview)
        return CPrinterJob::OnPreparePrinting(info, noDialog, setup);
    DoPrintPreview();
    return false;
}

void CBitmapPrint::OnPrint(QPainter* dc, CPrintInfo* info)
{
    QFont font(u"Arial"_s);
    font.setPointSize(24);
    const int h = QFontMetrics(font, dc->device()).height();
    const BitmapPlacement place = PlaceBitmap(info->rectDraw, h, m_bitmap.size());
    if (place.picture.isEmpty())
        return;
    // Filtered, never point-sampled: a picture scaled unfiltered loses the
    // strokes of its small letters.
    dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!bPreview) {
        dc->drawImage(place.picture, m_bitmap);
        return;
    }
    // The preview shows the page at a small part of the printer's
    // resolution, and a filtered drawing takes only the neighbouring pixels
    // into account: the picture goes into it made as fine as a screen's 96
    // dots per inch of paper, each of its pixels averaged over the ones it
    // stands for, so that the preview shrinks it by a small factor only.
    // (A print from the preview prints the whole picture again.)
    const double dpi = std::max(1, dc->device()->logicalDpiX());
    const QSize fine = (QSizeF(place.picture.size()) * (kPreviewDpi / dpi)).toSize();
    if (fine.width() >= 1 && fine.height() >= 1 && fine.width() < m_bitmap.width())
        dc->drawImage(place.picture, m_bitmap.scaled(fine, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        dc->drawImage(place.picture, m_bitmap);
}

CBitmapPrint* PreviewBitmap(const QImage& bitmap)
{
    sorami::print::IPrintService& service = sorami::print::GetPrintService();
    service.PageSetup(service.Printer(), sorami::print::DialogOwner());
    auto job = std::make_unique<CBitmapPrint>(bitmap, true);
    job->PrintWithSetup();
    if (job->IsPreviewing() && job->PreviewFrame()) {
        CBitmapPrint* raw = job.get();
        job->PreviewFrame()->AdoptJob(std::move(job));
        return raw;
    }
    return nullptr;
}

bool PrintBitmap(const QImage& bitmap)
{
    CBitmapPrint job(bitmap, false);
    return job.Print();
}
