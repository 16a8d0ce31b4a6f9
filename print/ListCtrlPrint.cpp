#include "print/ListCtrlPrint.h"

#include "controls/ColumnFit.h"
#include "controls/ListCtrl.h"
#include "core/AppServices.h"
#include "core/FormatString.h"
#include "core/Registry.h"
#include "print/ListPrintSetup.h"
#include "print/PrintPreview.h"
#include "print/PrintService.h"

#include <QFontMetrics>
#include <QLine>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

using sorami::FormatString;

const char* const CListCtrlPrint::kRefusal =
    "여백이나 글꼴이 너무 커서 한 페이지에 한 줄도 인쇄할 수 없습니다.";

namespace {

QString Section() { return QString::fromLatin1(sorami::print::kPrintSection); }

// The Korean faces the program installs (fonts-nanum), the defaults: a sans
// for the title and the rows, a serif for the foot. (A Latin face chosen
// instead takes its Korean letters from the system's fallback.)
const QString kKoreanSans = u"NanumGothic"_s;
const QString kKoreanSerif = u"NanumMyeongjo"_s;

int Flags(int format)
{
    if (format & LVCFMT_CENTER)
        return Qt::AlignHCenter;
    if (format & LVCFMT_RIGHT)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// A text as it prints in a width: whole when it fits (advance: its whole
// width when known, else -1), else cut to end in "…".
QString Fit(const QFontMetrics& fm, const QString& text, int width, int advance = -1)
{
    if (width <= 0)
        return QString();
    if ((advance >= 0 ? advance : fm.horizontalAdvance(text)) <= width)
        return text;
    return fm.elidedText(text, Qt::ElideRight, width);
}

// The width of a text estimated from the widths of its characters (each
// measured once), and whether it is a figure (an amount, a count, a share,
// a date, a time or a period of dates), which prints whole or not at all:
// a text that holds a digit, and otherwise only signs, separators,
// brackets, blanks and the units of money and dates. The estimate is close
// to the text's own width, and cheap enough to run over every cell of a
// long list.
class CharWidths {
public:
    explicit CharWidths(const QFontMetricsF& fm) : m_fm(fm), m_bmp(0x10000, -1.0f) {}

    struct Estimate {
        double width = 0;
        bool figure = false;
    };
    Estimate Of(const QString& text)
    {
        Estimate e;
        bool digit = false, other = false;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            float& slot = m_bmp[u];
            if (slot < 0)
                slot = float(m_fm.horizontalAdvance(ch));
            e.width += slot;
            if (u >= u'0' && u <= u'9')
                digit = true;
            else if (!other)
                other = !IsFigurePart(u);
        }
        e.figure = digit && !other;
        return e;
    }

private:
    static bool IsFigurePart(char16_t u)
    {
        switch (u) {
        case u',': case u'.': case u'-': case u'+': case u'/': case u':': case u'%': case u'(': case u')':
        case u'~': case u' ': case u'원': case u'년': case u'월': case u'일':
            return true;
        default:
            return false;
        }
    }

    QFontMetricsF m_fm;
    std::vector<float> m_bmp;
};

QString ForDrawing(QString s)
{
    s.replace(u"\r\n"_s, u"\n"_s);
    s.replace(u'\r', u'\n');
    return s;
}

} // namespace

CListCtrlPrint::CListCtrlPrint(const QString& title)
{
    using sorami::GetProfileInt;
    using sorami::GetProfileString;
    const QString s = Section();
    rcMarginMM.left = GetProfileInt(s, u"rcMarginMM.left"_s, 10);
    rcMarginMM.right = GetProfileInt(s, u"rcMarginMM.right"_s, 10);
    rcMarginMM.top = GetProfileInt(s, u"rcMarginMM.top"_s, 10);
    rcMarginMM.bottom = GetProfileInt(s, u"rcMarginMM.bottom"_s, 10);
    csFtHead = GetProfileString(s, u"csFtHead"_s, kKoreanSans);
    csFtFoot = GetProfileString(s, u"csFtFoot"_s, kKoreanSerif);
    csFtPrint = GetProfileString(s, u"csFtPrint"_s, kKoreanSans);
    iFtHead = GetProfileInt(s, u"iFtHead"_s, 12);
    iFtFoot = GetProfileInt(s, u"iFtFoot"_s, 6);
    iFtPrint = GetProfileInt(s, u"iFtPrint"_s, 8);
    // No placeholder title: a list prints untitled until the user gives one.
    const QString stored = GetProfileString(s, u"csPageHead"_s, QString());
    csPageFooter = GetProfileString(s, u"csPageFooter"_s, u"소라미가 인쇄함 (_DATE_ _TIME_)"_s);
    csPage = GetProfileString(s, u"csPage"_s, u"페이지 _PAGE_ / _PAGES_"_s);
    csPageHead = title.isNull() ? stored : title;
    const QDateTime now = sorami::Now();
    csTime = FormatString(u"%02d:%02d"_s, now.time().hour(), now.time().minute());
    csDate = FormatString(u"%d/%02d/%02d"_s, now.date().year(), now.date().month(), now.date().day());
}

CListCtrlPrint::~CListCtrlPrint() = default;

void CListCtrlPrint::SetList(const CListCtrl* list) { SetList(ListSnapshot::FromList(list)); }
void CListCtrlPrint::SetList(ListSnapshot snapshot)
{
    m_list = std::move(snapshot);
    m_valueTexts.clear();
}

void CListCtrlPrint::SaveSettings() const
{
    using sorami::WriteProfileInt;
    using sorami::WriteProfileString;
    const QString s = Section();
    WriteProfileInt(s, u"rcMarginMM.left"_s, rcMarginMM.left);
    WriteProfileInt(s, u"rcMarginMM.right"_s, rcMarginMM.right);
    WriteProfileInt(s, u"rcMarginMM.top"_s, rcMarginMM.top);
    WriteProfileInt(s, u"rcMarginMM.bottom"_s, rcMarginMM.bottom);
    WriteProfileString(s, u"csFtHead"_s, csFtHead);
    WriteProfileString(s, u"csFtFoot"_s, csFtFoot);
    WriteProfileString(s, u"csFtPrint"_s, csFtPrint);
    WriteProfileInt(s, u"iFtHead"_s, iFtHead);
    WriteProfileInt(s, u"iFtFoot"_s, iFtFoot);
    WriteProfileInt(s, u"iFtPrint"_s, iFtPrint);
    WriteProfileString(s, u"csPageHead"_s, csPageHead);
    WriteProfileString(s, u"csPageFooter"_s, csPageFooter);
    WriteProfileString(s, u"csPage"_s, csPage);
}

QString CListCtrlPrint::Expand(const QString& text, int page, int pages) const
{
    QString s = text;
    s.replace(u"_DATE_"_s, csDate);
    s.replace(u"_TIME_"_s, csTime);
    s.replace(u"_PAGE_"_s, FormatString(u"%d"_s, page));
    s.replace(u"_PAGES_"_s, FormatString(u"%d"_s, pages));
    return s;
}

QFont CListCtrlPrint::MakeFont(const QString& face, int size) const
{
    QFont f(face);
    // Below 1 point: the font's default size.
    if (size >= 1)
        f.setPointSize(size);
    return f;
}

bool CListCtrlPrint::OnPreparePrinting(CPrintInfo* info, bool noDialog, bool setup)
{
    info->SetMinPage(1);
    if (m_list.isEmpty())
        return false;
    nCols = m_list.columnCount();
    pColX.assign(size_t(nCols) + 1, 0);
    pColFmt.assign(size_t(nCols), 0);
    ppColTitle.clear();
    long long total = 0;
    for (int c = 0; c < nCols; ++c) {
        const ListSnapshot::Column& col = m_list.column(c);
        pColX[size_t(c) + 1] = std::max(0, col.width);
        pColFmt[size_t(c)] = col.format;
        ppColTitle.append(col.caption.left(127));
        total += std::max(0, col.width);
    }
    // Columns that all have no width give nothing to scale: nothing prints.
    if (total <= 0)
        return false;

    if (setup) {
        CListPrintSetup dlg;
        dlg.page2.nLeft = rcMarginMM.left;
        dlg.page2.nTop = rcMarginMM.top;
        dlg.page2.nRight = rcMarginMM.right;
        dlg.page2.nBottom = rcMarginMM.bottom;
        dlg.page1.csFtHead = csFtHead;
        dlg.page1.csFtFoot = csFtFoot;
        dlg.page1.csFtPrint = csFtPrint;
        dlg.page1.iFtHead = iFtHead;
        dlg.page1.iFtFoot = iFtFoot;
        dlg.page1.iFtPrint = iFtPrint;
        dlg.page1.csPageHead = csPageHead;
        dlg.page1.csPageFooter = csPageFooter;
        dlg.page1.csPage = csPage;
        if (sorami::print::GetPrintService().RunSetupDialog(dlg) != CDialog::IDOK)
            return false;
        rcMarginMM.left = dlg.page2.nLeft;
        rcMarginMM.top = dlg.page2.nTop;
        rcMarginMM.right = dlg.page2.nRight;
        rcMarginMM.bottom = dlg.page2.nBottom;
        csFtHead = dlg.page1.csFtHead;
        csFtFoot = dlg.page1.csFtFoot;
        csFtPrint = dlg.page1.csFtPrint;
        iFtHead = dlg.page1.iFtHead;
        iFtFoot = dlg.page1.iFtFoot;
        iFtPrint = dlg.page1.iFtPrint;
        csPageHead = dlg.page1.csPageHead;
        csPageFooter = dlg.page1.csPageFooter;
        csPage = dlg.page1.csPage;
        SaveSettings();
        if (dlg.bPreview) {
            DoPrintPreview();
            return false;
        }
    }
    return CPrinterJob::OnPreparePrinting(info, noDialog, setup);
}

QRect CListCtrlPrint::PageRect(QPaintDevice* device, const QRect& rectDraw) const
{
    const double dx = device->logicalDpiX() / 25.4;
    const double dy = device->logicalDpiY() / 25.4;
    QRect r = rectDraw;
    r.setLeft(r.left() + int(std::lround(rcMarginMM.left * dx)));
    r.setTop(r.top() + int(std::lround(rcMarginMM.top * dy)));
    r.setRight(r.right() - int(std::lround(rcMarginMM.right * dx)));
    r.setBottom(r.bottom() - int(std::lround(rcMarginMM.bottom * dy)));
    return r;
}

void CListCtrlPrint::PageHead(QPaintDevice* device, QPainter* dc, QRect& rect, int page, int pages) const
{
    const QFontMetrics fm(ftHead, device);
    int pageW = 0, pageH = 0, titleH = 0;
    if (!csPage.isEmpty()) {
        const QString s = ForDrawing(Expand(csPage, page, pages));
        const QRect br =
            fm.boundingRect(QRect(rect.left(), rect.top(), rect.width(), 0), Qt::TextWordWrap | Qt::AlignRight, s);
        pageW = std::min(br.width(), rect.width());
        pageH = br.height();
        if (dc)
            dc->drawText(QRect(rect.right() + 1 - pageW, rect.top(), pageW, pageH),
                         Qt::TextWordWrap | Qt::AlignRight, s);
    }
    if (!csPageHead.isEmpty()) {
        const QString s = ForDrawing(Expand(csPageHead, page, pages));
        const int w = std::max(0, rect.width() - pageW);
        const QRect br = fm.boundingRect(QRect(rect.left(), rect.top(), w, 0), Qt::TextWordWrap | Qt::AlignLeft, s);
        titleH = br.height();
        if (dc)
            dc->drawText(QRect(rect.left(), rect.top(), w, titleH), Qt::TextWordWrap | Qt::AlignLeft, s);
    }
    rect.setTop(rect.top() + std::max(pageH, titleH));
}

int CListCtrlPrint::FootHeight(QPaintDevice* device, int width) const
{
    if (csPageFooter.isEmpty())
        return 0;
    const QFontMetrics fm(ftFoot, device);
    // The macros at their widest: this page of as many pages as there are rows.
    const int most = std::max(1, nItems);
    return fm.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap | Qt::AlignLeft,
                           ForDrawing(Expand(csPageFooter, most, most)))
        .height();
}

bool CListCtrlPrint::OnBeginPrinting(QPaintDevice* dc, CPrintInfo* info)
{
    nItems = m_list.rowCount();
    if (nCols == 0 || pColX.size() != size_t(nCols) + 1) {
        // Not prepared (a preview of a job made by hand): prepare without dialogs.
        CPrintInfo scratch;
        if (!OnPreparePrinting(&scratch, true, false))
            return false;
    }
    ftPrint = MakeFont(csFtPrint, iFtPrint);
    ftHead = MakeFont(csFtHead, iFtHead);
    ftFoot = MakeFont(csFtFoot, iFtFoot);

    long long screenWidth = 0;
    for (int c = 0; c < nCols; ++c)
        screenWidth += std::max(0, m_list.column(c).width);
    const QRect page = PageRect(dc, info->rectDraw);
    if (screenWidth <= 0 || page.width() <= 0 || page.height() <= 0) {
        m_refusal = QString::fromUtf8(kRefusal);
        return false;
    }
    // The columns (and the body font, which may have to be smaller) first:
    // the row height follows the font.
    LayOutColumns(dc, page.width());
    cyRow = QFontMetrics(ftPrint, dc).height() + 8;

    // The room for rows: the page less the column header row, the head
    // (measured with the largest page numbers this job can print, so that
    // a wider page text never pushes rows into the foot) and the foot.
    QRect rows = page;
    rows.setTop(rows.top() + cyRow);
    const int most = std::max(1, nItems);
    PageHead(dc, nullptr, rows, most, most);
    const int foot = FootHeight(dc, page.width());
    rows.setBottom(rows.bottom() - foot);
    cyFoot = foot + 2;
    nRowsPerPage = rows.height() / (cyRow + 1) - 1;
    if (nRowsPerPage < 1 || rows.height() <= 0) {
        nRowsPerPage = 1;
        m_refusal = QString::fromUtf8(kRefusal);
        return false;
    }
    // Only as many pages as the rows need (at least one).
    info->SetMaxPage(std::max(1, (nItems + nRowsPerPage - 1) / nRowsPerPage));
    return true;
}

void CListCtrlPrint::UseAdvances(const QFont& font, QPaintDevice* device)
{
    const QSize dpi(device->logicalDpiX(), device->logicalDpiY());
    if (m_advanceFont != font || m_advanceDpi != dpi) {
        m_advance.clear();
        m_advanceFont = font;
        m_advanceDpi = dpi;
    }
}

void CListCtrlPrint::MeasureColumns(QPaintDevice* dc, const QFont& font, const std::vector<int>& base,
                                    std::vector<int>& need, std::vector<int>& figures, std::vector<WholeSpan>& spans)
{
    UseAdvances(font, dc);
    const QFontMetrics fm(font, dc);
    CharWidths chars{QFontMetricsF(font, dc)};
    const int pad = CellPad(dc);
    const size_t cols = size_t(nCols);
    need.assign(cols, 0);
    figures.assign(cols, 0);
    // Row by row (a row's texts lie together): each cell's estimate,
    // negative for a text that is not a figure, and each column's widest.
    std::vector<float> estimate(size_t(nItems) * cols, 0.0f);
    std::vector<double> most(cols, 0.0), mostFigure(cols, 0.0);
    std::vector<std::pair<int, int>> names; // the sums rows' names: row, column
    for (int r = 0; r < nItems; ++r) {
        const bool sums = m_list.itemData(r) == -1;
        for (size_t c = 0; c < cols; ++c) {
            if (base[c] <= 0)
                continue; // a hidden column takes no room
            const QString text = CellText(r, int(c));
            CharWidths::Estimate e = chars.Of(text);
            // An amount, a date or a count prints whole, whatever its text;
            // so does a mark of a column declared whole.
            double value = 0;
            if (m_list.value(r, int(c), value) || (m_list.column(int(c)).whole && !text.isEmpty()))
                e.figure = true;
            else if (sums && !e.figure && !text.isEmpty())
                names.emplace_back(r, int(c));
            estimate[size_t(r) * cols + c] = e.figure ? float(e.width) : -float(e.width);
            most[c] = std::max(most[c], e.width);
            if (e.figure)
                mostFigure[c] = std::max(mostFigure[c], e.width);
        }
    }
    // The widest texts measured whole, as they print (letters may sit
    // closer or wider in pairs than alone); texts of the same estimate (the
    // dates of a list, amounts of as many digits) once.
    std::vector<float> measured;
    for (size_t c = 0; c < cols; ++c) {
        if (base[c] <= 0)
            continue;
        int widest = int(std::ceil(most[c]));
        int widestFigure = mostFigure[c] > 0 ? int(std::ceil(mostFigure[c])) : 0;
        const double near = 0.97 * most[c] - 2, nearFigure = 0.97 * mostFigure[c] - 2;
        measured.clear();
        for (int r = 0; r < nItems; ++r) {
            const float e = estimate[size_t(r) * cols + c];
            const bool figure = e > 0;
            if (std::abs(e) < near && !(figure && e >= nearFigure))
                continue;
            if (std::find(measured.begin(), measured.end(), e) != measured.end())
                continue;
            if (measured.size() < 64)
                measured.push_back(e);
            const int w = BodyAdvance(fm, CellText(r, int(c)));
            widest = std::max(widest, w);
            if (figure)
                widestFigure = std::max(widestFigure, w);
        }
        widest = std::max(widest, fm.horizontalAdvance(ppColTitle.value(int(c))));
        need[c] = widest + 2 * pad + 1;
        figures[c] = widestFigure > 0 ? widestFigure + 2 * pad + 1 : 0;
    }

    // What the sums rows' names need over the cells they run on over (the
    // widest of each stretch of cells).
    spans.clear();
    for (const auto& [r, c] : names) {
        const auto [first, last] = SpanOf(r, c);
        const int w = BodyAdvance(fm, CellText(r, c)) + 2 * pad + 1;
        auto same = std::find_if(spans.begin(), spans.end(), [&](const WholeSpan& s) {
            return s.own == c && s.first == first && s.last == last;
        });
        if (same == spans.end())
            spans.push_back(WholeSpan{c, first, last, w});
        else
            same->need = std::max(same->need, w);
    }
}

void CListCtrlPrint::LayOutColumns(QPaintDevice* dc, int pageWidth)
{
    // The on-screen widths stretched over the page.
    std::vector<long long> edges(size_t(nCols) + 1, 0);
    for (int c = 0; c < nCols; ++c)
        edges[size_t(c) + 1] = edges[size_t(c)] + std::max(0, m_list.column(c).width);
    const double ratio = double(pageWidth) / double(edges.back());
    std::vector<int> base(static_cast<size_t>(nCols));
    for (int c = 0; c < nCols; ++c)
        base[size_t(c)] = int(double(edges[size_t(c) + 1]) * ratio) - int(double(edges[size_t(c)]) * ratio);

    // Figures print whole: a column holding them is at least as wide as
    // the widest. When that makes the table too wide, the room no text
    // needs goes first, then the texts give up width (down to a letter or
    // two and "…"), and only then the font gets smaller, down to 6 points.
    // What still does not fit ends in "…". The texts that print whole count
    // as figures; a sums row's name that the cells it runs over cannot hold
    // makes its own column that much wider, again after the others have
    // given way (a few times at most).
    QFont font = ftPrint;
    const double smallest = std::min(font.pointSizeF() > 0 ? font.pointSizeF() : 6.0, 6.0);
    std::vector<int> width, need, figures, floor(static_cast<size_t>(nCols));
    std::vector<WholeSpan> spans;
    for (;;) {
        MeasureColumns(dc, font, base, need, figures, spans);
        const int letters = QFontMetrics(font, dc).horizontalAdvance(u"가나…"_s) + 2 * CellPad(dc);
        long long excess = 0, over = 0;
        for (int round = 0; round < 4; ++round) {
            width = base;
            long long total = 0;
            for (int c = 0; c < nCols; ++c) {
                if (base[size_t(c)] > 0)
                    width[size_t(c)] = std::max(base[size_t(c)], figures[size_t(c)]);
                total += width[size_t(c)];
            }
            excess = over = total - pageWidth;
            if (excess > 0) {
                for (int c = 0; c < nCols; ++c)
                    floor[size_t(c)] = std::min(width[size_t(c)], std::max(need[size_t(c)], figures[size_t(c)]));
                excess = NarrowColumns(width, floor, excess);
                for (int c = 0; c < nCols; ++c)
                    floor[size_t(c)] = std::min(width[size_t(c)], std::max(figures[size_t(c)], letters));
                excess = NarrowColumns(width, floor, excess);
            }
            if (excess > 0)
                break;
            bool widened = false;
            for (const WholeSpan& span : spans) {
                long long room = 0;
                for (int c = span.first; c <= span.last; ++c)
                    room += width[size_t(c)];
                if (room < span.need && base[size_t(span.own)] > 0) {
                    int& own = figures[size_t(span.own)];
                    own = std::max(own, width[size_t(span.own)] + int(span.need - room));
                    widened = true;
                }
            }
            if (!widened)
                break;
        }
        if (excess <= 0)
            break;
        if (font.pointSizeF() <= smallest) {
            std::fill(floor.begin(), floor.end(), 0);
            NarrowColumns(width, floor, excess);
            break;
        }
        // Smaller by what the table is too wide, in half points.
        const double size = font.pointSizeF();
        const double scaled = std::floor(2 * size * double(pageWidth) / double(pageWidth + over)) / 2;
        font.setPointSizeF(std::max(smallest, std::min(size - 0.5, scaled)));
    }
    ftPrint = font;
    pColX.assign(size_t(nCols) + 1, 0);
    for (int c = 0; c < nCols; ++c)
        pColX[size_t(c) + 1] = pColX[size_t(c)] + width[size_t(c)];
}

std::pair<int, int> CListCtrlPrint::SpanOf(int row, int col)
{
    const int format = pColFmt[size_t(col)];
    const int step = (format & LVCFMT_RIGHT) && !(format & LVCFMT_CENTER) ? -1 : 1;
    int first = col, last = col;
    for (int c = col + step; c >= 0 && c < nCols; c += step) {
        if (m_list.column(c).width <= 0)
            continue; // a hidden column takes no room
        if (!CellText(row, c).isEmpty())
            break;
        (step < 0 ? first : last) = c;
    }
    return {first, last};
}

QString CListCtrlPrint::CellText(int row, int col)
{
    double value = 0;
    if (!m_list.value(row, col, value))
        return m_list.text(row, col);
    // Values repeat from row to row (the amounts and days of a list): each
    // display text is made once for the job.
    const CellKind kind = m_list.column(col).kind;
    const QPair<int, double> key(int(kind), value);
    auto it = m_valueTexts.constFind(key);
    if (it == m_valueTexts.constEnd()) {
        if (m_valueTexts.size() > 65536)
            m_valueTexts.clear();
        it = m_valueTexts.insert(key, m_list.text(row, col));
    }
    return *it;
}

int CListCtrlPrint::BodyAdvance(const QFontMetrics& fm, const QString& text)
{
    auto it = m_advance.constFind(text);
    if (it == m_advance.constEnd())
        it = m_advance.insert(text, fm.horizontalAdvance(text));
    return *it;
}

void CListCtrlPrint::OnPrint(QPainter* dc, CPrintInfo* info)
{
    QPaintDevice* device = dc->device();
    const int p = info->curPage;
    const QRect page = PageRect(device, info->rectDraw);
    QRect rect = page;
    const Qt::BGMode oldMode = dc->backgroundMode();
    dc->setBackgroundMode(Qt::TransparentMode);
    dc->setPen(QPen(Qt::black, 0));
    dc->setBrush(Qt::NoBrush);

    dc->setFont(ftHead);
    PageHead(device, dc, rect, p, info->maxPage);

    // The column header row: a frame, each cell filled white and outlined,
    // its caption at the top of the cell.
    dc->setFont(ftPrint);
    const QFontMetrics fm(ftPrint, device);
    UseAdvances(ftPrint, device);
    const int pad = CellPad(device);
    const int left = page.left();
    const int top = rect.top();
    dc->drawRect(QRect(left, top, page.width(), cyRow));
    for (int c = 0; c < nCols; ++c) {
        const int x0 = left + pColX[size_t(c)], x1 = left + pColX[size_t(c) + 1];
        if (x1 <= x0)
            continue;
        dc->setBrush(Qt::white);
        dc->drawRect(QRect(x0, top, x1 - x0, cyRow));
        dc->setBrush(Qt::NoBrush);
        const QRect cell(x0 + pad, top, x1 - x0 - 2 * pad, cyRow);
        dc->drawText(cell, Flags(pColFmt[size_t(c)]) | Qt::AlignTop | Qt::TextSingleLine,
                     Fit(fm, ppColTitle.value(c), cell.width()));
    }
    rect.setTop(rect.top() + cyRow);

    // The rows, ruled; past the last item the rows stay empty.
    const int first = (p - 1) * nRowsPerPage;
    const int last = p * nRowsPerPage;
    QList<QLine> lines;
    lines.reserve((nRowsPerPage + 1) * (2 * nCols + 1) + 1);
    int y = rect.top();
    const int right = left + pColX[size_t(nCols)];
    std::vector<char> runOver(static_cast<size_t>(nCols)); // cells a sums row's name runs over
    for (int idx = first; idx < last; ++idx) {
        const bool filled = idx < nItems;
        const bool sums = filled && m_list.itemData(idx) == -1;
        std::fill(runOver.begin(), runOver.end(), 0);
        for (int c = 0; c < nCols; ++c) {
            int x0 = left + pColX[size_t(c)], x1 = left + pColX[size_t(c) + 1];
            if (filled && x1 > x0) {
                const QString text = CellText(idx, c);
                const int advance = text.isEmpty() ? 0 : BodyAdvance(fm, text);
                double value = 0;
                if (sums && advance > x1 - x0 - 2 * pad && !m_list.value(idx, c, value)) {
                    // A sums row's name too long for its cell runs on over
                    // the empty cells beside it, which lose their rule.
                    const auto [from, to] = SpanOf(idx, c);
                    x0 = left + pColX[size_t(from)];
                    x1 = left + pColX[size_t(to) + 1];
                    for (int k = from + 1; k <= to; ++k)
                        runOver[size_t(k)] = 1;
                }
                if (!text.isEmpty()) {
                    const QRect cell(x0 + pad, y, x1 - x0 - 2 * pad, cyRow);
                    dc->drawText(cell, Flags(pColFmt[size_t(c)]) | Qt::AlignVCenter | Qt::TextSingleLine,
                                 Fit(fm, text, cell.width(), advance));
                }
            }
        }
        for (int c = 0; c < nCols; ++c) {
            const int x0 = left + pColX[size_t(c)], x1 = left + pColX[size_t(c) + 1];
            if (!runOver[size_t(c)])
                lines.append(QLine(x0, y + cyRow, x0, y));
            lines.append(QLine(x0, y, x1, y));
        }
        lines.append(QLine(right, y, right, y + cyRow));
        y += cyRow + 1;
    }
    // The closing line under the table.
    lines.append(QLine(page.left(), y, page.right(), y));
    dc->drawLines(lines);

    // The foot block at the bottom of the page.
    if (!csPageFooter.isEmpty()) {
        QRect foot = page;
        foot.setTop(page.bottom() + 1 - cyFoot);
        dc->setFont(ftFoot);
        dc->drawText(QRect(foot.left(), foot.top(), foot.width(), cyFoot), Qt::TextWordWrap | Qt::AlignLeft,
                     ForDrawing(Expand(csPageFooter, p, info->maxPage)));
    }
    dc->setBackgroundMode(oldMode);
}

// ---------------------------------------------------------------- entry points

CListCtrlPrint* PrintListCtrl(QWidget* parent, ListSnapshot snapshot, const QString& title)
{
    Q_UNUSED(parent);
    auto job = std::make_unique<CListCtrlPrint>(title);
    job->SetList(std::move(snapshot));
    job->PrintWithSetup();
    if (job->IsPreviewing() && job->PreviewFrame()) {
        CListCtrlPrint* raw = job.get();
        job->PreviewFrame()->AdoptJob(std::move(job));
        return raw;
    }
    return nullptr;
}

CListCtrlPrint* PrintListCtrl(QWidget* parent, const CListCtrl* list, const QString& title)
{
    return PrintListCtrl(parent, ListSnapshot::FromList(list), title);
}

void PrintListCtrlNow(QWidget* parent, ListSnapshot snapshot)
{
    Q_UNUSED(parent);
    CListCtrlPrint job;
    job.SetList(std::move(snapshot));
    job.Print();
}

void PrintListCtrlNow(QWidget* parent, const CListCtrl* list)
{
    PrintListCtrlNow(parent, ListSnapshot::FromList(list));
}
