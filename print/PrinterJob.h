#pragma once
// CPrinterJob: the base of every print job. A screen that wants a printout
// makes a job; the job asks for the printer (through the print service),
// runs the page loop with its progress window, and can show its pages in a
// preview window instead. Derived jobs (list pages, a picture) prepare
// their pages and draw one page at a time.
//
// Everything runs on the GUI thread. Printing from a preview is the
// preview's own print action: it renders the same job to the printer the
// user chooses, so the printed pages are the previewed ones.
//
// Order of the callbacks in one run: OnBeginPrinting once, then per page
// OnPrepareDC and OnPrint, then OnEndPrinting once (also after a refused
// start). A job that never sets its page count (maxPage stays 0xFFFF)
// prints exactly one page. A preview draws only the pages it shows, in the
// order they are shown, and may draw a page again after it let it go.

#include "controls/Dialog.h"

#include <QPointer>
#include <QRect>
#include <QString>

class QLabel;
class QPaintDevice;
class QPainter;
class QPrinter;
class QProgressBar;
class CPrintPreviewFrame;

// What a run knows about its pages and its printer.
struct CPrintInfo {
    enum { kUnknownMax = 0xFFFF };
    int minPage = 1;
    int maxPage = kUnknownMax;
    int curPage = 1;
    bool continuePrinting = true;
    bool preview = false;
    QRect rectDraw;              // the whole printable page, device units
    QPrinter* printer = nullptr; // the printer of this run

    void SetMinPage(int p) { minPage = p; }
    void SetMaxPage(int p) { maxPage = p; }
};

// The user's request to cancel the running print; cleared when a progress
// window is made, set by its cancel button.
extern bool g_PrintUserAbort;

// The time-left text of the progress window for page i of P at an average
// of avgMs per page so far; previous is the text shown before.
QString FormatTimeLeft(unsigned pageCount, unsigned page, unsigned avgMs, const QString& previous);

class CPrinterJob {
public:
    CPrinterJob();
    virtual ~CPrinterJob();
    CPrinterJob(const CPrinterJob&) = delete;
    CPrinterJob& operator=(const CPrinterJob&) = delete;

    // Lets a derived job show its own setup first, then prints (or previews).
    virtual bool PrintWithSetup();
    // Runs the whole print on this thread; true when the document was
    // finished (not cancelled, refused or failed).
    virtual bool DoPrint(CPrintInfo* info);
    // The print dialog, then the print.
    virtual bool Print();
    // Draws page info->curPage.
    virtual void OnPrint(QPainter* dc, CPrintInfo* info);
    virtual void OnEndPrinting(QPaintDevice* dc, CPrintInfo* info);
    // Called once before the first page with the device that will be
    // printed on; a derived job measures its pages and sets the page count
    // here. False refuses the run (RefusalText() then says why).
    virtual bool OnBeginPrinting(QPaintDevice* dc, CPrintInfo* info);
    // False stops the job before anything is printed.
    virtual bool OnPreparePrinting(CPrintInfo* info, bool noDialog, bool setup);

    // The print dialog of the print service on the application's printer.
    bool DoPreparePrinting(CPrintInfo* info);
    void OnPrepareDC(QPainter* dc, CPrintInfo* info);
    // Opens this job's preview (or brings an open one forward); true while
    // the preview is open. A preview that cannot start restores the main
    // window and returns false.
    bool DoPrintPreview();

    // The print action of the preview: the print dialog, then the print of
    // this job as it was previewed.
    bool PrintPrepared();
    // Renders every page to a printer (BeginPages, each page, EndPages).
    // Returns the number of pages drawn.
    int RenderPages(QPrinter* printer, bool preview);

    // One run, page by page, for whoever draws pages itself (the print
    // loop, RenderPages, the preview drawing only the pages it shows):
    //   BeginPages once, with info holding the page settings of the run
    //     (usually a copy of Info()): it is set up for printer (preview says
    //     whether the run is a preview) and device, what the pages are
    //     measured on (the printer, or a device with its metrics), and
    //     OnBeginPrinting runs. False: the job refused
    //     (RefusalText() says why) and OnEndPrinting has already run.
    //   PageCount(info): how many pages the run has (a job that never set
    //     its page count has one).
    //   PreparePage for page p (minPage based), which runs OnPrepareDC and
    //     says whether the page is to be printed; then DrawPage, which draws
    //     it with OnPrint on the painter (its device's size is the page).
    //     The list pages and the picture can have any page drawn alone, in
    //     any order.
    //   EndPages once: OnEndPrinting.
    bool BeginPages(QPaintDevice* device, QPrinter* printer, bool preview, CPrintInfo& info);
    static int PageCount(const CPrintInfo& info);
    bool PreparePage(QPainter& painter, CPrintInfo& info, int page);
    void DrawPage(QPainter& painter, CPrintInfo& info);
    void EndPages(QPaintDevice* device, CPrintInfo& info);

    const QString& DocName() const { return csDocName; }
    bool IsPreviewing() const { return bPreviewing; }
    CPrintPreviewFrame* PreviewFrame() const { return m_previewFrame; }
    CPrintInfo& Info() { return printInfo; }
    // Why the last OnBeginPrinting refused (empty when it did not).
    QString RefusalText() const { return m_refusal; }

protected:
    friend class CPrintPreviewFrame;
    QString csDocName;
    CPrintInfo printInfo;
    bool bPreviewing = false;
    CPrintPreviewFrame* m_previewFrame = nullptr;
    QString m_refusal;
};

// The progress window (dialog 186): what is printed where, the page, the
// time left, the percentage and a cancel button. Modeless, a window of its
// own (the main window is disabled while it shows).
// The controls of the progress window (the lines: Where, what is printed
// where; Page, the page and the time left; Percent).
enum class PrintStatusId : int {
    Cancel = CDialog::IDCANCEL,
    Progress = 1009,
    Animation = 1035,
    Percent = 1037,
    Where = 1038,
    Page = 1039,
};

class CPrintStatus : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 186 };
    explicit CPrintStatus(QWidget* parent = nullptr);
    ~CPrintStatus() override;

    QLabel* Line(PrintStatusId id) const;
    QProgressBar* Progress() const { return m_progress; }

protected:
    void OnCancel() override;
    bool OnInitDialog() override;

private:
    QProgressBar* m_progress = nullptr;
};
