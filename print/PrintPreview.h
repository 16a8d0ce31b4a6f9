#pragma once
// CPrintPreviewFrame: the preview window of a print job. It shows the
// job's pages exactly as they print (drawn only as they show, see
// CPreviewView), with a tool bar (print, previous and
// next page, one or two pages, zoom in and out, close), maximised, with the
// caption "소라미 인쇄 미리보기". While it is open it stands in for the
// main window, which is hidden and comes back at its former place and in
// its former state when the preview ends, however it ends. Opened while a
// modal dialog runs, it is a window of that dialog, above it and open to
// the user's input.
//
// Its print action ends the preview and then prints the same job (the
// print dialog, then the page loop with its progress window). A job handed
// over with AdoptJob lives as long as its preview.

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <memory>

class CPrinterJob;
class QAction;
class CPreviewView;
class QPrinter;

class CPrintPreviewFrame : public QWidget {
    Q_OBJECT
public:
    enum { ID_FILE_PRINT = 57607 };

    explicit CPrintPreviewFrame(CPrinterJob* job);
    ~CPrintPreviewFrame() override;

    // Begins the job's preview run, hides the main window and shows the
    // first page; false when the job refused (the caller then ends the
    // preview; the main window was not touched).
    bool Start();
    // Ends the preview: the main window comes back, the job is no longer
    // previewing, the window goes away after the current event.
    void EndPreview();
    // The preview's print action.
    void PrintFromPreview();
    // Hands the job to the preview (deleted when the preview is done).
    void AdoptJob(std::unique_ptr<CPrinterJob> job);

    CPrinterJob* Job() const { return m_job; }
    CPreviewView* View() const { return m_view; }
    QAction* Action(const QString& name) const;
    int PageCount() const;
    // The preview's printer (the application's, or a PDF one when no
    // printer is installed).
    QPrinter* Printer() const { return m_printer; }

    // Called by a job that is deleted while its preview is open.
    void JobGone(CPrinterJob* job);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RestoreMainWindow();

    CPrinterJob* m_job = nullptr;
    std::unique_ptr<CPrinterJob> m_owned;
    CPreviewView* m_view = nullptr;
    QPrinter* m_printer = nullptr;
    std::unique_ptr<QPrinter> m_ownPrinter;
    QPointer<QWidget> m_oldMain;
    QByteArray m_mainGeometry;
    Qt::WindowStates m_mainState;
    bool m_mainWasVisible = false;
    bool m_ended = false;
};
