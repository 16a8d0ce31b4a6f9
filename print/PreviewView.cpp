/*
 * Begin opens the job and fixes the page count, then painting pulls pages through Page, which
 * records a page once as a picture and replays it scaled. Page turning, zoom and resizing only
 * change the current page, the scale and the scroll bars, and the painting code reads all three
 * back through pageRect. Layout must follow each change of zoom mode, facing mode or viewport
 * size, since it sets the scroll ranges and, outside custom zoom, the scale. The job and printer
 * are borrowed pointers, so End or Forget has to run before the job goes away.
 */
#include "print/PreviewView.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 16; // around the pages, view pixels
constexpr int kGap = 16;    // between facing pages
// Both limits are page widths in view pixels. zoomIn clamps to the two of them, while the fitted
// modes in Layout apply only the lower one.
constexpr int kMinPageWidth = 40;
constexpr int kMaxPageWidth = 16000;
const QColor kGround(0x80, 0x80, 0x80);
const QColor kShadow(0x50, 0x50, 0x50);

} // namespace

// ------------------------------------------------------------ picture

CPrinterPicture::CPrinterPicture(const QPaintDevice& like)
{
    // The measures are copied as numbers, so the picture does not refer to the printer after
    // construction.
    m_metric[PdmWidth] = like.width();
    m_metric[PdmHeight] = like.height();
    m_metric[PdmWidthMM] = like.widthMM();
    m_metric[PdmHeightMM] = like.heightMM();
    m_metric[PdmNumColors] = like.colorCount();
    m_metric[PdmDepth] = like.depth();
    m_metric[PdmDpiX] = like.logicalDpiX();
    m_metric[PdmDpiY] = like.logicalDpiY();
    m_metric[PdmPhysicalDpiX] = like.physicalDpiX();
    m_metric[PdmPhysicalDpiY] = like.physicalDpiY();
    m_metric[PdmDevicePixelRatio] = int(like.devicePixelRatio());
    m_metric[PdmDevicePixelRatioScaled] = int(like.devicePixelRatio() * devicePixelRatioFScale());
}

// QPicture would otherwise report measures of its own, and text recorded on it would be laid out
// for a different size and resolution than the printer's.
int CPrinterPicture::metric(PaintDeviceMetric m) const
{
    if (m >= PdmWidth && m <= PdmDevicePixelRatioScaled)
        return m_metric[m];
    return QPicture::metric(m);
}

// ------------------------------------------------------------ view

CPreviewView::CPreviewView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CPreviewView::~CPreviewView() { End(); }

// A previous run is ended first, so Begin can be called again on the same view. The page goes back
// to 1 without currentPageChanged being sent.
int CPreviewView::Begin(CPrinterJob* job, QPrinter* printer)
{
    End();
    m_cache.clear();
    m_pageCount = 0;
    m_current = 1;
    if (!job || !printer)
        return 0;
    m_job = job;
    m_printer = printer;
    m_info = job->Info();
    // At least 1 in each direction, because the scale computations divide by these sizes.
    m_pageSize = QSize(std::max(1, printer->width()), std::max(1, printer->height()));
    // On refusal m_running is still false, so EndPages is not called for a run that never began.
    if (!job->BeginPages(printer, printer, true, m_info)) {
        m_job = nullptr;
        return 0;
    }
    m_running = true;
    m_pageCount = CPrinterJob::PageCount(m_info);
    // Here the run did begin, so an empty job still gets its EndPages through End.
    if (m_pageCount <= 0) {
        End();
        return 0;
    }
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    Layout();
    viewport()->update();
    return m_pageCount;
}

// Clearing m_running makes a second call harmless, such as the one from the destructor. The page
// count stays, so a repaint after the end shows blank white sheets.
void CPreviewView::End()
{
    if (m_running && m_job)
        m_job->EndPages(m_printer, m_info);
    m_running = false;
    m_job = nullptr;
    m_cache.clear();
}

void CPreviewView::Forget()
{
    m_running = false;
    m_job = nullptr;
    m_cache.clear();
}

std::vector<int> CPreviewView::cachedPages() const
{
    std::vector<int> pages;
    for (const Cached& c : m_cache)
        pages.push_back(c.page);
    return pages;
}

// The returned pointer stays good until its page is evicted or the cache is cleared. Null means
// the page is not cached and no run is active.
const QPicture* CPreviewView::Page(int page)
{
    auto it = std::find_if(m_cache.begin(), m_cache.end(), [page](const Cached& c) { return c.page == page; });
    if (it != m_cache.end()) {
        // Moves the hit to the front and keeps the order of the rest: with pages 5, 3, 1 cached,
        // asking for 1 gives 1, 5, 3.
        std::rotate(m_cache.begin(), it, it + 1);
        return m_cache.front().picture.get();
    }
    if (!m_running || !m_job || !m_printer)
        return nullptr;
    auto picture = std::make_unique<CPrinterPicture>(*m_printer);
    {
        // The painter lives in its own block because recording must finish before the picture is
        // played back.
        QPainter painter(picture.get());
        // View pages count from 1 and job pages from minPage: with minPage 3, view page 2 is job
        // page 4. If PreparePage returns false, the blank picture is cached all the same and the
        // page is not tried again.
        if (m_job->PreparePage(painter, m_info, m_info.minPage + page - 1))
            m_job->DrawPage(painter, m_info);
    }
    if (int(m_cache.size()) >= kCachedPages)
        m_cache.pop_back();
    m_cache.insert(m_cache.begin(), Cached{page, std::move(picture)});
    return m_cache.front().picture.get();
}

// Integer division finds the odd page of a pair: pages 3 and 4 both give 3.
int CPreviewView::SpreadStart(int page) const { return m_facing ? (page - 1) / 2 * 2 + 1 : page; }

int CPreviewView::PagesShown() const { return m_facing ? 2 : 1; }

void CPreviewView::setCurrentPage(int page)
{
    // The inner max keeps the clamp range valid when there are no pages, and the result is then 1.
    page = SpreadStart(std::clamp(page, 1, std::max(1, m_pageCount)));
    if (page == m_current)
        return;
    m_current = page;
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(m_current);
}

void CPreviewView::nextPage() { setCurrentPage(m_current + PagesShown()); }

void CPreviewView::previousPage() { setCurrentPage(m_current - PagesShown()); }

void CPreviewView::setFacingPages(bool facing)
{
    if (facing == m_facing)
        return;
    m_facing = facing;
    // Page 4 becomes 3 when pairs are switched on, and the signal is sent only if the page moved
    // like this. Switching back to single pages stays on 3.
    const int start = SpreadStart(m_current);
    Layout();
    viewport()->update();
    if (start != m_current) {
        m_current = start;
        emit currentPageChanged(m_current);
    }
}

void CPreviewView::zoomIn(double factor)
{
    // Zooming keeps the point at the middle of the view where it is.
    const QSize before = ContentSize();
    // The middle of the view as a fraction of the content, turned back into a scroll position once
    // Layout has set the new ranges.
    const double cx = (horizontalScrollBar()->value() + viewport()->width() / 2.0) / std::max(1, before.width());
    const double cy = (verticalScrollBar()->value() + viewport()->height() / 2.0) / std::max(1, before.height());
    // The clamp works on the page width: 5000 units at scale 0.1 and factor 1.25 give 625 pixels,
    // so the scale becomes 0.125.
    const double width = std::clamp(m_pageSize.width() * m_scale * factor, double(kMinPageWidth),
                                    double(kMaxPageWidth));
    m_scale = width / m_pageSize.width();
    m_zoom = Zoom::Custom;
    Layout();
    const QSize after = ContentSize();
    horizontalScrollBar()->setValue(int(cx * after.width() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(int(cy * after.height() - viewport()->height() / 2.0));
    viewport()->update();
}

void CPreviewView::zoomOut(double factor) { zoomIn(1.0 / factor); }

void CPreviewView::fitInView()
{
    m_zoom = Zoom::FitPage;
    Layout();
    viewport()->update();
}

void CPreviewView::fitToWidth()
{
    m_zoom = Zoom::FitWidth;
    Layout();
    viewport()->update();
}

QSize CPreviewView::ContentSize() const
{
    const int n = PagesShown();
    const int w = int(std::lround(m_pageSize.width() * m_scale));
    const int h = int(std::lround(m_pageSize.height() * m_scale));
    return QSize(n * w + (n - 1) * kGap + 2 * kMargin, h + 2 * kMargin);
}

void CPreviewView::Layout()
{
    const QSize view = viewport()->size();
    const int n = PagesShown();
    if (m_zoom != Zoom::Custom) {
        // Margins and gap keep their pixel size, so they are taken off before dividing. A view 832
        // wide fits one page of 4000 units at (832 - 32) / 4000 = 0.2.
        const double byWidth = double(view.width() - 2 * kMargin - (n - 1) * kGap) / (n * m_pageSize.width());
        const double byHeight = double(view.height() - 2 * kMargin) / m_pageSize.height();
        m_scale = m_zoom == Zoom::FitPage ? std::min(byWidth, byHeight) : byWidth;
        m_scale = std::max(m_scale, double(kMinPageWidth) / m_pageSize.width());
    }
    const QSize content = ContentSize();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(std::max(1, view.width() / 20));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, view.height() / 20));
}

QRect CPreviewView::pageRect(int page) const
{
    const int start = SpreadStart(m_current);
    const int index = page - start;
    if (page < 1 || page > m_pageCount || index < 0 || index >= PagesShown())
        return QRect();
    const QSize view = viewport()->size();
    const QSize content = ContentSize();
    // Content that fits is centred, and larger content is shifted by the scroll position. The
    // vertical direction works alike.
    const int x0 = content.width() <= view.width() ? (view.width() - content.width()) / 2
                                                    : -horizontalScrollBar()->value();
    const int y0 = content.height() <= view.height() ? (view.height() - content.height()) / 2
                                                      : -verticalScrollBar()->value();
    const int w = int(std::lround(m_pageSize.width() * m_scale));
    const int h = int(std::lround(m_pageSize.height() * m_scale));
    return QRect(x0 + kMargin + index * (w + kGap), y0 + kMargin, w, h);
}

void CPreviewView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    // The viewport is marked opaque, so Qt does not erase it and the ground must be filled here.
    p.fillRect(event->rect(), kGround);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int start = SpreadStart(m_current);
    for (int page = start; page < start + PagesShown() && page <= m_pageCount; ++page) {
        const QRect r = pageRect(page);
        // The test area is enlarged to take in the frame, one pixel outside the page, and the
        // shadow, three pixels to the right and below.
        if (!r.adjusted(-1, -1, 3, 3).intersects(event->rect()))
            continue;
        p.fillRect(r.translated(3, 3), kShadow);
        p.fillRect(r, Qt::white);
        if (const QPicture* picture = Page(page)) {
            p.save();
            p.setClipRect(r);
            p.translate(r.topLeft());
            // Scaling by the rounded rectangle instead of m_scale makes the picture fill the white
            // sheet exactly.
            p.scale(double(r.width()) / m_pageSize.width(), double(r.height()) / m_pageSize.height());
            p.drawPicture(0, 0, *picture);
            p.restore();
        }
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 0, 0));
    }
}

void CPreviewView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Layout();
}

// Everything is repainted instead of shifting pixels, since pageRect takes its positions from the
// scroll bars.
void CPreviewView::scrollContentsBy(int, int) { viewport()->update(); }

void CPreviewView::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    QScrollBar* bar = verticalScrollBar();
    const bool down = dy < 0;
    // A page taller than the view scrolls first; at its end the page turns.
    if (dy == 0 || (down ? bar->value() < bar->maximum() : bar->value() > bar->minimum())) {
        m_wheel = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    // Small turns add up until they reach 120: three events of -40 turn one page forward. One
    // event turns at most one page, and any surplus is dropped.
    m_wheel += dy;
    if (std::abs(m_wheel) < 120)
        return;
    m_wheel = 0;
    const int before = m_current;
    if (down) {
        nextPage();
    } else {
        previousPage();
        // Going back continues from the bottom of the earlier page. On the first page nothing
        // turned, so the position is left alone.
        if (m_current != before)
            bar->setValue(bar->maximum());
    }
}

void CPreviewView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        break;
    case Qt::Key_PageUp:
        previousPage();
        break;
    case Qt::Key_Home:
        setCurrentPage(1);
        break;
    case Qt::Key_End:
        setCurrentPage(m_pageCount);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        // Returns before the accept below, leaving the base class to decide about keys not handled
        // here.
        return;
    }
    event->accept();
}
