#pragma once
// Shared by the print tests and the screens' print tests: a print service
// that prints to a PDF file (A4, 600 dpi, no printer margins), answers every
// dialog from the test and counts them, the lists the tests print, and
// readers of the PDFs made with poppler's tools (pdfinfo, pdftotext -layout
// and -bbox).

#include "controls/DbListCtrl.h"
#include "controls/Dialog.h"
#include "print/ListPrintSetup.h"
#include "print/PreviewView.h"
#include "print/PrintPreview.h"
#include "print/PrintService.h"
#include "print/PrinterJob.h"
#include "core/Registry.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QHash>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace printtest {

inline QString OutDir()
{
    const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/print-pdfs"_s;
    QDir().mkpath(dir);
    return dir;
}

inline QString OutFile(const QString& name) { return OutDir() + u'/' + name + u".pdf"_s; }

// Each test starts from the default print settings.
inline void ResetPrintSettings()
{
    sorami::RegistryStore::Instance().DeleteKey(u"Software\\Sorami2\\Sorami\\Print Setting"_s);
}

// Texts are compared without blanks: Qt's PDF font subsets sometimes map
// the blank of a Korean font to U+0001, which pdftotext then passes on.
inline QString Squeeze(QString s)
{
    s.remove(QRegularExpression(u"[\\s\\x{0001}]+"_s));
    return s;
}
inline bool HasText(const QString& haystack, const QString& needle) { return Squeeze(haystack).contains(Squeeze(needle)); }

class TestPrintService : public sorami::print::IPrintService {
public:
    explicit TestPrintService(const QString& name)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        SetOutput(OutFile(name));
        sorami::print::SetPrintService(this);
        ResetPrintSettings();
    }
    ~TestPrintService() override { sorami::print::SetPrintService(nullptr); }

    void SetOutput(const QString& file)
    {
        output = file;
        QFile::remove(file);
        printer.setOutputFileName(file);
    }

    // Every dialog is answered no: the setup dialog is cancelled (after
    // onSetup, when given, has looked at it) and the print dialog refused;
    // nothing is printed, and the counts say which dialogs were asked.
    void CancelEveryDialog(std::function<void(CListPrintSetup&)> onSetup = nullptr)
    {
        setupHandler = [onSetup = std::move(onSetup)](CListPrintSetup& dialog) {
            if (onSetup)
                onSetup(dialog);
            QTest::mouseClick(dialog.GetDlgItem(ListPrintSetupId::Cancel), Qt::LeftButton);
        };
        chooseAnswer = false;
    }

    QPrinter& Printer() override { return printer; }
    bool ChoosePrinter(QPrinter& printer, int minPage, int maxPage, QWidget* owner) override
    {
        ++choices;
        dialogOwner = owner;
        if (chooseAnswer && range.first > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(range.first, range.second);
        }
        return chooseAnswer;
    }
    void PageSetup(QPrinter&, QWidget* owner) override
    {
        ++pageSetups;
        dialogOwner = owner;
    }
    int RunSetupDialog(CListPrintSetup& dialog) override
    {
        ++setups;
        dialog.show();
        if (setupHandler)
            setupHandler(dialog);
        else
            QTest::mouseClick(dialog.GetDlgItem(ListPrintSetupId::Ok), Qt::LeftButton);
        const int r = dialog.isVisible() ? CDialog::IDCANCEL : dialog.result();
        dialog.hide();
        return r;
    }
    void PreviewOpened(CPrintPreviewFrame& preview) override { this->preview = &preview; }
    void PageDone(CPrintStatus& status, int page) override
    {
        ++pagesDone;
        if (pageHandler)
            pageHandler(status, page);
    }

    QPrinter printer{QPrinter::HighResolution};
    QWidget* dialogOwner = nullptr; // the window the last printer or page dialog belonged to
    QString output;
    bool chooseAnswer = true;
    std::pair<int, int> range{0, 0}; // pages chosen in the print dialog (0: all)
    int choices = 0, pageSetups = 0, setups = 0, pagesDone = 0;
    std::function<void(CListPrintSetup&)> setupHandler;
    std::function<void(CPrintStatus&, int)> pageHandler;
    QPointer<CPrintPreviewFrame> preview;
};

// A list of n rows with four columns: date (left), memo (left), amount
// (right), kind (centred); the last row may be a sums row (item data -1).
inline std::unique_ptr<CDbListCtrl> MakeList(int n, const QString& prefix = u"항목"_s, bool sums = false)
{
    auto list = std::make_unique<CDbListCtrl>();
    list->InsertColumn(0, u"날짜"_s, LVCFMT_LEFT, 90);
    list->InsertColumn(1, u"내용"_s, LVCFMT_LEFT, 200);
    list->InsertColumn(2, u"금액"_s, LVCFMT_RIGHT, 100);
    list->InsertColumn(3, u"구분"_s, LVCFMT_CENTER, 60);
    for (int i = 0; i < n; ++i) {
        const bool sum = sums && i == n - 1;
        list->InsertItem(i, sum ? u"합계"_s : u"2024-01-%1"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')),
                         sum ? -1 : i);
        list->SetItemText(i, 1, sum ? QString() : u"%1%2"_s.arg(prefix).arg(i + 1));
        list->SetItemText(i, 2, u"%1,000"_s.arg(i + 1));
        list->SetItemText(i, 3, sum ? QString() : u"지출"_s);
    }
    return list;
}

inline QString Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int PdfPages(const QString& file)
{
    const QString info = Run(u"pdfinfo"_s, {file});
    const QRegularExpressionMatch m = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QString PdfPageSize(const QString& file)
{
    const QString info = Run(u"pdfinfo"_s, {file});
    const QRegularExpressionMatch m = QRegularExpression(u"Page size:\\s+([^\\n]+)"_s).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The text of one page (1-based), or of all pages (0), laid out.
inline QString PdfText(const QString& file, int page = 0)
{
    QStringList args{u"-layout"_s};
    if (page > 0)
        args << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    args << file << u"-"_s;
    return Run(u"pdftotext"_s, args);
}

struct Word {
    double xMin, yMin, xMax, yMax;
    QString text;
};

// The words of one page with their boxes, in points.
inline QList<Word> PdfWords(const QString& file, int page = 1)
{
    const QString html = Run(u"pdftotext"_s,
                             {u"-bbox"_s, u"-f"_s, QString::number(page), u"-l"_s,
                              QString::number(page), file, u"-"_s});
    QList<Word> words;
    static const QRegularExpression re(u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString t = m.captured(5);
        t.replace(u"&amp;"_s, u"&"_s);
        t.replace(u"&lt;"_s, u"<"_s);
        t.replace(u"&gt;"_s, u">"_s);
        words.append(Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble(), t});
    }
    return words;
}

inline QList<Word> WordsMatching(const QList<Word>& words, const QString& pattern)
{
    QList<Word> out;
    const QRegularExpression re(pattern);
    for (const Word& w : words)
        if (re.match(w.text).hasMatch())
            out.append(w);
    return out;
}

// The figures a list shows that a printout of it lacks: every blank-free
// piece of a cell's text that holds a digit (an amount, a date, a total,
// "(3,000)") must stand in the PDF's text as often as the list shows it,
// whole: not followed or preceded by a further digit, comma or point (a
// figure cut short or ended in "…" does not count). The result lists each
// missing piece with how often it was wanted and found.
inline QStringList MissingFigures(const QString& pdf, const CListCtrl* list)
{
    static const QRegularExpression blank(u"[\\s\\x{0001}]+"_s);
    static const QRegularExpression digit(u"\\d"_s);
    QHash<QString, int> wanted;
    for (int r = 0; r < list->GetItemCount(); ++r)
        for (int c = 0; c < list->GetColumnCount(); ++c)
            for (const QString& piece : list->GetItemText(r, c).split(blank, Qt::SkipEmptyParts))
                if (piece.contains(digit))
                    ++wanted[piece];
    const QString text = PdfText(pdf);
    QStringList missing;
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        const QRegularExpression whole(u"(?<![\\d,.])"_s + QRegularExpression::escape(it.key())
                                       + u"(?![\\d,.])"_s);
        int found = 0;
        for (auto m = whole.globalMatch(text); m.hasNext(); m.next())
            ++found;
        if (found < it.value())
            missing << u"%1 (%2 of %3)"_s.arg(it.key()).arg(found).arg(it.value());
    }
    missing.sort();
    return missing;
}

constexpr double kMm = 72.0 / 25.4; // points per millimetre

} // namespace printtest
