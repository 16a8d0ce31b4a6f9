/*
 * Takes a print job from the printer dialog to the finished document, and holds the page steps
 * that printing, rendering and previewing share. Print, PrintWithSetup and PrintPrepared end in
 * DoPrint, which calls BeginPages once, PreparePage and DrawPage page by page, then EndPages.
 * CPrintInfo carries the page range, the current page and the printer through these calls. A
 * cancel reaches the loop through g_PrintUserAbort, which the progress window sets and DoPrint
 * reads between pages. The service's printer outlives a run, so an output file name changed for
 * the run is put back.
 */
#include "print/PrinterJob.h"

#include "core/FormatString.h"
#include "core/AppServices.h"
#include "core/SafeSave.h"
#include "core/Utility.h"
#include "print/PrintPreview.h"
#include "print/PrintService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

using sorami::FormatString;

// One flag for the whole process, so it serves one print at a time: making a second progress
// window would clear a cancel the first loop has not read yet.
bool g_PrintUserAbort = false;

// The page in hand counts as still to do, hence the + 1: page 2 of 5 at 2000 ms gives 4 * 2000 /
// 1000 = 8 seconds. The subtraction is unsigned, so page must not pass pageCount.
QString FormatTimeLeft(unsigned pageCount, unsigned page, unsigned avgMs, const QString& previous)
{
    const unsigned s = (pageCount - page + 1) * avgMs / 1000;
    if (s > 60)
        return FormatString(u"%d분 %d초"_s, s / 60, s % 60);
    // Zero seconds means no average yet or less than a second left. A single page of up to 60
    // seconds keeps the previous text.
    if (pageCount > 1)
        return s > 0 ? FormatString(u"%d초"_s, s) : u"??"_s;
    return previous;
}

namespace {

// Disables the main window for its lifetime (enabled again on every path out).
class MainWindowLock {
public:
    MainWindowLock() : m_main(sorami::print::MainWindow())
    {
        if (m_main)
            m_main->setEnabled(false);
    }
    ~MainWindowLock()
    {
        if (m_main)
            m_main->setEnabled(true);
    }

private:
    // Events are served during the print; a main window destroyed meanwhile reads as null here and
    // the destructor leaves it alone.
    QPointer<QWidget> m_main;
};

// A small looping animation: a page that fills line by line.
class PrintAnimation : public QWidget {
public:
    explicit PrintAnimation(QWidget* parent) : QWidget(parent)
    {
        m_timer.setInterval(120);
        // The timer needs served events, so during DoPrint the picture moves between pages and
        // stands still while one is drawn.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_frame = (m_frame + 1) % 8;
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect page(width() / 2 - 12, 2, 24, height() - 4);
        p.fillRect(page, Qt::white);
        p.setPen(Qt::darkGray);
        p.drawRect(page.adjusted(0, 0, -1, -1));
        p.setPen(QColor(0x30, 0x60, 0xb0));
        // Frame 0 is an empty page, frame 7 has seven lines. On a page 28 pixels high the last
        // line lies at 5 + 7 * 20 / 8 = 22, still inside.
        for (int k = 0; k < m_frame; ++k) {
            const int y = page.top() + 5 + k * (page.height() - 8) / 8;
            p.drawLine(page.left() + 4, y, page.right() - 4, y);
        }
    }

private:
    QTimer m_timer;
    int m_frame = 0;
};

// A non-empty output file name is what marks a print to a file, here as in DoPrint.
QString PortText(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty())
        return FormatString(u"%s 로(으로)"_s, printer.outputFileName());
    return FormatString(u"%s에"_s, printer.printerName());
}

// Whether a file can be made at path: its folder is there and writable, and
// no folder stands at the name. Known before any page is drawn.
// What the user is told when a print cannot start: the printer, or the file
// printed to and why it cannot be written.
QString StartFailedText(const QString& where, const sorami::SaveError& why)
{
    return sorami::SaveFailedText(where, why, u"인쇄를 시작하지 못했습니다."_s);
}

QString PrinterName(const QPrinter& printer)
{
    if (!printer.printerName().isEmpty())
        return printer.printerName();
    return printer.outputFormat() == QPrinter::PdfFormat ? u"PDF"_s : QString();
}

} // namespace

// ------------------------------------------------------------------ job

CPrinterJob::CPrinterJob() : csDocName(u"Sorami Print.."_s) {}

// The frame holds a plain pointer to its job, so it must be told before the job is gone.
CPrinterJob::~CPrinterJob()
{
    if (m_previewFrame)
        m_previewFrame->JobGone(this);
}

bool CPrinterJob::PrintWithSetup()
{
    if (OnPreparePrinting(&printInfo, false, true))
        return DoPrint(&printInfo);
    return false;
}

bool CPrinterJob::Print()
{
    if (OnPreparePrinting(&printInfo, false, false))
        return DoPrint(&printInfo);
    return false;
}

// Goes round the virtual OnPreparePrinting, so a derived job's own setup does not run again after
// the preview.
bool CPrinterJob::PrintPrepared()
{
    if (DoPreparePrinting(&printInfo))
        return DoPrint(&printInfo);
    return false;
}

void CPrinterJob::OnPrint(QPainter*, CPrintInfo*) {}
void CPrinterJob::OnEndPrinting(QPaintDevice*, CPrintInfo*) {}
bool CPrinterJob::OnBeginPrinting(QPaintDevice*, CPrintInfo*) { return true; }

// Without a dialog, a printer already set in info is kept; the base version ignores the setup
// flag.
bool CPrinterJob::OnPreparePrinting(CPrintInfo* info, bool noDialog, bool)
{
    if (noDialog) {
        if (!info->printer)
            info->printer = &sorami::print::GetPrintService().Printer();
        return true;
    }
    return DoPreparePrinting(info);
}

bool CPrinterJob::DoPreparePrinting(CPrintInfo* info)
{
    if (info->maxPage < info->minPage)
        info->maxPage = info->minPage;
    sorami::print::IPrintService& service = sorami::print::GetPrintService();
    QPrinter& printer = service.Printer();
    // Every print dialog starts with the whole document.
    printer.setPrintRange(QPrinter::AllPages);
    // The printer is shared between jobs, so a range of 2 to 3 chosen for the last print would
    // otherwise still be set.
    printer.setFromTo(0, 0);
    if (!service.ChoosePrinter(printer, info->minPage, info->maxPage, sorami::print::DialogOwner()))
        return false;
    info->printer = &printer;
    return true;
}

// Without a page count only page 1 goes on. This is what ends the loop in DoPrint, whose end page
// is then 0xFFFF.
void CPrinterJob::OnPrepareDC(QPainter*, CPrintInfo* info)
{
    info->continuePrinting = info->maxPage != CPrintInfo::kUnknownMax || info->curPage == 1;
}

bool CPrinterJob::DoPrint(CPrintInfo* info)
{
    QPrinter* printer = info->printer ? info->printer : &sorami::print::GetPrintService().Printer();
    info->printer = printer;
    info->preview = false;
    printer->setDocName(csDocName);
    // Taken before the output name is switched to the staging file, so the user reads the name
    // they chose.
    const QString portText = PortText(*printer);

    // On a refusal BeginPages has already run OnEndPrinting, so it must not be called again here.
    if (!BeginPages(printer, printer, false, *info)) {
        if (!m_refusal.isEmpty())
            sorami::AppMessageBox(m_refusal, sorami::MB_OK | sorami::MB_ICONWARNING);
        return false;
    }

    // Held in an optional so that the main window can be enabled before OnEndPrinting and the
    // message boxes, not only at the end of the function.
    std::optional<MainWindowLock> lock(std::in_place);
    // It has no parent, so both ways out below delete it. Its constructor also clears a cancel
    // left from an earlier print.
    auto* status = new CPrintStatus();
    status->setWindowTitle(FormatString(u" %s 인쇄중"_s, csDocName));
    QLabel* what = status->Line(PrintStatusId::Where);
    what->setText(FormatString(what->text(), csDocName, PrinterName(*printer), portText));
    status->show();
    status->repaint();
    QCoreApplication::processEvents();

    // A printout to a file is drawn into memory and saved whole once the
    // last page is done (the PDF engine does not report failed writes): a
    // full disk, a cancel or a failure leaves an old file as it was.
    const QString target = printer->outputFileName();
    const bool toFile = !target.isEmpty();
    std::optional<sorami::MemoryFile> staged;
    sorami::SaveError why;
    bool ready = true;
    if (toFile) {
        staged.emplace();
        ready = sorami::CanSaveAt(target, &why);
        if (ready && !staged->isValid()) {
            ready = false;
            why = staged->error();
        }
        if (ready)
            printer->setOutputFileName(staged->path());
    }
    QPainter painter;
    if (!ready || !painter.begin(printer)) {
        // The name may already point to the staging file, and later prints on this printer need
        // the user's name.
        if (toFile)
            printer->setOutputFileName(target);
        lock.reset();
        OnEndPrinting(printer, info);
        delete status;
        sorami::AppMessageBox(StartFailedText(toFile ? target : PrinterName(*printer), why),
                              sorami::MB_OK | sorami::MB_ICONERROR);
        return false;
    }

    // The page range: the printer's choice (0: all), kept inside min..max.
    const bool range = printer->printRange() == QPrinter::PageRange;
    int endPage = range && printer->toPage() > 0 ? printer->toPage() : info->maxPage;
    int startPage = range && printer->fromPage() > 0 ? printer->fromPage() : info->minPage;
    // Both ends are clamped to the job's pages: a choice of 3 to 9 in a job of 4 pages prints 3
    // and 4.
    startPage = std::min(std::max(startPage, info->minPage), info->maxPage);
    endPage = std::min(std::max(endPage, info->minPage), info->maxPage);
    // endPage becomes exclusive, one step past the last page. Pages 2 to 3 give step 1, end 4,
    // count 2; a range of 3 to 2 prints backwards with step -1, end 1, count 2.
    const int step = endPage < startPage ? -1 : 1;
    if (endPage != CPrintInfo::kUnknownMax)
        endPage += step;
    // A job without a page count prints one page; its progress says so.
    const unsigned pageCount =
        info->maxPage == CPrintInfo::kUnknownMax ? 1u : unsigned(std::abs(endPage - startPage));

    QLabel* pageLine = status->Line(PrintStatusId::Page);
    const QString pageFormat = pageLine->text();
    QElapsedTimer clock;
    clock.start();
    unsigned avgMs = 0;
    unsigned done = 0;
    status->Progress()->setRange(0, int(std::min(pageCount, 0xFFFFu)));
    status->Progress()->setValue(0);
    QString timeText;
    bool error = false;

    for (info->curPage = startPage; info->curPage != endPage; info->curPage += step) {
        ++done;
        status->Progress()->setValue(int(done));
        status->Line(PrintStatusId::Percent)->setText(FormatString(u"%d %%"_s, pageCount ? done * 100 / pageCount : 100));
        // Asked before newPage, so a page the job declines leaves no blank sheet. Stopping here is
        // a normal end, not an error.
        if (!PreparePage(painter, *info, info->curPage))
            break;
        timeText = FormatTimeLeft(pageCount, done, avgMs, timeText);
        pageLine->setText(FormatString(pageFormat, done, pageCount, timeText));
        status->repaint();
        // painter.begin has already opened the first page, so newPage is called from the second
        // on.
        if (done > 1 && !printer->newPage()) {
            error = true;
            break;
        }
        DrawPage(painter, *info);
        sorami::print::GetPrintService().PageDone(*status, int(done));
        // Serve the cancel button between pages.
        QCoreApplication::processEvents();
        // A cancel counts even after the last page: DoPrint then returns false and a target file
        // is not written.
        if (g_PrintUserAbort) {
            error = true;
            break;
        }
        avgMs = unsigned(clock.elapsed() / done);
    }

    if (error) {
        if (printer->outputFormat() == QPrinter::NativeFormat)
            printer->abort();
        if (painter.isActive())
            painter.end();
    } else {
        painter.end();
    }
    if (toFile)
        printer->setOutputFileName(target);
    lock.reset();
    EndPages(printer, *info);
    delete status;
    if (error || !toFile)
        return !error;
    QByteArray pdf;
    // The painter has ended by now, so the PDF in memory is complete and can replace the target as
    // a whole.
    if (!staged->Contents(&pdf))
        why = staged->error();
    else if (sorami::SaveWholeFile(target, pdf, &why))
        return true;
    sorami::AppMessageBox(sorami::SaveFailedText(target, why), sorami::MB_OK | sorami::MB_ICONERROR);
    return false;
}

// OnBeginPrinting may change info, so maxPage is final only after this returns. RenderPages passes
// a copy to keep printInfo unchanged, while Print lets DoPrint work on printInfo itself.
bool CPrinterJob::BeginPages(QPaintDevice* device, QPrinter* printer, bool preview, CPrintInfo& info)
{
    info.printer = printer;
    info.preview = preview;
    info.curPage = info.minPage;
    info.rectDraw = QRect(0, 0, device->width(), device->height());
    m_refusal.clear();
    if (OnBeginPrinting(device, &info))
        return true;
    OnEndPrinting(device, &info);
    return false;
}

int CPrinterJob::PageCount(const CPrintInfo& info)
{
    // Without a page count only the first page prints (see OnPrepareDC).
    if (info.maxPage == CPrintInfo::kUnknownMax)
        return info.minPage == 1 ? 1 : 0;
    // Both ends count: 2 to 4 gives 3 pages, and an inverted range gives 0.
    return std::max(0, info.maxPage - info.minPage + 1);
}

bool CPrinterJob::PreparePage(QPainter& painter, CPrintInfo& info, int page)
{
    info.curPage = page;
    OnPrepareDC(&painter, &info);
    return info.continuePrinting;
}

// The size is taken again from the painter's device, which may not be the one measured in
// BeginPages. Saving the painter keeps one page's pen, font or transform from reaching the next.
void CPrinterJob::DrawPage(QPainter& painter, CPrintInfo& info)
{
    const QPaintDevice* device = painter.device();
    info.rectDraw = QRect(0, 0, device->width(), device->height());
    painter.save();
    OnPrint(&painter, &info);
    painter.restore();
}

void CPrinterJob::EndPages(QPaintDevice* device, CPrintInfo& info) { OnEndPrinting(device, &info); }

// Draws from minPage to the end with no dialog, progress window or cancel, and does not look at a
// page range chosen on the printer. A refusal returns 0.
int CPrinterJob::RenderPages(QPrinter* printer, bool preview)
{
    CPrintInfo info = printInfo;
    if (!BeginPages(printer, printer, preview, info))
        return 0;
    QPainter painter(printer);
    const int count = PageCount(info);
    int pages = 0;
    for (int page = info.minPage; pages < count; ++page) {
        if (!PreparePage(painter, info, page))
            break;
        if (pages > 0)
            printer->newPage();
        DrawPage(painter, info);
        ++pages;
    }
    painter.end();
    EndPages(printer, info);
    return pages;
}

bool CPrinterJob::DoPrintPreview()
{
    if (bPreviewing && m_previewFrame) {
        m_previewFrame->raise();
        m_previewFrame->activateWindow();
        return true;
    }
    auto* frame = new CPrintPreviewFrame(this);
    if (!frame->Start()) {
        const QString why = m_refusal;
        frame->EndPreview();
        if (!why.isEmpty())
            sorami::AppMessageBox(why, sorami::MB_OK | sorami::MB_ICONWARNING);
        return false;
    }
    sorami::print::GetPrintService().PreviewOpened(*frame);
    // PreviewOpened may already have ended the preview, so the current state is returned instead
    // of true.
    return bPreviewing;
}

// ------------------------------------------------------------ progress

CPrintStatus::CPrintStatus(QWidget* parent) : CDialog(parent)
{
    g_PrintUserAbort = false;
    SetId(this, IDD);
    setWindowTitle(u"Printing.."_s);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    const QRect r = MapDialogRect(0, 0, 236, 78);
    setFixedSize(r.size());

    auto* anim = new PrintAnimation(this);
    SetId(anim, PrintStatusId::Animation);
    anim->setGeometry(MapDialogRect(7, 7, 30, 30));
    auto label = [this](PrintStatusId id, const QString& text, QRect rect) {
        auto* l = new QLabel(text, this);
        SetId(l, id);
        l->setGeometry(rect);
        return l;
    };
    // DoPrint reads this text back as a format, so its three %s must match the arguments there;
    // the same goes for the %d, %d, %s of the Page line.
    label(PrintStatusId::Where, u"Printing %s on %s on %s  .."_s, MapDialogRect(42, 7, 187, 18))->setWordWrap(true);
    label(PrintStatusId::Page, u"Page %d of %d, %s left to end .."_s, MapDialogRect(42, 27, 187, 9));
    QLabel* pct = label(PrintStatusId::Percent, u"100 %"_s, MapDialogRect(190, 40, 39, 9));
    pct->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_progress = new QProgressBar(this);
    SetId(m_progress, PrintStatusId::Progress);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(MapDialogRect(42, 40, 145, 9));
    QPushButton* cancel = MakeButton(this, PrintStatusId::Cancel, u"cancel"_s);
    cancel->setGeometry(MapDialogRect(179, 57, 50, 14));
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CPrintStatus::~CPrintStatus() = default;

QLabel* CPrintStatus::Line(PrintStatusId id) const { return Item<QLabel>(id); }

bool CPrintStatus::OnInitDialog()
{
    // Centred over the main window (or the screen).
    QWidget* main = sorami::print::MainWindow();
    const QRect over = main ? main->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    // Makes the two centres meet: a window of 400 by 200 over an area of 800 by 600 at the origin
    // moves to 200, 200.
    move(over.center() - rect().center());
    return true;
}

// Only asks for the stop. The window is hidden, not deleted, because DoPrint still writes to it
// and deletes it itself. A page being drawn is finished first, and a cancel before the first page
// still lets that page be drawn.
void CPrintStatus::OnCancel()
{
    g_PrintUserAbort = true;
    hide();
}
