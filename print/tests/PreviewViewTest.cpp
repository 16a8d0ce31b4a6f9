// The preview draws pages on demand: only the pages shown are drawn (and a
// few kept), the page moves and stays within the document, two facing
// pages, the pixels of a previewed page against the printed PDF rendered by
// pdftoppm, printing from the preview, a refused start, and a job deleted
// while its preview is open.

#include "print/ListCtrlPrint.h"
#include "print/tests/PrintTestUtil.h"

#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/ScreenCheck.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace printtest;

namespace {

// A job of a given number of pages that notes each callback.
class PageJob : public CPrinterJob {
public:
    explicit PageJob(int pages, QStringList* calls = nullptr) : m_pages(pages), m_calls(calls ? calls : &m_own) {}
    QStringList& Calls() { return *m_calls; }
    int PrintCalls() const { return int(m_calls->filter(u"print"_s).size()); }
    QString refuse; // a refusal text: OnBeginPrinting refuses

    bool OnBeginPrinting(QPaintDevice*, CPrintInfo* info) override
    {
        *m_calls << u"begin"_s;
        if (!refuse.isEmpty()) {
            m_refusal = refuse;
            return false;
        }
        info->SetMaxPage(m_pages);
        return true;
    }
    void OnPrint(QPainter* dc, CPrintInfo* info) override
    {
        *m_calls << u"print%1"_s.arg(info->curPage);
        QFont f(u"Sans"_s);
        f.setPointSize(40);
        dc->setFont(f);
        dc->drawText(info->rectDraw.adjusted(400, 400, 0, 0), u"쪽 %1"_s.arg(info->curPage));
    }
    void OnEndPrinting(QPaintDevice*, CPrintInfo*) override { *m_calls << u"end"_s; }

private:
    int m_pages;
    QStringList m_own;
    QStringList* m_calls;
};

// Opens the job's preview in a window of the given size (nullptr when it
// does not open).
CPrintPreviewFrame* OpenPreview(CPrinterJob& job, const TestPrintService& service, QSize size)
{
    if (!job.DoPrintPreview() || !service.preview)
        return nullptr;
    CPrintPreviewFrame* frame = service.preview;
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(size);
    return frame;
}

// A list of n rows with a title, printed to the PDF file name.pdf.
struct ListJob {
    ListJob(const QString& name, int n, const QString& prefix, const QString& title)
        : service(name), list(MakeList(n, prefix)), job(title)
    {
        job.SetList(list.get());
    }
    TestPrintService service;
    std::unique_ptr<CDbListCtrl> list;
    CListCtrlPrint job;
};

// Paints the preview now, as the window system would.
void Show(CPrintPreviewFrame* frame)
{
    QApplication::processEvents();
    frame->View()->viewport()->repaint();
}

// The share of dark pixels in each cell of a cols x rows grid.
std::vector<double> Ink(const QImage& image, int cols, int rows)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<double> ink(size_t(cols * rows), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int x0 = c * gray.width() / cols, x1 = (c + 1) * gray.width() / cols;
            const int y0 = r * gray.height() / rows, y1 = (r + 1) * gray.height() / rows;
            int dark = 0;
            for (int y = y0; y < y1; ++y) {
                const uchar* line = gray.constScanLine(y);
                for (int x = x0; x < x1; ++x)
                    dark += line[x] < 160;
            }
            ink[size_t(r * cols + c)] = double(dark) / std::max(1, (x1 - x0) * (y1 - y0));
        }
    return ink;
}

} // namespace

TEST(PreviewView, DrawsOnlyThePagesShownAndMovesWithinTheDocument)
{
    QMainWindow main;
    main.show();
    TestPrintService service(u"preview-ondemand"_s);
    PageJob job(40);
    CPrintPreviewFrame* frame = OpenPreview(job, service, QSize(800, 600));
    ASSERT_TRUE(frame);
    Show(frame);
    CPreviewView* view = frame->View();
    EXPECT_EQ(frame->PageCount(), 40);
    EXPECT_EQ(job.Calls(), (QStringList{u"begin"_s, u"print1"_s}));
    EXPECT_FALSE(view->pageRect(1).isEmpty());
    EXPECT_TRUE(view->pageRect(2).isEmpty());

    // Next and previous, clamped at both ends; a page shown again is not
    // drawn again while it is kept.
    struct Move {
        const char* how;
        int expected;
    } moves[] = {{"prev", 1}, {"next", 2}, {"next", 3}, {"prev", 2}, {"pagedown", 3}, {"pageup", 2},
                 {"end", 40}, {"next", 40}, {"pagedown", 40}, {"home", 1}, {"pageup", 1}};
    for (const Move& m : moves) {
        const QString how = QString::fromLatin1(m.how);
        if (how == u"next" || how == u"prev")
            frame->Action(how)->trigger();
        else
            QTest::keyClick(view, how == u"pagedown" ? Qt::Key_PageDown
                                  : how == u"pageup" ? Qt::Key_PageUp
                                  : how == u"end"    ? Qt::Key_End
                                                     : Qt::Key_Home);
        Show(frame);
        EXPECT_EQ(view->currentPage(), m.expected) << m.how;
    }
    EXPECT_EQ(job.Calls(), (QStringList{u"begin"_s, u"print1"_s, u"print2"_s,
                                        u"print3"_s, u"print40"_s}));
    view->setCurrentPage(0);
    EXPECT_EQ(view->currentPage(), 1);
    view->setCurrentPage(99);
    EXPECT_EQ(view->currentPage(), 40);

    // Zoom in and out around the fit to the window's width; the whole page.
    const int fitWidth = view->pageRect(40).width();
    view->zoomIn();
    EXPECT_GT(view->pageRect(40).width(), fitWidth);
    view->zoomOut();
    EXPECT_NEAR(view->pageRect(40).width(), fitWidth, 2);
    frame->Action(u"zoomOut"_s)->trigger();
    EXPECT_LT(view->pageRect(40).width(), fitWidth);
    view->fitInView();
    EXPECT_LE(view->pageRect(40).height(), view->viewport()->height());
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    view->fitToWidth();
    EXPECT_EQ(view->pageRect(40).width(), fitWidth);

    // Two facing pages: both drawn, side by side; next moves by two.
    view->setCurrentPage(1);
    QAction* two = frame->Action(u"twoPages"_s);
    two->trigger();
    EXPECT_EQ(two->text(), u"한 페이지"_s);
    frame->Action(u"next"_s)->trigger();
    Show(frame);
    EXPECT_EQ(view->currentPage(), 3);
    EXPECT_TRUE(job.Calls().endsWith(u"print4"_s));
    EXPECT_TRUE(job.Calls().contains(u"print3"_s));
    const QRect left = view->pageRect(3), right = view->pageRect(4);
    ASSERT_FALSE(left.isEmpty());
    ASSERT_FALSE(right.isEmpty());
    EXPECT_GT(right.left(), left.right());
    EXPECT_EQ(right.top(), left.top());
    // The last pair of an even count; then back to one page.
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->currentPage(), 39);
    two->trigger();
    EXPECT_EQ(two->text(), u"두 페이지"_s);
    EXPECT_TRUE(view->pageRect(40).isEmpty());

    // Going through the document keeps only a few pages.
    for (int p = 1; p <= 40; ++p) {
        view->setCurrentPage(p);
        Show(frame);
    }
    EXPECT_LE(int(view->cachedPages().size()), CPreviewView::kCachedPages);
    EXPECT_EQ(view->cachedPages().front(), 40);
    EXPECT_EQ(job.Calls().count(u"begin"_s), 1);
    EXPECT_EQ(job.Calls().count(u"end"_s), 0);

    frame->Action(u"close"_s)->trigger();
    EXPECT_EQ(job.Calls().last(), u"end"_s);
    EXPECT_EQ(job.Calls().count(u"end"_s), 1);
    EXPECT_TRUE(main.isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(service.preview);
}

TEST(PreviewView, WheelScrollsALongPageThenTurnsIt)
{
    TestPrintService service(u"preview-wheel"_s);
    PageJob job(3);
    CPrintPreviewFrame* frame = OpenPreview(job, service, QSize(800, 600));
    ASSERT_TRUE(frame);
    Show(frame);
    CPreviewView* view = frame->View();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0); // as wide as the window, an A4 page is taller
    auto wheel = [view](int delta) {
        const QPointF at(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
        QWheelEvent e(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_GT(bar->value(), 0);
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i)
        wheel(-120);
    EXPECT_EQ(view->currentPage(), 1);
    wheel(-120);
    EXPECT_EQ(view->currentPage(), 2);
    EXPECT_EQ(bar->value(), 0);
    wheel(120); // at the top: back to the end of page 1
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    frame->EndPreview();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PreviewView, PreviewedPageLooksLikeThePrintedOne)
{
    ListJob listJob(u"preview-pixels"_s, 150, u"미리보기"_s, u"화면과 인쇄"_s);
    TestPrintService& service = listJob.service;
    CPrintPreviewFrame* frame = OpenPreview(listJob.job, service, QSize(1000, 1300));
    ASSERT_TRUE(frame);
    ASSERT_GE(frame->PageCount(), 2);
    CPreviewView* view = frame->View();
    view->fitInView();
    view->setCurrentPage(2);
    Show(frame);
    const QRect r = view->pageRect(2);
    ASSERT_GT(r.width(), 500);
    const QImage shown = view->viewport()->grab(r).toImage();
    shown.save(OutDir() + u"/preview-pixels-view.png"_s);

    frame->PrintFromPreview();
    ASSERT_EQ(PdfPages(service.output), frame->PageCount());
    QTemporaryDir dir;
    const QString prefix = dir.filePath(u"page"_s);
    printtest::Run(u"pdftoppm"_s, {u"-f"_s, u"2"_s, u"-l"_s, u"2"_s,
                                     u"-png"_s, u"-singlefile"_s, u"-scale-to-x"_s,
                                     QString::number(shown.width()), u"-scale-to-y"_s,
                                     QString::number(shown.height()), service.output, prefix});
    const QImage printed(prefix + u".png"_s);
    ASSERT_FALSE(printed.isNull());
    EXPECT_EQ(printed.size(), shown.size());

    // A coarse grid: where the print has ink the preview has ink, and the
    // other way round; the amounts are close.
    const int cols = 20, rows = 28;
    const std::vector<double> a = Ink(shown, cols, rows), b = Ink(printed, cols, rows);
    int inked = 0, agree = 0;
    double diff = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        const bool pa = a[k] > 0.01, pb = b[k] > 0.01;
        inked += pb;
        agree += pa == pb;
        diff += std::abs(a[k] - b[k]);
    }
    EXPECT_GT(inked, int(a.size()) / 3); // page 2 is full of rows
    EXPECT_GE(agree, int(a.size()) * 97 / 100);
    EXPECT_LT(diff / double(a.size()), 0.03);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PreviewView, PrintFromThePreviewPrintsEveryPage)
{
    TestPrintService service(u"preview-print-all"_s);
    PageJob job(25);
    ASSERT_TRUE(job.DoPrintPreview());
    Show(service.preview);
    service.preview->Action(u"57607"_s)->trigger();
    EXPECT_EQ(PdfPages(service.output), 25);
    EXPECT_TRUE(HasText(PdfText(service.output, 25), u"쪽25"_s));
    // The preview's run ends before the print's begins.
    QStringList expected{u"begin"_s, u"print1"_s, u"end"_s,
                         u"begin"_s};
    for (int p = 1; p <= 25; ++p)
        expected << u"print%1"_s.arg(p);
    expected << u"end"_s;
    EXPECT_EQ(job.Calls(), expected);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(service.preview);
}

TEST(PreviewView, RefusedJobShowsNoPreviewAndSaysWhy)
{
    QMainWindow main;
    main.show();
    sorami::test::ScriptedMessageBox boxes;
    TestPrintService service(u"preview-refusing"_s);
    PageJob job(5);
    job.refuse = u"열 너비가 너무 좁습니다."_s;
    EXPECT_FALSE(job.DoPrintPreview());
    EXPECT_EQ(job.Calls(), (QStringList{u"begin"_s, u"end"_s}));
    EXPECT_FALSE(job.IsPreviewing());
    EXPECT_TRUE(main.isVisible());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), job.refuse);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(service.preview);
}

TEST(PreviewView, JobDeletedWhileItsPreviewIsOpenEndsThePreview)
{
    QMainWindow main;
    main.show();
    TestPrintService service(u"preview-job-gone"_s);
    QStringList calls;
    auto job = std::make_unique<PageJob>(8, &calls);
    ASSERT_TRUE(job->DoPrintPreview());
    QPointer<CPrintPreviewFrame> frame = service.preview;
    Show(frame);
    EXPECT_FALSE(main.isVisible());
    job.reset();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(frame->isVisible());
    // Nothing more is asked of the deleted job, and the window goes.
    frame->View()->setCurrentPage(3);
    frame->View()->viewport()->repaint();
    frame->Action(u"next"_s)->trigger();
    frame->Action(u"57607"_s)->trigger();
    EXPECT_EQ(calls, (QStringList{u"begin"_s, u"print1"_s}));
    EXPECT_EQ(service.choices, 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
}

// Screenshots of a long Korean list at a small and a large window, one and
// two pages (looked at under Xvfb).
TEST(PreviewView, Screenshots)
{
    ListJob listJob(u"preview-shots"_s, 200, u"식비 점심"_s, u"2025년 거래 내역"_s);
    CPrintPreviewFrame* frame = OpenPreview(listJob.job, listJob.service, QSize(800, 600));
    ASSERT_TRUE(frame);
    const struct {
        QSize size;
        bool two;
        bool fit;
        const char* name;
    } shots[] = {{{800, 600}, false, false, "small-width"}, {{800, 600}, false, true, "small-page"},
                 {{800, 600}, true, true, "small-two"},     {{1600, 1000}, false, true, "large-page"},
                 {{1600, 1000}, true, true, "large-two"}};
    for (const auto& s : shots) {
        frame->resize(s.size);
        if (frame->Action(u"twoPages"_s)->isChecked() != s.two)
            frame->Action(u"twoPages"_s)->trigger();
        if (s.fit)
            frame->View()->fitInView();
        else
            frame->View()->fitToWidth();
        Show(frame);
        sorami::test::ExpectShowsWell(frame);
        frame->grab().save(OutDir() + u"/preview-%1.png"_s.arg(QLatin1String(s.name)));
    }
    frame->EndPreview();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
