#pragma once
// CPreviewView: the pages of a print job as they print, drawn only when
// they show. Begin runs the job's OnBeginPrinting once on the real printer
// to learn the page count; each page is then recorded the first time it is
// shown (OnPrepareDC and OnPrint on a picture that has the printer's size
// and resolution, so fonts and pagination are those of the print) and kept
// in a small cache of recent pages, and played back scaled into the view:
// white pages with a thin frame on a grey ground.
//
// One page shows at a time, or two facing pages (1 and 2, 3 and 4, ...).
// Page Up / Page Down, Home / End change the page; the wheel scrolls a
// page larger than the view and turns the page at its end. The first view
// fits the page to the window's width.

#include <QAbstractScrollArea>
#include <QPicture>
#include <QRect>
#include <QSize>
#include <memory>
#include <vector>

#include "print/PrinterJob.h"

class QPrinter;

// A picture that measures like a printer: a page recorded on it lays out
// exactly as on the printer.
class CPrinterPicture : public QPicture {
public:
    explicit CPrinterPicture(const QPaintDevice& like);

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    int m_metric[QPaintDevice::PdmDevicePixelRatioScaled + 1] = {};
};

class CPreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // How many recorded pages are kept.
    static constexpr int kCachedPages = 6;

    explicit CPreviewView(QWidget* parent = nullptr);
    ~CPreviewView() override;

    // Begins the preview run of job on printer; the page count, 0 when the
    // job refused (its RefusalText() says why; the run is then over).
    int Begin(CPrinterJob* job, QPrinter* printer);
    // Ends the run (the job's OnEndPrinting, once) and drops the pages.
    void End();
    // The job is being deleted: it is forgotten without another call.
    void Forget();

    int pageCount() const { return m_pageCount; }
    // The page shown (the left one of two facing pages), 1-based.
    int currentPage() const { return m_current; }
    // Shows page p, kept within 1..pageCount().
    void setCurrentPage(int page);
    // The next / previous page, or pair of pages.
    void nextPage();
    void previousPage();
    bool facingPages() const { return m_facing; }
    void setFacingPages(bool facing);
    void setSinglePageViewMode() { setFacingPages(false); }
    void setFacingPagesViewMode() { setFacingPages(true); }

    void zoomIn(double factor = 1.25);
    void zoomOut(double factor = 1.25);
    // The whole page (or pair) in the window.
    void fitInView();
    // The page (or pair) as wide as the window.
    void fitToWidth();
    // View pixels per printer unit.
    double scale() const { return m_scale; }

    // Where page p shows in the viewport (empty when it is not shown).
    QRect pageRect(int page) const;
    // The pages recorded and kept now, most recent first.
    std::vector<int> cachedPages() const;

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Zoom { FitWidth, FitPage, Custom };
    struct Cached {
        int page;
        std::unique_ptr<CPrinterPicture> picture;
    };

    const QPicture* Page(int page);
    int SpreadStart(int page) const;
    int PagesShown() const;
    void Layout();
    QSize ContentSize() const;

    CPrinterJob* m_job = nullptr;
    QPrinter* m_printer = nullptr;
    CPrintInfo m_info;
    bool m_running = false;
    int m_pageCount = 0;
    int m_current = 1;
    bool m_facing = false;
    Zoom m_zoom = Zoom::FitWidth;
    double m_scale = 0.1;
    QSize m_pageSize{1, 1}; // printer units
    int m_wheel = 0;        // wheel turn not yet acted on
    std::vector<Cached> m_cache; // most recent first
};
