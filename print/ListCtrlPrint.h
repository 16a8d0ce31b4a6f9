#pragma once
// List printing: any report list printed as a ruled table. Each page has a
// head (the title at the left, the page text at the right), the column
// header row, the rows (ruled, empty ruled rows filling the page after the
// last one), a closing line and a foot. The columns keep their on-screen
// order and proportions and are stretched over the width between the
// margins; each column is aligned as on screen. Amounts, dates and counts
// (value cells) print whole, never cut; so do the texts of a column the list
// declares whole (marks that tell rows apart) and the names in its sums rows
// (item data -1), which run on over the empty cells beside them where their
// own is too narrow. The margins, the three fonts,
// the title, the page text and the foot text are settings of the
// application profile, section "Print Setting", edited in the setup dialog
// and kept from one print to the next. Texts may hold the macros "_DATE_",
// "_TIME_" (the job's creation, by the program's clock), "_PAGE_" and
// "_PAGES_".
//
// The list is read only through a ListSnapshot taken when the job is given
// its list, so what prints (and what a preview prints) is the list as it
// was then.
//
// Entry points for the screens:
//   the print button:  PrintListCtrl(this, list, title)
//   File/Print (the screen's OnFilePrint()):  PrintListCtrlNow(this, list)

#include "controls/ListSnapshot.h"
#include "print/PrinterJob.h"

#include <QFont>
#include <QHash>
#include <QPair>
#include <QPaintDevice>
#include <QSize>
#include <QStringList>
#include <algorithm>
#include <vector>

class CListCtrl;

// The section and keys of the settings.
namespace sorami::print {
inline constexpr const char* kPrintSection = "Print Setting";
}

class CListCtrlPrint : public CPrinterJob {
public:
    struct Margins {
        int left = 10, top = 10, right = 10, bottom = 10;
    };

    // Reads the settings. The title is the given text; a null text (the
    // default) takes the stored title.
    explicit CListCtrlPrint(const QString& title = QString());
    ~CListCtrlPrint() override;

    void SetList(const CListCtrl* list);
    void SetList(ListSnapshot snapshot);
    const ListSnapshot& List() const { return m_list; }

    bool OnPreparePrinting(CPrintInfo* info, bool noDialog, bool setup) override;
    bool OnBeginPrinting(QPaintDevice* dc, CPrintInfo* info) override;
    void OnPrint(QPainter* dc, CPrintInfo* info) override;

    // Writes the 13 settings from this job.
    void SaveSettings() const;
    // A text with its macros replaced, for page p of n.
    QString Expand(const QString& text, int page, int pages) const;

    int RowsPerPage() const { return nRowsPerPage; }
    int RowHeight() const { return cyRow; }
    const std::vector<int>& ColumnX() const { return pColX; }

    Margins rcMarginMM;
    QString csPageHead, csPageFooter, csPage;
    QString csFtHead, csFtFoot, csFtPrint;
    int iFtHead = 12, iFtFoot = 6, iFtPrint = 8;
    QString csTime, csDate;

    static const char* const kRefusal;

private:
    QFont MakeFont(const QString& face, int size) const;
    // The page head: measures (and draws when dc is given) from rect's top;
    // moves rect's top below it.
    void PageHead(QPaintDevice* device, QPainter* dc, QRect& rect, int page, int pages) const;
    int FootHeight(QPaintDevice* device, int width) const;
    QRect PageRect(QPaintDevice* device, const QRect& rectDraw) const;

    ListSnapshot m_list;
    QFont ftPrint, ftHead, ftFoot;
    int cyRow = 0;
    // The width of each row text in the print font on the page device,
    // measured once for the job's pages (texts repeat from row to row and
    // page to page); cleared when the font or the device's resolution changes.
    int BodyAdvance(const QFontMetrics& fm, const QString& text);
    void UseAdvances(const QFont& font, QPaintDevice* device);
    // The blank between a cell's rules and its text.
    static int CellPad(const QPaintDevice* device) { return std::max(1, device->logicalDpiX() / 50); }
    // The column edges (pColX) over a page width, and the body font they
    // need (ftPrint, made smaller when the figures need it).
    void LayOutColumns(QPaintDevice* dc, int pageWidth);
    // A sums row's name, printed whole over the columns first to last (its
    // own and the empty cells it runs on over), which need this much room.
    struct WholeSpan {
        int own = 0; // the name's own column
        int first = 0, last = 0;
        int need = 0;
    };
    // What each shown column needs at a font: for all its texts and its
    // caption (need), for its figures and the texts that print whole alone
    // (figures, 0 without any), and what the sums rows' names need (spans).
    void MeasureColumns(QPaintDevice* dc, const QFont& font, const std::vector<int>& base, std::vector<int>& need,
                        std::vector<int>& figures, std::vector<WholeSpan>& spans);
    // The columns a sums row's text in col prints over: its own, and on
    // beyond it the empty cells its alignment runs into (to the right of a
    // left or centred text, to the left of a right-aligned one); shown
    // columns of no width are passed over.
    std::pair<int, int> SpanOf(int row, int col);
    // The text a cell prints (a value's display text made once per value).
    QString CellText(int row, int col);
    QHash<QPair<int, double>, QString> m_valueTexts;
    QHash<QString, int> m_advance;
    QFont m_advanceFont;
    QSize m_advanceDpi;

    std::vector<int> pColX;   // column count + 1 entries
    std::vector<int> pColFmt;
    QStringList ppColTitle;
    int nRowsPerPage = 1;
    int nCols = 0;
    int nItems = 0;
    int cyFoot = 0;
};

// The print button of a list screen: the setup dialog, then the print
// dialog and the print, or the preview. Returns the job while its preview
// is open (the preview owns it), else nullptr. parent is not used. A null
// title takes the stored one.
CListCtrlPrint* PrintListCtrl(QWidget* parent, const CListCtrl* list, const QString& title);
CListCtrlPrint* PrintListCtrl(QWidget* parent, ListSnapshot snapshot, const QString& title);
// File/Print of a list screen: the stored title and settings, the print
// dialog, then the print. parent is not used.
void PrintListCtrlNow(QWidget* parent, const CListCtrl* list);
void PrintListCtrlNow(QWidget* parent, ListSnapshot snapshot);
