#include "print/PrintPreview.h"

#include "controls/Dialog.h"
#include "print/PreviewView.h"
#include "print/PrintService.h"
#include "print/PrinterJob.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPrinter>
#include <QKeySequence>
#include <QPrinterInfo>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// A preview asked for by a modal dialog (the chart window) is a modal
// window of that dialog: it stands above it (window managers keep a modal
// dialog above windows that are not modal themselves) and takes the input
// until it closes.
CPrintPreviewFrame::CPrintPreviewFrame(CPrinterJob* job) : QWidget(QApplication::activeModalWidget(), Qt::Window), m_job(job)
{
    if (parentWidget())
        setWindowModality(Qt::WindowModal);
    setObjectName(u"printPreview"_s);
    setWindowTitle(u"소라미 인쇄 미리보기"_s);
    setAttribute(Qt::WA_DeleteOnClose, false);

    QPrinter& appPrinter = sorami::print::GetPrintService().Printer();
    m_printer = &appPrinter;
    if (appPrinter.outputFormat() == QPrinter::NativeFormat && QPrinterInfo::availablePrinterNames().isEmpty()) {
        // No printer installed: a PDF printer of the same paper serves.
        m_ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_ownPrinter->setOutputFormat(QPrinter::PdfFormat);
        m_ownPrinter->setPageLayout(appPrinter.pageLayout());
        m_printer = m_ownPrinter.get();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(u"previewToolBar"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    m_view = new CPreviewView(this);
    m_view->setObjectName(u"previewView"_s);
    layout->addWidget(m_view, 1);

    auto add = [&](const QString& name, const QString& text, auto&& slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QString::number(ID_FILE_PRINT), u"인쇄..."_s, [this] { PrintFromPreview(); })
        ->setShortcut(QKeySequence::Print);
    bar->addSeparator();
    add(u"next"_s, u"다음 페이지"_s, [this] { m_view->nextPage(); });
    add(u"prev"_s, u"이전 페이지"_s, [this] { m_view->previousPage(); });
    QAction* two = add(u"twoPages"_s, u"두 페이지"_s, [] {});
    two->setCheckable(true);
    connect(two, &QAction::toggled, this, [this, two](bool on) {
        m_view->setFacingPages(on);
        two->setText(on ? u"한 페이지"_s : u"두 페이지"_s);
    });
    add(u"zoomIn"_s, u"확대"_s, [this] { m_view->zoomIn(); });
    add(u"zoomOut"_s, u"축소"_s, [this] { m_view->zoomOut(); });
    bar->addSeparator();
    add(u"close"_s, u"닫기"_s, [this] { EndPreview(); });
}

CPrintPreviewFrame::~CPrintPreviewFrame()
{
    m_view->End();
    RestoreMainWindow();
    if (m_job) {
        m_job->m_previewFrame = nullptr;
        m_job->bPreviewing = false;
    }
    m_owned.reset();
}

QAction* CPrintPreviewFrame::Action(const QString& name) const { return findChild<QAction*>(name); }

int CPrintPreviewFrame::PageCount() const { return m_view ? m_view->pageCount() : 0; }

void CPrintPreviewFrame::AdoptJob(std::unique_ptr<CPrinterJob> job)
{
    if (job.get() == m_job)
        m_owned = std::move(job);
}

void CPrintPreviewFrame::JobGone(CPrinterJob* job)
{
    if (job != m_job)
        return;
    m_job = nullptr;
    (void)m_owned.release(); // it is being deleted by its owner
    m_view->Forget();
    EndPreview();
}

bool CPrintPreviewFrame::Start()
{
    m_job->m_previewFrame = this;
    m_job->bPreviewing = true;
    // The job measures its pages first: a refusal leaves the main window
    // as it is.
    if (m_view->Begin(m_job, m_printer) <= 0)
        return false;
    QWidget* main = sorami::print::MainWindow();
    // The preview shows before the main window hides, so that the program
    // never has no window at all.
    showMaximized();
    m_view->setFocus();
    if (main) {
        m_oldMain = main;
        m_mainGeometry = main->saveGeometry();
        m_mainState = main->windowState();
        m_mainWasVisible = true;
        main->hide();
    }
    return true;
}

void CPrintPreviewFrame::RestoreMainWindow()
{
    if (!m_mainWasVisible)
        return;
    m_mainWasVisible = false;
    if (QWidget* main = m_oldMain.data()) {
        main->restoreGeometry(m_mainGeometry);
        main->setWindowState(m_mainState);
        main->show();
        main->activateWindow();
    }
}

void CPrintPreviewFrame::EndPreview()
{
    if (m_ended)
        return;
    m_ended = true;
    m_view->End();
    RestoreMainWindow();
    hide();
    if (m_job) {
        m_job->bPreviewing = false;
        m_job->m_previewFrame = nullptr;
    }
    // The job is no longer this window's to look at (an adopted one is only
    // kept for deletion): its owner may delete it before this window goes.
    m_job = nullptr;
    deleteLater();
}

void CPrintPreviewFrame::PrintFromPreview()
{
    if (m_ended)
        return;
    // The preview ends first; the window itself stays until the print is
    // done, so this call keeps its object.
    m_ended = true;
    m_view->End();
    RestoreMainWindow();
    hide();
    CPrinterJob* job = m_job;
    std::unique_ptr<CPrinterJob> owned = std::move(m_owned);
    if (job) {
        job->bPreviewing = false;
        job->m_previewFrame = nullptr;
    }
    m_job = nullptr;
    if (job)
        job->PrintPrepared();
    deleteLater();
}

void CPrintPreviewFrame::closeEvent(QCloseEvent* event)
{
    event->accept();
    EndPreview();
}
