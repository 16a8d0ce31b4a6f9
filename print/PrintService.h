#pragma once
// The print service: every place where printing meets the user or the
// machine goes through it, so that tests print to a PDF printer without a
// dialog and answer each step themselves.
//
// - the application's printer: one QPrinter for the whole process; the
//   print dialog and the page setup change it for every later print (a PDF
//   printer when no printer is installed);
// - the print dialog (printer choice, page range) and the page setup;
// - the list print setup dialog, run modally;
// - the preview window, told when it has opened;
// - the progress window, told after every printed page.
//
// The program uses the default service; a test installs its own for its
// lifetime (SetPrintService) and gets the default back with nullptr.

#include <QString>

class QPrinter;
class QWidget;
class CListPrintSetup;
class CPrintPreviewFrame;
class CPrintStatus;

namespace sorami::print {

class IPrintService {
public:
    virtual ~IPrintService() = default;

    // The application's printer.
    virtual QPrinter& Printer() = 0;
    // The print dialog on the printer: true when the user chose to print
    // (the printer then holds the choice, page range included).
    virtual bool ChoosePrinter(QPrinter& printer, int minPage, int maxPage, QWidget* parent) = 0;
    // The page setup of the printer (paper, orientation); its result is not
    // looked at by the callers.
    virtual void PageSetup(QPrinter& printer, QWidget* parent) = 0;
    // Runs the list print setup dialog modally; returns its result
    // (CDialog::IDOK or CDialog::IDCANCEL).
    virtual int RunSetupDialog(CListPrintSetup& dialog) = 0;
    // A preview window has opened and shows its pages.
    virtual void PreviewOpened(CPrintPreviewFrame& preview) {}
    // A page has been printed; the progress window shows it (page is
    // 1-based, counted from the first page printed).
    virtual void PageDone(CPrintStatus& status, int page) {}
};

// The default service: Qt's print and page setup dialogs, the setup dialog
// run with exec().
class DefaultPrintService : public IPrintService {
public:
    DefaultPrintService();
    ~DefaultPrintService() override;
    QPrinter& Printer() override;
    bool ChoosePrinter(QPrinter& printer, int minPage, int maxPage, QWidget* parent) override;
    void PageSetup(QPrinter& printer, QWidget* parent) override;
    int RunSetupDialog(CListPrintSetup& dialog) override;

private:
    QPrinter* m_printer = nullptr;
};

// Installs a service (not owned); nullptr brings the default back.
void SetPrintService(IPrintService* service);
IPrintService& GetPrintService();

// The application's main window: the visible top-level main window that is
// not a preview (nullptr when there is none).
QWidget* MainWindow();
// The window a printing dialog belongs to: the modal window that asked (the
// chart window), else the main window; the dialog stands above it.
QWidget* DialogOwner();

} // namespace sorami::print
