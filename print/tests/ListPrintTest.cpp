// List printing judged on the PDFs it makes: pages and paper by pdfinfo,
// texts (Korean included) by pdftotext -layout, places by pdftotext -bbox.

#include "print/ListCtrlPrint.h"
#include "print/tests/PrintTestUtil.h"

#include "core/AppServices.h"
#include "core/SafeSave.h"
#include "core/Registry.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QDate>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

int RowsPerPage(QPrinter& printer, const CListCtrl* list)
{
    CListCtrlPrint job;
    job.SetList(list);
    CPrintInfo info;
    info.printer = &printer;
    EXPECT_TRUE(job.OnPreparePrinting(&info, true, false));
    info.rectDraw = QRect(0, 0, printer.width(), printer.height());
    EXPECT_TRUE(job.OnBeginPrinting(&printer, &info));
    return job.RowsPerPage();
}

// Counts the lines of a page's text that hold a word matching pattern.
int LinesWith(const QString& text, const QString& pattern)
{
    int n = 0;
    const QRegularExpression re(pattern);
    for (const QString& line : text.split(u'\n'))
        if (re.match(line).hasMatch())
            ++n;
    return n;
}

} // namespace

TEST(ListPrint, SettingsHaveTheirDefaultsAndTheSetupWritesAllThirteen)
{
    ResetPrintSettings();
    CListCtrlPrint job;
    EXPECT_EQ(job.rcMarginMM.left, 10);
    EXPECT_EQ(job.rcMarginMM.top, 10);
    EXPECT_EQ(job.rcMarginMM.right, 10);
    EXPECT_EQ(job.rcMarginMM.bottom, 10);
    EXPECT_EQ(job.csFtHead, QStringLiteral("Arial"));
    EXPECT_EQ(job.csFtFoot, QStringLiteral("Times New Roman"));
    EXPECT_EQ(job.csFtPrint, QStringLiteral("Arial"));
    EXPECT_EQ(job.iFtHead, 12);
    EXPECT_EQ(job.iFtFoot, 6);
    EXPECT_EQ(job.iFtPrint, 8);
    EXPECT_EQ(job.csPageHead, QString()); // untitled, no placeholder
    EXPECT_EQ(job.csPageFooter, QStringLiteral("소라미가 인쇄함 (_DATE_ _TIME_)"));
    EXPECT_EQ(job.csPage, QStringLiteral("페이지 _PAGE_ / _PAGES_"));

    TestPrintService service(QStringLiteral("settings"));
    service.setupHandler = [](CListPrintSetup& dlg) {
        dlg.findChild<QPlainTextEdit*>(QStringLiteral("1058"))->setPlainText(QStringLiteral("가계부 목록"));
        dlg.findChild<QLineEdit*>(QStringLiteral("1021"))->setText(QStringLiteral("15"));
        dlg.findChild<QLineEdit*>(QStringLiteral("1030"))->setText(QStringLiteral("0"));
        dlg.findChild<QLineEdit*>(QStringLiteral("1031"))->setText(QStringLiteral("300"));
        dlg.findChild<QComboBox*>(QStringLiteral("1057"))->setEditText(QStringLiteral("13"));
        QTest::mouseClick(dlg.GetDlgItem(1), Qt::LeftButton);
    };
    service.chooseAnswer = false; // stop at the print dialog: the settings are written before it
    auto list = MakeList(3);
    EXPECT_EQ(PrintListCtrl(nullptr, list.get(), QStringLiteral("처음 제목")), nullptr);
    const QString s = QStringLiteral("Print Setting");
    EXPECT_EQ(sorami::GetProfileString(s, QStringLiteral("csPageHead")), QStringLiteral("가계부 목록"));
    EXPECT_EQ(sorami::GetProfileInt(s, QStringLiteral("rcMarginMM.left"), -1), 15);
    EXPECT_EQ(sorami::GetProfileInt(s, QStringLiteral("rcMarginMM.top"), -1), 0);
    EXPECT_EQ(sorami::GetProfileInt(s, QStringLiteral("rcMarginMM.right"), -1), 300);
    EXPECT_EQ(sorami::GetProfileInt(s, QStringLiteral("rcMarginMM.bottom"), -1), 10);
    EXPECT_EQ(sorami::GetProfileInt(s, QStringLiteral("iFtPrint"), -1), 13);
    EXPECT_EQ(sorami::GetProfileInt(s, QStringLiteral("iFtHead"), -1), 12);
    EXPECT_EQ(sorami::GetProfileInt(s, QStringLiteral("iFtFoot"), -1), 6);
    EXPECT_EQ(sorami::GetProfileString(s, QStringLiteral("csPage")), QStringLiteral("페이지 _PAGE_ / _PAGES_"));
    EXPECT_EQ(sorami::GetProfileString(s, QStringLiteral("csPageFooter")), QStringLiteral("소라미가 인쇄함 (_DATE_ _TIME_)"));
    EXPECT_FALSE(sorami::GetProfileString(s, QStringLiteral("csFtHead")).isEmpty());
    EXPECT_FALSE(sorami::GetProfileString(s, QStringLiteral("csFtFoot")).isEmpty());
    EXPECT_FALSE(sorami::GetProfileString(s, QStringLiteral("csFtPrint")).isEmpty());
    EXPECT_EQ(service.choices, 1);
    EXPECT_FALSE(QFile::exists(service.output));
}

// Pages: as many as the rows need, at least one; empty ruled rows fill the
// last page; the page text counts the real pages.
TEST(ListPrint, PageCountsFollowTheRows)
{
    TestPrintService service(QStringLiteral("rows-probe"));
    auto probe = MakeList(1);
    const int perPage = RowsPerPage(service.printer, probe.get());
    ASSERT_GT(perPage, 20);

    struct Case {
        const char* name;
        int rows;
        int pages;
    } cases[] = {
        {"rows-3", 3, 1},
        {"rows-one-full-page", perPage, 1},
        {"rows-two-full-pages", 2 * perPage, 2},
        {"rows-two-pages-and-one", 2 * perPage + 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.SetOutput(OutFile(QString::fromLatin1(c.name)));
        auto list = MakeList(c.rows);
        PrintListCtrlNow(nullptr, list.get());
        ASSERT_TRUE(QFile::exists(service.output));
        EXPECT_EQ(PdfPages(service.output), c.pages);
        EXPECT_TRUE(PdfPageSize(service.output).contains(QRegularExpression(QStringLiteral("^595(\\.\\d+)? x 842"))))
            << PdfPageSize(service.output).toStdString();
        const QString last = PdfText(service.output, c.pages);
        EXPECT_TRUE(HasText(last, QStringLiteral("페이지 %1 / %1").arg(c.pages))) << last.toStdString();
        // Every item printed once, each on its own line, in order.
        const QString all = PdfText(service.output);
        EXPECT_EQ(LinesWith(all, QStringLiteral("항목\\d+")), c.rows);
        EXPECT_TRUE(HasText(all, QStringLiteral("항목%1").arg(c.rows)));
        // Each page: the header captions once.
        for (int p = 1; p <= c.pages; ++p)
            EXPECT_EQ(LinesWith(PdfText(service.output, p), QStringLiteral("날짜.*내용.*금액.*구분")), 1);
    }
}

TEST(ListPrint, ThreeRowsPrintOnePageWithEmptyRuledRowsBelow)
{
    TestPrintService service(QStringLiteral("three-rows"));
    auto list = MakeList(3, QStringLiteral("항목"), true);
    PrintListCtrlNow(nullptr, list.get());
    ASSERT_EQ(PdfPages(service.output), 1);
    const QString text = PdfText(service.output);
    EXPECT_TRUE(HasText(text, QStringLiteral("항목1")));
    EXPECT_TRUE(HasText(text, QStringLiteral("합계"))); // the sums row prints as a row
    EXPECT_TRUE(HasText(text, QStringLiteral("3,000")));

    // The rules: the render has horizontal lines down to the foot (empty
    // ruled rows), not only under the three rows.
    const QString png = OutDir() + QStringLiteral("/three-rows");
    printtest::Run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                     QStringLiteral("-singlefile"), service.output, png});
    QImage img(png + QStringLiteral(".png"));
    ASSERT_FALSE(img.isNull());
    // Count dark horizontal rules in the column of pixels just right of the
    // left margin.
    // (35 mm: inside the date column, right of the dates; above the foot.)
    const int x = int(35 * 100 / 25.4);
    int rules = 0;
    bool inRule = false;
    for (int y = 0; y < img.height() - int(16 * 100 / 25.4); ++y) {
        const bool dark = qGray(img.pixel(x, y)) < 160;
        if (dark && !inRule)
            ++rules;
        inRule = dark;
    }
    auto probe = MakeList(1);
    const int perPage = RowsPerPage(service.printer, probe.get());
    // The header row's top, one rule atop each row (3 filled, the rest
    // empty) and the closing line.
    EXPECT_EQ(rules, perPage + 2);
}

TEST(ListPrint, MarginsAlignmentAndTitleWidthOnThePage)
{
    TestPrintService service(QStringLiteral("layout"));
    auto list = MakeList(5);
    // One wide amount so the right column's right edge shows.
    list->SetItemText(0, 2, QStringLiteral("1,234,567"));
    sorami::WriteProfileString(QStringLiteral("Print Setting"), QStringLiteral("csPage"), QString());
    const QString title = QStringLiteral("가나 ").repeated(60);
    PrintListCtrl(nullptr, list.get(), title);
    ASSERT_EQ(PdfPages(service.output), 1);
    const QList<Word> words = PdfWords(service.output);
    ASSERT_FALSE(words.isEmpty());
    const double pageW = 595.276;
    double minX = 1e9, maxX = 0, minY = 1e9;
    for (const Word& w : words) {
        minX = std::min(minX, w.xMin);
        maxX = std::max(maxX, w.xMax);
        minY = std::min(minY, w.yMin);
    }
    // Nothing within the 10 mm margins; the title starts right at the left one.
    EXPECT_GE(minX, 10 * kMm - 0.5);
    EXPECT_LT(minX, 10 * kMm + 3);
    EXPECT_LE(maxX, pageW - 10 * kMm + 0.5);
    EXPECT_GE(minY, 10 * kMm - 1);

    // Columns over the width between the margins: 90, 200, 100, 60 of 450.
    const double left = 10 * kMm, width = pageW - 20 * kMm;
    const double amountRight = left + width * 390 / 450;
    const double kindCentre = left + width * 420 / 450;
    const QList<Word> amounts = WordsMatching(words, QStringLiteral("^\\d[\\d,]*,000$|^1,234,567$"));
    ASSERT_EQ(amounts.size(), 5);
    for (const Word& w : amounts) {
        EXPECT_NEAR(w.xMax, amountRight, 2.5) << w.text.toStdString(); // right-aligned
        EXPECT_GT(w.xMin, left + width * 290 / 450);                   // inside the column
    }
    const QList<Word> kinds = WordsMatching(words, QStringLiteral("^지출$"));
    ASSERT_EQ(kinds.size(), 5);
    for (const Word& w : kinds)
        EXPECT_NEAR((w.xMin + w.xMax) / 2, kindCentre, 2.0); // centred
    const QList<Word> header = WordsMatching(words, QStringLiteral("^금액$"));
    ASSERT_EQ(header.size(), 1);
    EXPECT_NEAR(header[0].xMax, amountRight, 2.5); // the caption follows the column

    // An empty page text leaves the whole width to the title: its first
    // line runs on to near the right margin.
    const QList<Word> titleWords = WordsMatching(words, QStringLiteral("^가나$"));
    ASSERT_FALSE(titleWords.isEmpty());
    double titleRight = 0;
    for (const Word& w : titleWords)
        titleRight = std::max(titleRight, w.xMax);
    EXPECT_GT(titleRight, pageW - 10 * kMm - 30);
}

namespace {

struct Col {
    QString caption;
    int format;
    int width;
};

// A list of the given columns whose rows are made by cell(row, column).
std::unique_ptr<CDbListCtrl> MakeTable(const QList<Col>& cols, int rows, const std::function<QString(int, int)>& cell)
{
    auto list = std::make_unique<CDbListCtrl>();
    for (int c = 0; c < cols.size(); ++c)
        list->InsertColumn(c, cols[c].caption, cols[c].format, cols[c].width);
    for (int r = 0; r < rows; ++r) {
        list->InsertItem(r, cell(r, 0), r);
        for (int c = 1; c < cols.size(); ++c)
            list->SetItemText(r, c, cell(r, c));
    }
    return list;
}

double Height(const Word& w) { return w.yMax - w.yMin; }

} // namespace

// A number or a date never prints partly: a column holding them is widened
// to the widest; the texts give up width first (ending in "…" where they
// do not fit, aligned as their column), then the font gets smaller, never
// below 6 points. Judged on the words pdftotext finds on the page.
TEST(ListPrint, FiguresPrintWholeTextsGiveWayThenTheFontShrinks)
{
    TestPrintService service(QStringLiteral("fit-baseline"));
    const QString longMemo = QStringLiteral("아주 긴 메모 ").repeated(20).trimmed();
    const QString date = QStringLiteral("2024-06-01");

    // The body font's height at its own size (8 points): a list that fits.
    auto baseline = MakeList(3);
    PrintListCtrlNow(nullptr, baseline.get());
    const QList<Word> plain = WordsMatching(PdfWords(service.output), QStringLiteral("^2024-01-01$"));
    ASSERT_EQ(plain.size(), 1);
    const double height8 = Height(plain[0]);

    struct Case {
        const char* name;
        QList<Col> cols;
        std::function<QString(int, int)> cell;
        double size;       // the body font expected, in points
        bool figuresWhole; // false: even at 6 points the figures cannot fit
    };
    const int R = LVCFMT_RIGHT, L = LVCFMT_LEFT;
    const Case cases[] = {
        // A date column far too narrow on screen, a memo far too long, a
        // right-aligned text too long: the dates whole, the texts cut with
        // "…", the font as set.
        {"narrow-date",
         {{QStringLiteral("날짜"), L, 20}, {QStringLiteral("메모"), L, 200}, {QStringLiteral("금액"), R, 100},
          {QStringLiteral("비고"), R, 60}},
         [&](int r, int c) {
             const QString cells[] = {date, r ? longMemo : QStringLiteral("점심"), QStringLiteral("54,816,500"),
                                      QStringLiteral("오른쪽으로 맞춘 아주 긴 설명 글")};
             return cells[c];
         },
         8, true},
        // Eleven columns of amounts and a memo: the memo gives way, then the
        // font shrinks a little so that every amount fits.
        {"eleven-amounts",
         [] {
             QList<Col> cols{{QStringLiteral("메모"), L, 300}};
             for (int m = 1; m <= 11; ++m)
                 cols.append({QStringLiteral("%1월").arg(m), R, 60});
             return cols;
         }(),
         [&](int r, int c) { return c == 0 ? longMemo : QStringLiteral("%1,654,321").arg(987 - r); }, 0, true},
        // Thirty: not even 6 points is small enough; the amounts end in "…".
        {"thirty-amounts",
         [] {
             QList<Col> cols;
             for (int m = 1; m <= 30; ++m)
                 cols.append({QStringLiteral("열%1").arg(m), R, 60});
             return cols;
         }(),
         [](int, int) { return QStringLiteral("987,654,321"); }, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.SetOutput(OutFile(QString::fromLatin1(c.name)));
        auto list = MakeTable(c.cols, 4, c.cell);
        PrintListCtrlNow(nullptr, list.get());
        ASSERT_EQ(PdfPages(service.output), 1);
        const QList<Word> words = PdfWords(service.output);
        const QStringList missing = MissingFigures(service.output, list.get());
        EXPECT_EQ(missing.isEmpty(), c.figuresWhole) << missing.join(QStringLiteral(", ")).toStdString();

        // The body's words: figures and the cut ones.
        const QList<Word> figures = WordsMatching(words, QStringLiteral("^[\\d,-]+…?$"));
        ASSERT_FALSE(figures.isEmpty());
        for (const Word& w : figures) {
            if (c.size > 0) {
                EXPECT_NEAR(Height(w) / height8, c.size / 8, 0.04) << w.text.toStdString();
            } else { // smaller than set, not below 6 points
                EXPECT_TRUE(Height(w) / height8 < 0.99 && Height(w) / height8 > 6.0 / 8 - 0.04) << Height(w) / height8;
            }
            if (!c.figuresWhole) {
                EXPECT_TRUE(w.text.endsWith(u'…') || w.text == QStringLiteral("987,654,321")) << w.text.toStdString();
            }
        }
        // Nothing runs past the right margin.
        for (const Word& w : words)
            EXPECT_LE(w.xMax, 595.276 - 10 * kMm + 0.5) << w.text.toStdString();
    }

    // The first case in detail: the long memo ends in "…" inside its
    // column, before the amounts; the right-aligned text ends in "…" at
    // its column's right edge, as its caption does.
    const QString first = OutFile(QStringLiteral("narrow-date"));
    const QList<Word> words = PdfWords(first);
    const QList<Word> amounts = WordsMatching(words, QStringLiteral("^54,816,500$"));
    ASSERT_EQ(amounts.size(), 4);
    const QList<Word> memoEnds = WordsMatching(words, QStringLiteral("…$"));
    double memoRight = 0;
    for (const Word& w : memoEnds)
        if (w.xMax < amounts[0].xMin)
            memoRight = std::max(memoRight, w.xMax);
    EXPECT_GT(memoRight, 0);
    const QList<Word> caption = WordsMatching(words, QStringLiteral("^비고$"));
    ASSERT_EQ(caption.size(), 1);
    int cut = 0;
    for (const Word& w : memoEnds)
        if (w.xMin > amounts[0].xMax) {
            ++cut;
            EXPECT_NEAR(w.xMax, caption[0].xMax, 1.0);
        }
    EXPECT_EQ(cut, 4);
    EXPECT_FALSE(HasText(PdfText(first), QStringLiteral("오른쪽으로 맞춘 아주 긴 설명 글")));
}

// A list that declares its columns' kinds and holds its days and amounts as
// values prints their display texts, whole even in columns far too narrow
// on screen, beside a memo that gives way.
TEST(ListPrint, ValueCellsPrintTheirTextsWhole)
{
    TestPrintService service(QStringLiteral("values"));
    auto list = std::make_unique<CDbListCtrl>();
    list->SetColumns({{QStringLiteral("날짜"), 15, LVCFMT_LEFT, CellKind::Date},
                      {QStringLiteral("메모"), 400, LVCFMT_LEFT, CellKind::Text},
                      {QStringLiteral("금액"), 15, LVCFMT_RIGHT, CellKind::Money},
                      {QStringLiteral("건수"), 10, LVCFMT_RIGHT, CellKind::Count}});
    const QString memo = QStringLiteral("아주 긴 메모 ").repeated(30).trimmed();
    for (int r = 0; r < 3; ++r) {
        list->InsertItem(r, QString(), r);
        list->SetItemValue(r, 0, double(QDate(2025, 6, 1 + r).toJulianDay()));
        list->SetItemText(r, 1, memo);
        list->SetItemValue(r, 2, -1234567.5 * (r + 1));
        list->SetItemValue(r, 3, 1000 + r);
    }
    PrintListCtrlNow(nullptr, list.get());
    ASSERT_EQ(PdfPages(service.output), 1);
    EXPECT_EQ(MissingFigures(service.output, list.get()), QStringList());
    const QString text = PdfText(service.output);
    for (const char* figure : {"2025-06-01", "2025-06-03", "-1,234,567.5", "-3,703,702.5", "1002"})
        EXPECT_TRUE(HasText(text, QString::fromLatin1(figure))) << figure;
    EXPECT_FALSE(HasText(text, memo)); // the memo gave way
}

TEST(ListPrint, MacrosTakeTheJobsCreationTime)
{
    sorami::test::PinnedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30)));
    TestPrintService service(QStringLiteral("macros"));
    auto list = MakeList(3);
    PrintListCtrl(nullptr, list.get(), QStringLiteral("_DATE_  계좌현황"));
    const QString text = PdfText(service.output);
    EXPECT_TRUE(HasText(text, QStringLiteral("2024/03/05  계좌현황")) || HasText(text, QStringLiteral("2024/03/05 계좌현황")))
        << text.toStdString();
    EXPECT_TRUE(HasText(text, QStringLiteral("소라미가 인쇄함 (2024/03/05 09:07)"))) << text.toStdString();
    EXPECT_TRUE(HasText(text, QStringLiteral("페이지 1 / 1")));
}

TEST(ListPrint, NewTitleIsReusedByFilePrintOfAnotherList)
{
    TestPrintService service(QStringLiteral("title-first"));
    auto first = MakeList(2, QStringLiteral("첫목록"));
    PrintListCtrl(nullptr, first.get(), QStringLiteral("2024년 3월 예산/결산"));
    EXPECT_TRUE(HasText(PdfText(service.output), QStringLiteral("2024년 3월 예산/결산")));

    service.SetOutput(OutFile(QStringLiteral("title-second")));
    auto second = MakeList(4, QStringLiteral("둘째목록"));
    PrintListCtrlNow(nullptr, second.get());
    const QString text = PdfText(service.output);
    EXPECT_TRUE(HasText(text, QStringLiteral("2024년 3월 예산/결산")));
    EXPECT_TRUE(HasText(text, QStringLiteral("둘째목록4")));
    EXPECT_FALSE(HasText(text, QStringLiteral("첫목록")));
    EXPECT_EQ(service.setups, 1); // File/Print shows no setup dialog
}

TEST(ListPrint, CancelInEachDialogAndAfterTheFirstPageLeavesNoFile)
{
    QMainWindow main;
    main.show();
    TestPrintService service(QStringLiteral("cancel"));
    auto probe = MakeList(1);
    const int perPage = RowsPerPage(service.printer, probe.get());
    auto list = MakeList(3 * perPage);

    // The setup dialog's cancel: no print dialog, nothing printed.
    service.setupHandler = [](CListPrintSetup& dlg) { QTest::mouseClick(dlg.GetDlgItem(2), Qt::LeftButton); };
    EXPECT_EQ(PrintListCtrl(nullptr, list.get(), QStringLiteral("취소")), nullptr);
    EXPECT_EQ(service.choices, 0);
    EXPECT_FALSE(QFile::exists(service.output));

    // The print dialog's cancel.
    service.setupHandler = nullptr;
    service.chooseAnswer = false;
    PrintListCtrl(nullptr, list.get(), QStringLiteral("취소"));
    PrintListCtrlNow(nullptr, list.get());
    EXPECT_EQ(service.choices, 2);
    EXPECT_EQ(service.pagesDone, 0);
    EXPECT_FALSE(QFile::exists(service.output));

    // The progress window's cancel after page 1: the document is dropped,
    // the main window is usable again.
    service.chooseAnswer = true;
    bool disabledDuringLoop = false;
    service.pageHandler = [&](CPrintStatus& status, int page) {
        disabledDuringLoop = !main.isEnabled();
        if (page == 1)
            QTest::mouseClick(status.GetDlgItem(2), Qt::LeftButton);
    };
    PrintListCtrlNow(nullptr, list.get());
    EXPECT_EQ(service.pagesDone, 1);
    EXPECT_TRUE(disabledDuringLoop);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(QFile::exists(service.output));
    EXPECT_TRUE(g_PrintUserAbort);
}

TEST(ListPrint, ProgressWindowShowsWhatWherePageAndPercent)
{
    QMainWindow main;
    main.show();
    TestPrintService service(QStringLiteral("progress"));
    auto probe = MakeList(1);
    const int perPage = RowsPerPage(service.printer, probe.get());
    auto list = MakeList(2 * perPage + 1);
    QStringList caption, what, pageLine, percent;
    service.pageHandler = [&](CPrintStatus& status, int) {
        caption << status.windowTitle();
        what << status.Line(1038)->text();
        pageLine << status.Line(1039)->text();
        percent << status.Line(1037)->text();
    };
    PrintListCtrlNow(nullptr, list.get());
    ASSERT_EQ(caption.size(), 3);
    EXPECT_EQ(caption[0], QStringLiteral(" Sorami Print.. 인쇄중"));
    EXPECT_EQ(what[0], QStringLiteral("Printing Sorami Print.. on PDF on %1 로(으로)  ..").arg(service.output));
    EXPECT_EQ(pageLine[0], QStringLiteral("Page 1 of 3, ?? left to end .."));
    EXPECT_TRUE(pageLine[1].startsWith(QStringLiteral("Page 2 of 3, "))) << pageLine[1].toStdString();
    EXPECT_EQ(percent, (QStringList{QStringLiteral("33 %"), QStringLiteral("66 %"), QStringLiteral("100 %")}));
    EXPECT_TRUE(main.isEnabled());
}

TEST(ListPrint, OnePageJobShowsFullPercentAndNoTimeText)
{
    TestPrintService service(QStringLiteral("progress-one"));
    auto list = MakeList(2);
    QString pageLine, percent;
    service.pageHandler = [&](CPrintStatus& status, int) {
        pageLine = status.Line(1039)->text();
        percent = status.Line(1037)->text();
    };
    PrintListCtrlNow(nullptr, list.get());
    EXPECT_EQ(pageLine, QStringLiteral("Page 1 of 1,  left to end .."));
    EXPECT_EQ(percent, QStringLiteral("100 %"));
}

TEST(ListPrint, UnwritableOutputSaysSoAndEnablesTheMainWindow)
{
    QMainWindow main;
    main.show();
    sorami::test::ScriptedMessageBox boxes;
    TestPrintService service(QStringLiteral("unwritable"));
    service.SetOutput(QStringLiteral("/nonexistent-folder/sub/out.pdf"));
    auto list = MakeList(3);
    PrintListCtrlNow(nullptr, list.get());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Could not start print job."));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(service.pagesDone, 0);
}

// Printing to a file over an older printout (on a small tmpfs): the old
// file is replaced only by a whole document. A cancel, or a disk too full
// for the new document, leaves it byte for byte and nothing beside it; the
// full disk is told. With room the new document is whole (pdfinfo,
// pdftotext).
TEST(ListPrint, PrintToAnExistingFileReplacesItOnlyWhenWhole)
{
    QMainWindow main;
    main.show();
    sorami::test::SmallDisk disk(4096);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    sorami::test::ScriptedMessageBox boxes;
    TestPrintService service(QStringLiteral("replace"));
    const QString out = disk.file(QStringLiteral("목록.pdf"));
    service.SetOutput(out);
    auto older = MakeList(3, QStringLiteral("지난달"));
    PrintListCtrlNow(nullptr, older.get());
    ASSERT_EQ(PdfPages(out), 1);
    const QByteArray old = sorami::test::FileBytes(out);

    auto probe = MakeList(1);
    auto list = MakeList(2 * RowsPerPage(service.printer, probe.get()) + 1, QStringLiteral("이번달"));
    struct Case {
        const char* what;
        bool cancelAfterFirstPage;
        bool fullDisk;
    };
    for (const Case& c : {Case{"cancelled after the first page", true, false}, Case{"a full disk", false, true}}) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        service.pageHandler = [&](CPrintStatus& status, int page) {
            if (c.cancelAfterFirstPage && page == 1)
                QTest::mouseClick(status.GetDlgItem(2), Qt::LeftButton);
        };
        if (c.fullDisk)
            disk.Fill();
        PrintListCtrlNow(nullptr, list.get());
        EXPECT_EQ(sorami::test::FileBytes(out), old);
        EXPECT_EQ(sorami::test::FolderEntries(disk.path()),
                  c.fullDisk ? QStringList({QStringLiteral("filler"), QStringLiteral("목록.pdf")})
                             : QStringList{QStringLiteral("목록.pdf")});
        EXPECT_EQ(boxes.lastText(), c.fullDisk ? sorami::DiskFullMessage() + QStringLiteral("\n\n") + out : QString());
        EXPECT_TRUE(main.isEnabled());
        EXPECT_EQ(service.printer.outputFileName(), out);
    }

    disk.Unfill();
    service.pageHandler = nullptr;
    boxes.clear();
    PrintListCtrlNow(nullptr, list.get());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(PdfPages(out), 3);
    const QString text = PdfText(out);
    EXPECT_TRUE(HasText(text, QStringLiteral("이번달%1").arg(list->GetItemCount()))) << text.toStdString();
    EXPECT_FALSE(HasText(text, QStringLiteral("지난달")));
}

TEST(ListPrint, PageThatCannotHoldOneRowIsRefused)
{
    sorami::test::ScriptedMessageBox boxes;
    TestPrintService service(QStringLiteral("refused"));
    auto list = MakeList(3);
    const QString s = QStringLiteral("Print Setting");
    // 148 + 148 mm of a 297 mm page.
    sorami::WriteProfileInt(s, QStringLiteral("rcMarginMM.top"), 148);
    sorami::WriteProfileInt(s, QStringLiteral("rcMarginMM.bottom"), 148);
    PrintListCtrlNow(nullptr, list.get());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("여백이나 글꼴이 너무 커서 한 페이지에 한 줄도 인쇄할 수 없습니다."));
    EXPECT_FALSE(QFile::exists(service.output));

    // A body font too large for one row is refused the same way (a short
    // figure, which needs no smaller font across the page).
    boxes.clear();
    sorami::WriteProfileInt(s, QStringLiteral("rcMarginMM.top"), 10);
    sorami::WriteProfileInt(s, QStringLiteral("rcMarginMM.bottom"), 10);
    sorami::WriteProfileInt(s, QStringLiteral("iFtPrint"), 400);
    auto one = MakeTable({{QStringLiteral("번"), LVCFMT_RIGHT, 50}}, 3, [](int r, int) { return QString::number(r); });
    PrintListCtrlNow(nullptr, one.get());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(QFile::exists(service.output));

    // A size below 1 prints at the font's default size.
    boxes.clear();
    sorami::WriteProfileInt(s, QStringLiteral("iFtPrint"), 0);
    PrintListCtrlNow(nullptr, list.get());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(PdfPages(service.output), 1);
    EXPECT_TRUE(HasText(PdfText(service.output), QStringLiteral("항목3")));
}

TEST(ListPrint, EmptyListOrNoColumnsPrintsNothingAndShowsNothing)
{
    sorami::test::ScriptedMessageBox boxes;
    TestPrintService service(QStringLiteral("empty"));
    auto empty = MakeList(0);
    EXPECT_EQ(PrintListCtrl(nullptr, empty.get(), QStringLiteral("빈 목록")), nullptr);
    PrintListCtrlNow(nullptr, empty.get());
    CDbListCtrl noColumns;
    PrintListCtrlNow(nullptr, &noColumns);
    auto zeroWidths = MakeList(2);
    for (int c = 0; c < 4; ++c)
        zeroWidths->SetColumnWidth(c, 0);
    PrintListCtrlNow(nullptr, zeroWidths.get());
    EXPECT_EQ(service.setups, 0);
    EXPECT_EQ(service.choices, 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(QFile::exists(service.output));
}

namespace {

// A list screen as the screens wire themselves: the print button calls
// PrintListCtrl with the screen's title, File/Print reaches the slot
// OnFilePrint(), which calls PrintListCtrlNow.
class ListPanel : public QWidget {
    Q_OBJECT
public:
    explicit ListPanel(int rows) : list(MakeList(rows, QStringLiteral("패널"))) {}
    std::unique_ptr<CDbListCtrl> list;

    void OnPrintButton() { PrintListCtrl(this, list.get(), QStringLiteral("_DATE_  계좌현황")); }
public Q_SLOTS:
    void OnFilePrint() { PrintListCtrlNow(this, list.get()); }
};

} // namespace

TEST(ListPrint, APanelsFilePrintSlotPrintsItsList)
{
    sorami::test::PinnedClock clock(QDateTime(QDate(2025, 11, 2), QTime(21, 5)));
    TestPrintService service(QStringLiteral("panel-button"));
    ListPanel panel(4);
    panel.OnPrintButton();
    EXPECT_TRUE(HasText(PdfText(service.output), QStringLiteral("2025/11/02 계좌현황")));

    // What the main frame does for File/Print (57607).
    service.SetOutput(OutFile(QStringLiteral("panel-file-print")));
    ASSERT_GE(panel.metaObject()->indexOfMethod("OnFilePrint()"), 0);
    QMetaObject::invokeMethod(&panel, "OnFilePrint");
    EXPECT_EQ(service.setups, 1);
    const QString text = PdfText(service.output);
    EXPECT_TRUE(HasText(text, QStringLiteral("패널4")));
    EXPECT_TRUE(HasText(text, QStringLiteral("2025/11/02 계좌현황"))); // the stored title
}

#include "ListPrintTest.moc"
