#pragma once
// CListPrintSetup: the setup of list printing (dialog 185, "인쇄 설정") on
// two tab pages: the title, page text and foot text with their fonts and
// sizes (page 1, "제목과 폰트 설정"), and the four margins in millimetres
// (page 2, "여백 설정"). Buttons: print (1), print preview (1014), printer
// setup (1013) and cancel (2). The caller fills the pages' fields, runs the
// dialog and reads the fields and bPreview back after OK; the dialog reads
// and writes no stored settings.

#include "controls/Dialog.h"

#include <QString>

class CFontCombo;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

// The controls of the print setup dialog and its two pages. A margin's
// up-down is two arrows: the up arrow carries the id, the down arrow the id
// followed by "down".
enum class ListPrintSetupId : int {
    Ok = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
    PrinterSetup = 1013,
    Preview = 1014,
    Tab = 1103,
    // page 1
    TitleFace = 1052,
    TitleSize = 1053,
    FootFace = 1054,
    FootSize = 1055,
    PrintFace = 1056,
    PrintSize = 1057,
    Title = 1058,
    PageText = 1059,
    FootText = 1050,
    // page 2
    TopMargin = 1030,
    RightMargin = 1031,
    LeftMargin = 1021,
    BottomMargin = 1027,
    TopSpin = 1019,
    RightSpin = 1020,
    LeftSpin = 1022,
    BottomSpin = 1028,
};

class CListPrintPage1 : public QWidget {
    Q_OBJECT
public:
    enum { IDD = 183 };
    explicit CListPrintPage1(CDialog* owner, QWidget* parent);

    QString csFtHead, csFtFoot, csFtPrint;
    int iFtHead = 0, iFtFoot = 0, iFtPrint = 0;
    QString csPageFooter; // FootText
    QString csPageHead;   // Title
    QString csPage;       // PageText

    // Fills the controls from the fields.
    void Fill();
    // Takes the fields from the controls.
    void Take();

    // Selects the face a stored name stands for: the first entry beginning
    // with it (ignoring case), else the face the name resolves to here,
    // else the first entry.
    static void SelectFace(QComboBox* combo, const QString& face);
    // The leading integer of a text (0 when it has none).
    static int LeadingInt(const QString& text);

private:
    CDialog* m_owner;
};

class CListPrintPage2 : public QWidget {
    Q_OBJECT
public:
    enum { IDD = 184 };
    explicit CListPrintPage2(CDialog* owner, QWidget* parent);

    int nBottom = 0; // BottomMargin
    int nRight = 0;  // RightMargin
    int nLeft = 0;   // LeftMargin
    int nTop = 0;    // TopMargin

    void Fill();
    // Takes and checks the margins; on a bad value tells the user, puts the
    // focus in the field and returns false.
    bool Take();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDialog* m_owner;
};

class CListPrintSetup : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 185 };
    explicit CListPrintSetup(QWidget* parent = nullptr);
    ~CListPrintSetup() override;

    CListPrintPage1 page1;
    CListPrintPage2 page2;
    bool bPreview = false;

    QTabWidget* Tab() const { return m_tab; }
    // Button handlers (also reached by the buttons).
    void OnPreview();
    void OnPrinterSetup();

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QTabWidget* m_tab;
};
