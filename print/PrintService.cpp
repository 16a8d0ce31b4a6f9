#include "print/PrintService.h"

#include "print/ListPrintSetup.h"
#include "print/PrintPreview.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QMainWindow>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace sorami::print {

namespace {
IPrintService* g_service = nullptr;
} // namespace

DefaultPrintService::DefaultPrintService() = default;
DefaultPrintService::~DefaultPrintService() { delete m_printer; }

QPrinter& DefaultPrintService::Printer()
{
    if (!m_printer) {
        m_printer = new QPrinter(QPrinter::HighResolution);
        // No printer installed: a PDF file serves (the print dialog asks
        // for its name).
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            m_printer->setOutputFormat(QPrinter::PdfFormat);
    }
    return *m_printer;
}

bool DefaultPrintService::ChoosePrinter(QPrinter& printer, int minPage, int maxPage, QWidget* parent)
{
    QPrintDialog dlg(&printer, parent);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, maxPage != 0xFFFF);
    if (maxPage != 0xFFFF) {
        dlg.setMinMax(minPage, maxPage);
        dlg.setFromTo(minPage, maxPage);
    }
    return dlg.exec() == QDialog::Accepted;
}

void DefaultPrintService::PageSetup(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dlg(&printer, parent);
    dlg.exec();
}

int DefaultPrintService::RunSetupDialog(CListPrintSetup& dialog) { return dialog.DoModal(); }

void SetPrintService(IPrintService* service) { g_service = service; }

IPrintService& GetPrintService()
{
    if (g_service)
        return *g_service;
    // Made on first use and kept to the end of the process: its printer must
    // not outlive the application object's tear-down order.
    static DefaultPrintService* fallback = new DefaultPrintService;
    return *fallback;
}

QWidget* MainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

QWidget* DialogOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return MainWindow();
}

} // namespace sorami::print
