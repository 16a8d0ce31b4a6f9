// The print job's rules (callback order, continuation, time text), the
// preview window (main window hidden and restored, same pages as printed,
// its own print action) and picture printing.

#include "print/BitmapPrint.h"
#include "print/ListCtrlPrint.h"
#include "print/tests/PrintTestUtil.h"

#include "core/Registry.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPrinterInfo>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace printtest;

namespace {

// Writes down each callback in the order it arrives, so a test can compare a whole run with one
// list. Left at its default, pages makes it a job without a page count.
class RecordingJob : public CPrinterJob {
public:
    QStringList calls;
    int pages = CPrintInfo::kUnknownMax;
    bool OnBeginPrinting(QPaintDevice*, CPrintInfo* info) override
    {
        calls << u"begin"_s;
        // The page count is set where a real job would set it, after measuring; DoPrint reads
        // maxPage only after this call.
        if (pages != CPrintInfo::kUnknownMax)
            info->SetMaxPage(pages);
        return true;
    }
    void OnPrint(QPainter* dc, CPrintInfo* info) override
    {
        calls << u"print%1"_s.arg(info->curPage);
        // Each page carries its own number as text, so the PDF shows which page landed where.
        dc->drawText(info->rectDraw.adjusted(500, 500, 0, 0), u"쪽 %1"_s.arg(info->curPage));
    }
    void OnEndPrinting(QPaintDevice*, CPrintInfo*) override { calls << u"end"_s; }
};

// A white picture with two coloured bars and no lettering, so text found in a printed chart must
// come from somewhere else.
QImage Chart(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(QRect(w / 8, h / 4, w / 6, h / 2), QColor(0x30, 0x60, 0xc0));
    p.fillRect(QRect(w / 2, h / 3, w / 6, h / 2), QColor(0xc0, 0x40, 0x30));
    return img;
}

int PdfImages(const QString& file)
{
    const QStringList lines = Run(u"pdfimages"_s, {u"-list"_s, file}).split(u'\n', Qt::SkipEmptyParts);
    // Empty output counts as 0 images, not as -2.
    return std::max(0, int(lines.size()) - 2); // two header lines
}

} // namespace

// The rows cover both sides of the limits: 60 seconds against 62, one page against several, and no
// average yet. The row of 10 pages shows the rounding down: 9 * 400 ms is 3600 ms, shown as 3
// seconds.
TEST(PrinterJob, TimeLeftText)
{
    struct Case {
        unsigned pages, page, avg;
        const char* previous;
        const char* expected;
    } cases[] = {
        {1, 1, 0, "", ""},               // one page: the text stays as it was
        {1, 1, 90000, "", "1분 30초"},    // one page, more than a minute: minutes
        {5, 1, 0, "", "??"},             // first page of several
        {5, 2, 2000, "??", "8초"},        // (5-2+1) * 2 s
        {5, 5, 60000, "x", "60초"},       // exactly 60 s: seconds only
        {5, 4, 31000, "x", "1분 2초"},     // 62 s
        {10, 2, 400, "x", "3초"},
        {200, 1, 3000, "x", "10분 0초"},   // 600 s
    };
    // The inputs are added to the message because the rows share one check and a failure would not
    // tell which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(FormatTimeLeft(c.pages, c.page, c.avg, QString::fromUtf8(c.previous)), QString::fromUtf8(c.expected))
            << c.pages << " " << c.page << " " << c.avg;
}

TEST(PrinterJob, CallbackOrderAndOnePageWithoutPageCount)
{
    TestPrintService service(u"job-no-count"_s);
    RecordingJob job;
    EXPECT_EQ(job.DocName(), u"Sorami Print.."_s);
    EXPECT_TRUE(job.Print());
    // The loop asks for page 2 as well, but OnPrepareDC declines it, so neither a second print
    // call nor a blank page appears.
    EXPECT_EQ(job.calls, (QStringList{u"begin"_s, u"print1"_s, u"end"_s}));
    EXPECT_EQ(PdfPages(service.output), 1);
    EXPECT_EQ(service.printer.docName(), u"Sorami Print.."_s);

    service.SetOutput(OutFile(u"job-three"_s));
    RecordingJob three;
    three.pages = 3;
    EXPECT_TRUE(three.Print());
    EXPECT_EQ(three.calls, (QStringList{u"begin"_s, u"print1"_s, u"print2"_s,
                                        u"print3"_s, u"end"_s}));
    EXPECT_EQ(PdfPages(service.output), 3);
    EXPECT_TRUE(HasText(PdfText(service.output, 2), u"쪽2"_s));

    // A page range chosen in the print dialog.
    service.SetOutput(OutFile(u"job-range"_s));
    // In a job of 4 pages this gives start 2 and exclusive end 4, so pages 2 and 3 are drawn under
    // their own numbers while the PDF has only two pages.
    service.range = {2, 3};
    RecordingJob range;
    range.pages = 4;
    EXPECT_TRUE(range.Print());
    // The service must stop choosing a range here; the next print then shows that
    // DoPreparePrinting cleared the one left on the printer.
    service.range = {0, 0};
    EXPECT_EQ(range.calls, (QStringList{u"begin"_s, u"print2"_s, u"print3"_s,
                                        u"end"_s}));
    EXPECT_EQ(PdfPages(service.output), 2);
    // The next print dialog starts with the whole document again.
    service.SetOutput(OutFile(u"job-all-again"_s));
    RecordingJob all;
    all.pages = 4;
    EXPECT_TRUE(all.Print());
    EXPECT_EQ(PdfPages(service.output), 4);

    // A cancelled print dialog runs no callback.
    service.chooseAnswer = false;
    // The dialog's refusal returns before DoPrint, so OnBeginPrinting has not run and there is
    // nothing for OnEndPrinting to close.
    RecordingJob cancelled;
    EXPECT_FALSE(cancelled.Print());
    EXPECT_TRUE(cancelled.calls.isEmpty());
}

TEST(PrintPreview, ShowsThePrintedPagesAndItsPrintActionPrintsThem)
{
    QMainWindow main;
    main.setGeometry(120, 80, 640, 420);
    main.show();
    // Kept from before the preview hides the window, to compare with the geometry after it comes
    // back.
    const QRect before = main.geometry();
    TestPrintService service(u"preview-list"_s);
    auto probe = MakeList(1);
    auto list = MakeList(60);
    // Answers the setup dialog by clicking its preview button, which sends PrintListCtrl into the
    // preview instead of the print.
    service.setupHandler = [](CListPrintSetup& dlg) { QTest::mouseClick(dlg.GetDlgItem(ListPrintSetupId::Preview), Qt::LeftButton); };
    CListCtrlPrint* job = PrintListCtrl(nullptr, list.get(), u"미리보기 제목"_s);
    // An ASSERT, since the lines below use the job and the frame and would crash on null.
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(service.preview);
    CPrintPreviewFrame* frame = service.preview;
    EXPECT_TRUE(job->IsPreviewing());
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), u"소라미 인쇄 미리보기"_s);
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    // Read while the preview is open; the print action ends it, and the printed page count is
    // compared with this number later.
    const int previewed = frame->PageCount();
    EXPECT_GE(previewed, 1);
    // Opening a preview must not ask for a printer; the count rises to 1 only with the print
    // action below.
    EXPECT_EQ(service.choices, 0);
    EXPECT_FALSE(QFile::exists(service.output)); // a preview writes no file
    // Previewing again only brings the open preview forward.
    EXPECT_TRUE(job->DoPrintPreview());
    EXPECT_EQ(service.preview, frame);

    // A screenshot at a usual size (no window manager maximises here).
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1100, 820);
    frame->View()->fitInView();
    QApplication::processEvents();
    frame->grab().save(OutDir() + u"/preview-list.png"_s);
    frame->resize(520, 380);
    QApplication::processEvents();
    frame->grab().save(OutDir() + u"/preview-list-small.png"_s);

    // The action is found by the number of ID_FILE_PRINT. The print runs inside trigger, so the
    // checks that follow see the finished file.
    frame->Action(u"57607"_s)->trigger();
    EXPECT_EQ(service.choices, 1);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.geometry(), before);
    // Ties the two paths together: the preview and DoPrint must divide the list into the same
    // number of pages.
    EXPECT_EQ(PdfPages(service.output), previewed);
    const QString text = PdfText(service.output);
    EXPECT_TRUE(HasText(text, u"미리보기 제목"_s));
    EXPECT_TRUE(HasText(text, u"항목60"_s));
    // No event loop runs in the test, so windows waiting for deletion are deleted only by this
    // call.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(service.preview); // the window is gone with its job
}

TEST(PrintService, WithoutAnInstalledPrinterAPdfPrinterServes)
{
    sorami::print::SetPrintService(nullptr);
    sorami::print::DefaultPrintService service;
    // The format is checked only on a machine without printers; elsewhere just the second
    // expectation has something to prove.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_EQ(service.Printer().outputFormat(), QPrinter::PdfFormat);
    }
    EXPECT_EQ(&service.Printer(), &service.Printer()); // one printer for the process
}

TEST(PrintPreview, CloseRestoresTheMainWindowAndPrintsNothing)
{
    QMainWindow main;
    main.setGeometry(60, 50, 500, 300);
    main.show();
    // Maximised before the preview opens, so that the state as well as the visibility has to be
    // brought back.
    main.setWindowState(Qt::WindowMaximized);
    TestPrintService service(u"preview-close"_s);
    auto list = MakeList(5);
    service.setupHandler = [](CListPrintSetup& dlg) { QTest::mouseClick(dlg.GetDlgItem(ListPrintSetupId::Preview), Qt::LeftButton); };
    ASSERT_NE(PrintListCtrl(nullptr, list.get(), QString()), nullptr);
    ASSERT_TRUE(service.preview);
    EXPECT_FALSE(main.isVisible());
    service.preview->Action(u"close"_s)->trigger();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
    // Closing takes the way out that prints nothing: no printer dialog, and further down no file.
    EXPECT_EQ(service.choices, 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(service.preview);
    EXPECT_FALSE(QFile::exists(service.output));
}

TEST(PrintPreview, PreviewThatCannotStartBringsTheMainWindowBack)
{
    QMainWindow main;
    main.show();
    sorami::test::ScriptedMessageBox boxes;
    TestPrintService service(u"preview-refused"_s);
    // A top margin of 290 on an A4 sheet 297 mm high leaves 7 mm, too little for a line, so the
    // job refuses in its start and DoPrintPreview reports why.
    sorami::WriteProfileInt(u"Print Setting"_s, u"rcMarginMM.top"_s, 290);
    auto list = MakeList(5);
    service.setupHandler = [](CListPrintSetup& dlg) { QTest::mouseClick(dlg.GetDlgItem(ListPrintSetupId::Preview), Qt::LeftButton); };
    EXPECT_EQ(PrintListCtrl(nullptr, list.get(), QString()), nullptr);
    EXPECT_TRUE(main.isVisible());
    // Exactly one box: the refusal must be reported once, not by several layers in turn.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"여백이나 글꼴이 너무 커서 한 페이지에 한 줄도 인쇄할 수 없습니다."_s);
    // PreviewOpened is called only after a successful start, so the service has not been given a
    // frame.
    EXPECT_FALSE(service.preview);
}

TEST(BitmapPrint, PlacementFollowsTheWorkedExample)
{
    // 700 x 500 on an A4 page 4960 units across at 600 dpi.
    const QRect page(0, 0, 4960, 7016);
    const BitmapPlacement p = PlaceBitmap(page, 100, QSize(700, 500));
    EXPECT_EQ(p.areaLeft, 200);
    EXPECT_EQ(p.areaRight, 4760);
    EXPECT_EQ(p.picture.width(), 4046);
    // The proportions are kept: 4046 * 500 / 700 = 2890.
    EXPECT_EQ(p.picture.height(), 2890);
    // Centred on the page: (4960 - 4046) / 2 = 457.
    EXPECT_EQ(p.picture.x(), 457);
    // Whole-number division gives 146, so the area starts at 146 + 100 + 50 = 296.
    EXPECT_EQ(p.areaTop, 7016 / 48 + 100 + 2 * 25);
    EXPECT_EQ(p.picture.y(), p.areaTop);

    // Much wider than the page: scaled in its proportions, never flat.
    const BitmapPlacement wide = PlaceBitmap(page, 100, QSize(100000, 10));
    EXPECT_EQ(wide.picture.width(), 4046);
    // 4046 * 10 / 100000 is below 1, so the height is held at one unit and the picture does not
    // vanish.
    EXPECT_EQ(wide.picture.height(), 1);
    // No picture: nothing to draw.
    EXPECT_TRUE(PlaceBitmap(page, 100, QSize()).picture.isEmpty());
}

TEST(BitmapPrint, PrintsOnePagePictureWithoutText)
{
    TestPrintService service(u"chart"_s);
    EXPECT_TRUE(PrintBitmap(Chart(700, 500)));
    EXPECT_EQ(PdfPages(service.output), 1);
    // One image and no text together show that the page carries the picture alone, without a title
    // or page number.
    EXPECT_EQ(PdfImages(service.output), 1);
    EXPECT_TRUE(PdfText(service.output).trimmed().isEmpty());

    service.SetOutput(OutFile(u"chart-cancelled"_s));
    service.chooseAnswer = false;
    EXPECT_FALSE(PrintBitmap(Chart(700, 500)));
    EXPECT_FALSE(QFile::exists(service.output));
}

// Runs two different previews in one process and checks that the second prints its own content,
// with nothing kept from the first.
TEST(BitmapPrint, ChartPreviewAfterListPreviewPrintsTheChart)
{
    QMainWindow main;
    main.show();
    TestPrintService service(u"chart-after-list"_s);
    auto list = MakeList(5);
    service.setupHandler = [](CListPrintSetup& dlg) { QTest::mouseClick(dlg.GetDlgItem(ListPrintSetupId::Preview), Qt::LeftButton); };
    ASSERT_NE(PrintListCtrl(nullptr, list.get(), u"목록"_s), nullptr);
    ASSERT_TRUE(service.preview);
    service.preview->Action(u"close"_s)->trigger();
    // Deletes the first preview before the second opens, so that service.preview below can only be
    // the chart's.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    CBitmapPrint* job = PreviewBitmap(Chart(700, 500));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(service.pageSetups, 1);
    ASSERT_TRUE(service.preview);
    EXPECT_EQ(service.preview->PageCount(), 1);
    EXPECT_FALSE(main.isVisible());
    service.preview->Action(u"57607"_s)->trigger();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(PdfPages(service.output), 1);
    EXPECT_EQ(PdfImages(service.output), 1);
    // The list's title must not turn up in the chart's PDF.
    EXPECT_FALSE(HasText(PdfText(service.output), u"목록"_s));
}

// A picture shown small in the preview is scaled with filtering, as any
// picture viewer does: fine detail (the small labels of a chart, here a
// pattern of one-pixel lines) shows as its mean grey, not as the stray
// black and white pixels that make small letters unreadable.
TEST(BitmapPrint, PreviewShowsAPictureSmallWithoutGarbling)
{
    QMainWindow main;
    main.show();
    TestPrintService service(u"chart-preview-small"_s);
    QImage lines(1400, 1000, QImage::Format_RGB32);
    // Neighbouring pixels alternate between 0 and 255, so a filtered reduction comes near 127.5
    // everywhere, while picking single pixels keeps the extremes.
    for (int y = 0; y < lines.height(); ++y)
        for (int x = 0; x < lines.width(); ++x)
            lines.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ASSERT_NE(PreviewBitmap(lines), nullptr);
    ASSERT_TRUE(service.preview);
    CPreviewView* view = service.preview->View();
    service.preview->resize(800, 600);
    // The view is fitted after the resize and events are served before pageRect is read, so the
    // rectangle matches what is grabbed.
    view->fitInView();
    QApplication::processEvents();
    const QRect page = view->pageRect(1);
    ASSERT_FALSE(page.isEmpty());
    const QImage shown = view->viewport()->grab().toImage();
    // The middle of the picture: some 85 % of the page wide, near its top.
    const QRect middle(page.left() + page.width() * 3 / 10, page.top() + page.height() / 10, page.width() * 4 / 10,
                       page.height() / 12);
    // Sum and sum of squares are enough for mean and standard deviation in one pass over the
    // pixels.
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const int g = qGray(shown.pixel(x, y));
            sum += g;
            squares += double(g) * g;
            ++n;
        }
    // Guards the division below and makes sure that the sample is large enough to mean something.
    ASSERT_GT(n, 100);
    // Rounding can push the variance of an even grey slightly below zero, and the square root
    // would then not be a number.
    const double mean = sum / n, spread = std::sqrt(std::max(0.0, squares / n - mean * mean));
    EXPECT_NEAR(mean, 128, 25);
    // The mean alone would not do: a mix of pure black and white also averages about 128, but with
    // a spread near 127.
    EXPECT_LT(spread, 20) << "the lines show as stray pixels";
    service.preview->Action(u"close"_s)->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
