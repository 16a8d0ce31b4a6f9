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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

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
    // The Korean faces the program installs (fonts-nanum).
    EXPECT_EQ(job.csFtHead, u"NanumGothic"_s);
    EXPECT_EQ(job.csFtFoot, u"NanumMyeongjo"_s);
    EXPECT_EQ(job.csFtPrint, u"NanumGothic"_s);
    EXPECT_EQ(job.iFtHead, 12);
    EXPECT_EQ(job.iFtFoot, 6);
    EXPECT_EQ(job.iFtPrint, 8);
    EXPECT_EQ(job.csPageHead, QString()); // untitled, no placeholder
    EXPECT_EQ(job.csPageFooter, u"소라미가 인쇄함 (_DATE_ _TIME_)"_s);
    EXPECT_EQ(job.csPage, u"페이지 _PAGE_ / _PAGES_"_s);

    TestPrintService service(u"settings"_s);
    service.setupHandler = [](CListPrintSetup& dlg) {
        dlg.findChild<QPlainTextEdit*>(IdName(ListPrintSetupId::Title))->setPlainText(u"가계부 목록"_s);
        dlg.findChild<QLineEdit*>(IdName(ListPrintSetupId::LeftMargin))->setText(u"15"_s);
        dlg.findChild<QLineEdit*>(IdName(ListPrintSetupId::TopMargin))->setText(u"0"_s);
        dlg.findChild<QLineEdit*>(IdName(ListPrintSetupId::RightMargin))->setText(u"300"_s);
        dlg.findChild<QComboBox*>(IdName(ListPrintSetupId::PrintSize))->setEditText(u"13"_s);
        QTest::mouseClick(dlg.GetDlgItem(ListPrintSetupId::Ok), Qt::LeftButton);
    };
    service.chooseAnswer = false; // stop at the print dialog: the settings are written before it
    auto list = MakeList(3);
    EXPECT_EQ(PrintListCtrl(nullptr, list.get(), u"처음 제목"_s), nullptr);
    const QString s = u"Print Setting"_s;
    EXPECT_EQ(sorami::GetProfileString(s, u"csPageHead"_s), u"가계부 목록"_s);
    EXPECT_EQ(sorami::GetProfileInt(s, u"rcMarginMM.left"_s, -1), 15);
    EXPECT_EQ(sorami::GetProfileInt(s, u"rcMarginMM.top"_s, -1), 0);
    EXPECT_EQ(sorami::GetProfileInt(s, u"rcMarginMM.right"_s, -1), 300);
    EXPECT_EQ(sorami::GetProfileInt(s, u"rcMarginMM.bottom"_s, -1), 10);
    EXPECT_EQ(sorami::GetProfileInt(s, u"iFtPrint"_s, -1), 13);
    EXPECT_EQ(sorami::GetProfileInt(s, u"iFtHead"_s, -1), 12);
    EXPECT_EQ(sorami::GetProfileInt(s, u"iFtFoot"_s, -1), 6);
    EXPECT_EQ(sorami::GetProfileString(s, u"csPage"_s), u"페이지 _PAGE_ / _PAGES_"_s);
    EXPECT_EQ(sorami::GetProfileString(s, u"csPageFooter"_s), u"소라미가 인쇄함 (_DATE_ _TIME_)"_s);
    EXPECT_FALSE(sorami::GetProfileString(s, u"csFtHead"_s).isEmpty());
    EXPECT_FALSE(sorami::GetProfileString(s, u"csFtFoot"_s).isEmpty());
    EXPECT_FALSE(sorami::GetProfileString(s, u"csFtPrint"_s).isEmpty());
    EXPECT_EQ(service.choices, 1);
    EXPECT_FALSE(QFile::exists(service.output));
}

// Pages: as many as the rows need, at least one; empty ruled rows fill the
// last page; the page text counts the real pages.
// The fonts a page is set in, as pdffonts reads them from the PDF.
static QStringList PdfFontNames(const QString& pdf)
{
    QStringList names;
    const QStringList lines = Run(u"pdffonts"_s, {pdf}).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) { // past the heading and its rule
        QString name = lines[i].section(u' ', 0, 0);
        names << name.mid(name.indexOf(u'+') + 1); // the subset's tag off
    }
    return names;
}

// A Korean page is set in Korean faces: by default the ones the program
// installs, every text of the page (title, headings, rows, page text and
// foot) in them and none in a Latin face; a stored Latin face (an older
// profile's "Arial") still prints its Korean letters, in a Korean face.
TEST(ListPrint, KoreanPrintsInTheInstalledKoreanFaces)
{
    for (const bool latinStored : {false, true}) {
        SCOPED_TRACE(latinStored);
        TestPrintService service(latinStored ? u"fonts-latin"_s : u"fonts-default"_s);
        if (latinStored) {
            sorami::WriteProfileString(QString::fromLatin1(sorami::print::kPrintSection), u"csFtPrint"_s, u"Arial"_s);
            sorami::WriteProfileString(QString::fromLatin1(sorami::print::kPrintSection), u"csFtHead"_s, u"Arial"_s);
            sorami::WriteProfileString(QString::fromLatin1(sorami::print::kPrintSection), u"csFtFoot"_s,
                                       u"Times New Roman"_s);
        }
        auto list = MakeList(5, u"식비 외식"_s);
        PrintListCtrlNow(nullptr, list.get());
        ASSERT_EQ(PdfPages(service.output), 1);
        const QString text = PdfText(service.output);
        EXPECT_TRUE(HasText(text, u"식비 외식3"_s));
        EXPECT_TRUE(HasText(text, u"페이지 1 / 1"_s));
        EXPECT_TRUE(HasText(text, u"소라미가 인쇄함"_s));
        const QStringList fonts = PdfFontNames(service.output);
        SCOPED_TRACE(fonts.join(u", "_s).toStdString());
        EXPECT_TRUE(fonts.contains(u"NanumGothic"_s));
        if (!latinStored) {
            EXPECT_TRUE(fonts.contains(u"NanumMyeongjo"_s)); // the foot
        }
        for (const QString& f : fonts) {
            const bool korean = f.startsWith(u"Nanum"_s);
            if (latinStored)
                EXPECT_TRUE(korean || f.startsWith(u"NimbusSans"_s) || f.startsWith(u"NimbusRoman"_s)) << f.toStdString();
            else
                EXPECT_TRUE(korean) << f.toStdString();
        }
    }
}

TEST(ListPrint, PageCountsFollowTheRows)
{
    TestPrintService service(u"rows-probe"_s);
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
        EXPECT_TRUE(PdfPageSize(service.output).contains(QRegularExpression(u"^595(\\.\\d+)? x 842"_s)))
            << PdfPageSize(service.output).toStdString();
        const QString last = PdfText(service.output, c.pages);
        EXPECT_TRUE(HasText(last, u"페이지 %1 / %1"_s.arg(c.pages))) << last.toStdString();
        // Every item printed once, each on its own line, in order.
        const QString all = PdfText(service.output);
        EXPECT_EQ(LinesWith(all, u"항목\\d+"_s), c.rows);
        EXPECT_TRUE(HasText(all, u"항목%1"_s.arg(c.rows)));
        // Each page: the header captions once.
        for (int p = 1; p <= c.pages; ++p)
            EXPECT_EQ(LinesWith(PdfText(service.output, p), u"날짜.*내용.*금액.*구분"_s), 1);
    }
}

TEST(ListPrint, ThreeRowsPrintOnePageWithEmptyRuledRowsBelow)
{
    TestPrintService service(u"three-rows"_s);
    auto list = MakeList(3, u"항목"_s, true);
    PrintListCtrlNow(nullptr, list.get());
    ASSERT_EQ(PdfPages(service.output), 1);
    const QString text = PdfText(service.output);
    EXPECT_TRUE(HasText(text, u"항목1"_s));
    EXPECT_TRUE(HasText(text, u"합계"_s)); // the sums row prints as a row
    EXPECT_TRUE(HasText(text, u"3,000"_s));

    // The rules: the render has horizontal lines down to the foot (empty
    // ruled rows), not only under the three rows.
    const QString png = OutDir() + u"/three-rows"_s;
    printtest::Run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"100"_s,
                                     u"-singlefile"_s, service.output, png});
    QImage img(png + u".png"_s);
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
    TestPrintService service(u"layout"_s);
    auto list = MakeList(5);
    // One wide amount so the right column's right edge shows.
    list->SetItemText(0, 2, u"1,234,567"_s);
    sorami::WriteProfileString(u"Print Setting"_s, u"csPage"_s, QString());
    const QString title = u"가나 "_s.repeated(60);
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
    const QList<Word> amounts = WordsMatching(words, u"^\\d[\\d,]*,000$|^1,234,567$"_s);
    ASSERT_EQ(amounts.size(), 5);
    for (const Word& w : amounts) {
        EXPECT_NEAR(w.xMax, amountRight, 2.5) << w.text.toStdString(); // right-aligned
        EXPECT_GT(w.xMin, left + width * 290 / 450);                   // inside the column
    }
    const QList<Word> kinds = WordsMatching(words, u"^지출$"_s);
    ASSERT_EQ(kinds.size(), 5);
    for (const Word& w : kinds)
        EXPECT_NEAR((w.xMin + w.xMax) / 2, kindCentre, 2.0); // centred
    const QList<Word> header = WordsMatching(words, u"^금액$"_s);
    ASSERT_EQ(header.size(), 1);
    EXPECT_NEAR(header[0].xMax, amountRight, 2.5); // the caption follows the column

    // An empty page text leaves the whole width to the title: its first
    // line runs on to near the right margin.
    // (pdftotext may read the title's blanks as no blank: see Squeeze.)
    const QList<Word> titleWords = WordsMatching(words, u"^[가나\\x{0001}]+$"_s);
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
    TestPrintService service(u"fit-baseline"_s);
    const QString longMemo = u"아주 긴 메모 "_s.repeated(20).trimmed();
    const QString date = u"2024-06-01"_s;

    // The body font's height at its own size (8 points): a list that fits.
    auto baseline = MakeList(3);
    PrintListCtrlNow(nullptr, baseline.get());
    const QList<Word> plain = WordsMatching(PdfWords(service.output), u"^2024-01-01$"_s);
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
         {{u"날짜"_s, L, 20}, {u"메모"_s, L, 200}, {u"금액"_s, R, 100},
          {u"비고"_s, R, 60}},
         [&](int r, int c) {
             const QString cells[] = {date, r ? longMemo : u"점심"_s, u"54,816,500"_s,
                                      u"오른쪽으로 맞춘 아주 긴 설명 글"_s};
             return cells[c];
         },
         8, true},
        // Eleven columns of amounts and a memo: the memo gives way, then the
        // font shrinks a little so that every amount fits.
        {"eleven-amounts",
         [] {
             QList<Col> cols{{u"메모"_s, L, 300}};
             for (int m = 1; m <= 11; ++m)
                 cols.append({u"%1월"_s.arg(m), R, 60});
             return cols;
         }(),
         [&](int r, int c) { return c == 0 ? longMemo : u"%1,654,321"_s.arg(987 - r); }, 0, true},
        // Thirty: not even 6 points is small enough; the amounts end in "…".
        {"thirty-amounts",
         [] {
             QList<Col> cols;
             for (int m = 1; m <= 30; ++m)
                 cols.append({u"열%1"_s.arg(m), R, 60});
             return cols;
         }(),
         [](int, int) { return u"987,654,321"_s; }, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.SetOutput(OutFile(QString::fromLatin1(c.name)));
        auto list = MakeTable(c.cols, 4, c.cell);
        PrintListCtrlNow(nullptr, list.get());
        ASSERT_EQ(PdfPages(service.output), 1);
        const QList<Word> words = PdfWords(service.output);
        const QStringList missing = MissingFigures(service.output, list.get());
        EXPECT_EQ(missing.isEmpty(), c.figuresWhole) << missing.join(u", "_s).toStdString();

        // The body's words: figures and the cut ones.
        const QList<Word> figures = WordsMatching(words, u"^[\\d,-]+…?$"_s);
        ASSERT_FALSE(figures.isEmpty());
        for (const Word& w : figures) {
            if (c.size > 0) {
                EXPECT_NEAR(Height(w) / height8, c.size / 8, 0.04) << w.text.toStdString();
            } else { // smaller than set, not below 6 points
                EXPECT_TRUE(Height(w) / height8 < 0.99 && Height(w) / height8 > 6.0 / 8 - 0.04) << Height(w) / height8;
            }
            if (!c.figuresWhole) {
                EXPECT_TRUE(w.text.endsWith(u'…') || w.text == u"987,654,321"_s) << w.text.toStdString();
            }
        }
        // Nothing runs past the right margin.
        for (const Word& w : words)
            EXPECT_LE(w.xMax, 595.276 - 10 * kMm + 0.5) << w.text.toStdString();
    }

    // The first case in detail: the long memo ends in "…" inside its
    // column, before the amounts; the right-aligned text ends in "…" at
    // its column's right edge, as its caption does.
    const QString first = OutFile(u"narrow-date"_s);
    const QList<Word> words = PdfWords(first);
    const QList<Word> amounts = WordsMatching(words, u"^54,816,500$"_s);
    ASSERT_EQ(amounts.size(), 4);
    const QList<Word> memoEnds = WordsMatching(words, u"…$"_s);
    double memoRight = 0;
    for (const Word& w : memoEnds)
        if (w.xMax < amounts[0].xMin)
            memoRight = std::max(memoRight, w.xMax);
    EXPECT_GT(memoRight, 0);
    const QList<Word> caption = WordsMatching(words, u"^비고$"_s);
    ASSERT_EQ(caption.size(), 1);
    int cut = 0;
    for (const Word& w : memoEnds)
        if (w.xMin > amounts[0].xMax) {
            ++cut;
            EXPECT_NEAR(w.xMax, caption[0].xMax, 1.0);
        }
    EXPECT_EQ(cut, 4);
    EXPECT_FALSE(HasText(PdfText(first), u"오른쪽으로 맞춘 아주 긴 설명 글"_s));
}

// What tells one row from another prints whole: the marks of a column
// declared whole (a transaction's note, "(카드)" on a card expense) and the
// names of the sums rows (item data -1), which run on over the empty cells
// beside them ("전체지출-고정지출" and "전체지출-고정-저축/투자" in a
// category column far too narrow for either), drawn without the rule of the
// cell they run over. The memo gives way instead. At the usual font and at
// a large one, where the marks take room from the memo.
TEST(ListPrint, MarksAndSumRowNamesPrintWhole)
{
    const QString notes[] = {u"고정지출(카드)"_s, u"1회성지출(카드)"_s, u"저축/투자(카드)"_s, u"실수지출"_s,
                             u"지출"_s};
    const QString sums[] = {u"수입"_s, u"전체지출"_s, u"저축/투자 지출"_s, u"지출제외속성 지출"_s,
                            u"전체지출-고정지출"_s, u"전체지출-고정-저축/투자"_s};
    const int L = LVCFMT_LEFT, R = LVCFMT_RIGHT;
    const QList<Col> cols{{u"*"_s, L, 60},       {u"날짜"_s, L, 80},     {u"대분류"_s, L, 60},
                          {u"소분류"_s, L, 120},  {u"출금액"_s, R, 100},  {u"참고"_s, L, 40},
                          {u"출금계정"_s, L, 100}, {u"메모"_s, L, 120}};
    const int rows = 60;
    auto cell = [&](int r, int c) -> QString {
        if (r >= rows) { // the sums rows: a name, an empty cell, an amount
            const QString texts[] = {QString(), QString(), sums[r - rows], QString(), u"1,234,500"_s,
                                     QString(), QString(), QString()};
            return texts[c];
        }
        const QString texts[] = {u"지출"_s, u"2024-03-%1"_s.arg(r % 28 + 1, 2, 10, QChar(u'0')), u"주거/통신"_s,
                                 u"관리비"_s, u"%1,500"_s.arg(r + 1), notes[r % 5], u"신용카드"_s,
                                 u"아파트 관리비와 수도요금 자동이체 %1"_s.arg(r)};
        return texts[c];
    };
    for (const int size : {8, 11}) {
        SCOPED_TRACE(size);
        const QString name = u"marks-%1"_s.arg(size);
        TestPrintService service(name);
        sorami::WriteProfileInt(QString::fromLatin1(sorami::print::kPrintSection), u"iFtPrint"_s, size);
        auto list = MakeTable(cols, rows + 6, cell);
        for (int r = rows; r < rows + 6; ++r)
            list->SetItemData(r, -1);
        list->SetColumnWhole(5, true);
        PrintListCtrlNow(nullptr, list.get());
        ASSERT_GE(PdfPages(service.output), 1);
        printtest::Run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"110"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s,
                            service.output, OutDir() + u'/' + name});
        const QString text = Squeeze(PdfText(service.output));
        EXPECT_EQ(text.count(u"(카드)"_s), rows * 3 / 5);
        for (const QString& note : notes) {
            if (note != u"지출"_s) { // (a part of the others)
                EXPECT_EQ(text.count(Squeeze(note)), rows / 5) << note.toStdString();
            }
        }
        for (const QString& name : sums)
            EXPECT_TRUE(text.contains(Squeeze(name))) << name.toStdString();
        EXPECT_TRUE(text.contains(u"전체지출-고정-저축/투자"_s));
        EXPECT_FALSE(text.contains(u"전체지출-고정…"_s));
        // The memo gave way.
        EXPECT_TRUE(text.contains(u"…"_s));
    }
}

// A list that declares its columns' kinds and holds its days and amounts as
// values prints their display texts, whole even in columns far too narrow
// on screen, beside a memo that gives way.
TEST(ListPrint, ValueCellsPrintTheirTextsWhole)
{
    TestPrintService service(u"values"_s);
    auto list = std::make_unique<CDbListCtrl>();
    list->SetColumns({{u"날짜"_s, 15, LVCFMT_LEFT, CellKind::Date},
                      {u"메모"_s, 400, LVCFMT_LEFT, CellKind::Text},
                      {u"금액"_s, 15, LVCFMT_RIGHT, CellKind::Money},
                      {u"건수"_s, 10, LVCFMT_RIGHT, CellKind::Count}});
    const QString memo = u"아주 긴 메모 "_s.repeated(30).trimmed();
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
    TestPrintService service(u"macros"_s);
    auto list = MakeList(3);
    PrintListCtrl(nullptr, list.get(), u"_DATE_  계좌현황"_s);
    const QString text = PdfText(service.output);
    EXPECT_TRUE(HasText(text, u"2024/03/05  계좌현황"_s) || HasText(text, u"2024/03/05 계좌현황"_s))
        << text.toStdString();
    EXPECT_TRUE(HasText(text, u"소라미가 인쇄함 (2024/03/05 09:07)"_s)) << text.toStdString();
    EXPECT_TRUE(HasText(text, u"페이지 1 / 1"_s));
}

TEST(ListPrint, NewTitleIsReusedByFilePrintOfAnotherList)
{
    TestPrintService service(u"title-first"_s);
    auto first = MakeList(2, u"첫목록"_s);
    PrintListCtrl(nullptr, first.get(), u"2024년 3월 예산/결산"_s);
    EXPECT_TRUE(HasText(PdfText(service.output), u"2024년 3월 예산/결산"_s));

    service.SetOutput(OutFile(u"title-second"_s));
    auto second = MakeList(4, u"둘째목록"_s);
    PrintListCtrlNow(nullptr, second.get());
    const QString text = PdfText(service.output);
    EXPECT_TRUE(HasText(text, u"2024년 3월 예산/결산"_s));
    EXPECT_TRUE(HasText(text, u"둘째목록4"_s));
    EXPECT_FALSE(HasText(text, u"첫목록"_s));
    EXPECT_EQ(service.setups, 1); // File/Print shows no setup dialog
}

TEST(ListPrint, CancelInEachDialogAndAfterTheFirstPageLeavesNoFile)
{
    QMainWindow main;
    main.show();
    TestPrintService service(u"cancel"_s);
    auto probe = MakeList(1);
    const int perPage = RowsPerPage(service.printer, probe.get());
    auto list = MakeList(3 * perPage);

    // The setup dialog's cancel: no print dialog, nothing printed.
    service.setupHandler = [](CListPrintSetup& dlg) { QTest::mouseClick(dlg.GetDlgItem(ListPrintSetupId::Cancel), Qt::LeftButton); };
    EXPECT_EQ(PrintListCtrl(nullptr, list.get(), u"취소"_s), nullptr);
    EXPECT_EQ(service.choices, 0);
    EXPECT_FALSE(QFile::exists(service.output));

    // The print dialog's cancel.
    service.setupHandler = nullptr;
    service.chooseAnswer = false;
    PrintListCtrl(nullptr, list.get(), u"취소"_s);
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
            QTest::mouseClick(status.GetDlgItem(PrintStatusId::Cancel), Qt::LeftButton);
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
    TestPrintService service(u"progress"_s);
    auto probe = MakeList(1);
    const int perPage = RowsPerPage(service.printer, probe.get());
    auto list = MakeList(2 * perPage + 1);
    QStringList caption, what, pageLine, percent;
    service.pageHandler = [&](CPrintStatus& status, int) {
        caption << status.windowTitle();
        what << status.Line(PrintStatusId::Where)->text();
        pageLine << status.Line(PrintStatusId::Page)->text();
        percent << status.Line(PrintStatusId::Percent)->text();
    };
    PrintListCtrlNow(nullptr, list.get());
    ASSERT_EQ(caption.size(), 3);
    EXPECT_EQ(caption[0], u" Sorami Print.. 인쇄중"_s);
    EXPECT_EQ(what[0], u"Printing Sorami Print.. on PDF on %1 로(으로)  .."_s.arg(service.output));
    EXPECT_EQ(pageLine[0], u"Page 1 of 3, ?? left to end .."_s);
    EXPECT_TRUE(pageLine[1].startsWith(u"Page 2 of 3, "_s)) << pageLine[1].toStdString();
    EXPECT_EQ(percent, (QStringList{u"33 %"_s, u"66 %"_s, u"100 %"_s}));
    EXPECT_TRUE(main.isEnabled());
}

TEST(ListPrint, OnePageJobShowsFullPercentAndNoTimeText)
{
    TestPrintService service(u"progress-one"_s);
    auto list = MakeList(2);
    QString pageLine, percent;
    service.pageHandler = [&](CPrintStatus& status, int) {
        pageLine = status.Line(PrintStatusId::Page)->text();
        percent = status.Line(PrintStatusId::Percent)->text();
    };
    PrintListCtrlNow(nullptr, list.get());
    EXPECT_EQ(pageLine, u"Page 1 of 1,  left to end .."_s);
    EXPECT_EQ(percent, u"100 %"_s);
}

// A printout to a file that cannot be written does not start: the box says
// so in the program's words, with the file and the reason; the main window
// is usable again and nothing is written.
TEST(ListPrint, UnwritableOutputSaysSoAndEnablesTheMainWindow)
{
    QMainWindow main;
    main.show();
    sorami::test::TempFolder dir;
    QDir(dir.path()).mkpath(u"taken.pdf"_s);
    QDir(dir.path()).mkpath(u"locked"_s);
    const QString locked = dir.file(u"locked"_s);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    const bool lockedForRoot = ::geteuid() == 0 && sorami::test::MakeImmutable(locked);
    const QString readOnly = dir.file(u"readonly.pdf"_s);
    struct Case {
        const char* what;
        QString path;
        int systemError;
    };
    const Case cases[] = {
        {"a folder that does not exist", u"/nonexistent-folder/sub/out.pdf"_s, ENOENT},
        {"a read-only folder", locked + u"/out.pdf"_s, lockedForRoot ? EPERM : EACCES},
        {"a folder at the name", dir.file(u"taken.pdf"_s), EISDIR},
        {"a file the user made read-only", readOnly, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (::geteuid() == 0 && !lockedForRoot && c.path.startsWith(locked))
            continue; // nothing holds root off the folder here
        sorami::test::ScriptedMessageBox boxes;
        TestPrintService service(u"unwritable"_s);
        service.SetOutput(c.path);
        if (c.path == readOnly) {
            sorami::test::PutFileBytes(readOnly, "the printout of last month");
            QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        auto list = MakeList(3);
        PrintListCtrlNow(nullptr, list.get());
        ASSERT_EQ(boxes.count(), 1);
        const QString text = boxes.lastText();
        EXPECT_TRUE(text.startsWith(u"인쇄를 시작하지 못했습니다.\n\n"_s + c.path + u"\n\n"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(c.systemError))) ||
                    text.contains(u"읽기 전용"_s))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"Could not"_s));
        EXPECT_TRUE(main.isEnabled());
        EXPECT_EQ(service.pagesDone, 0);
        EXPECT_EQ(service.printer.outputFileName(), c.path);
    }
    if (lockedForRoot)
        sorami::test::MakeMutable(locked);
    EXPECT_TRUE(sorami::test::FolderEntries(locked).isEmpty());
    EXPECT_EQ(sorami::test::FileBytes(readOnly), QByteArray("the printout of last month"));
    EXPECT_TRUE(QFileInfo(dir.file(u"taken.pdf"_s)).isDir());
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    TestPrintService service(u"replace"_s);
    const QString out = disk.file(u"목록.pdf"_s);
    service.SetOutput(out);
    auto older = MakeList(3, u"지난달"_s);
    PrintListCtrlNow(nullptr, older.get());
    ASSERT_EQ(PdfPages(out), 1);
    const QByteArray old = sorami::test::FileBytes(out);

    auto probe = MakeList(1);
    auto list = MakeList(2 * RowsPerPage(service.printer, probe.get()) + 1, u"이번달"_s);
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
                QTest::mouseClick(status.GetDlgItem(PrintStatusId::Cancel), Qt::LeftButton);
        };
        if (c.fullDisk)
            disk.Fill();
        PrintListCtrlNow(nullptr, list.get());
        EXPECT_EQ(sorami::test::FileBytes(out), old);
        EXPECT_EQ(sorami::test::FolderEntries(disk.path()),
                  c.fullDisk ? QStringList({u"filler"_s, u"목록.pdf"_s})
                             : QStringList{u"목록.pdf"_s});
        EXPECT_EQ(boxes.lastText(), c.fullDisk ? sorami::DiskFullMessage() + u"\n\n"_s + out : QString());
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
    EXPECT_TRUE(HasText(text, u"이번달%1"_s.arg(list->GetItemCount()))) << text.toStdString();
    EXPECT_FALSE(HasText(text, u"지난달"_s));
}

TEST(ListPrint, PageThatCannotHoldOneRowIsRefused)
{
    sorami::test::ScriptedMessageBox boxes;
    TestPrintService service(u"refused"_s);
    auto list = MakeList(3);
    const QString s = u"Print Setting"_s;
    // 148 + 148 mm of a 297 mm page.
    sorami::WriteProfileInt(s, u"rcMarginMM.top"_s, 148);
    sorami::WriteProfileInt(s, u"rcMarginMM.bottom"_s, 148);
    PrintListCtrlNow(nullptr, list.get());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"여백이나 글꼴이 너무 커서 한 페이지에 한 줄도 인쇄할 수 없습니다."_s);
    EXPECT_FALSE(QFile::exists(service.output));

    // A body font too large for one row is refused the same way (a short
    // figure, which needs no smaller font across the page).
    boxes.clear();
    sorami::WriteProfileInt(s, u"rcMarginMM.top"_s, 10);
    sorami::WriteProfileInt(s, u"rcMarginMM.bottom"_s, 10);
    sorami::WriteProfileInt(s, u"iFtPrint"_s, 400);
    auto one = MakeTable({{u"번"_s, LVCFMT_RIGHT, 50}}, 3, [](int r, int) { return QString::number(r); });
    PrintListCtrlNow(nullptr, one.get());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(QFile::exists(service.output));

    // A size below 1 prints at the font's default size.
    boxes.clear();
    sorami::WriteProfileInt(s, u"iFtPrint"_s, 0);
    PrintListCtrlNow(nullptr, list.get());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(PdfPages(service.output), 1);
    EXPECT_TRUE(HasText(PdfText(service.output), u"항목3"_s));
}

TEST(ListPrint, EmptyListOrNoColumnsPrintsNothingAndShowsNothing)
{
    sorami::test::ScriptedMessageBox boxes;
    TestPrintService service(u"empty"_s);
    auto empty = MakeList(0);
    EXPECT_EQ(PrintListCtrl(nullptr, empty.get(), u"빈 목록"_s), nullptr);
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
// PrintListCtrl with the screen's title, File/Print reaches the screen's
// OnFilePrint(), which calls PrintListCtrlNow.
class ListPanel : public QWidget {
public:
    explicit ListPanel(int rows) : list(MakeList(rows, u"패널"_s)) {}
    std::unique_ptr<CDbListCtrl> list;

    void OnPrintButton() { PrintListCtrl(this, list.get(), u"_DATE_  계좌현황"_s); }
    void OnFilePrint() { PrintListCtrlNow(this, list.get()); }
};

} // namespace

TEST(ListPrint, APanelsFilePrintPrintsItsList)
{
    sorami::test::PinnedClock clock(QDateTime(QDate(2025, 11, 2), QTime(21, 5)));
    TestPrintService service(u"panel-button"_s);
    ListPanel panel(4);
    panel.OnPrintButton();
    EXPECT_TRUE(HasText(PdfText(service.output), u"2025/11/02 계좌현황"_s));

    // What the main frame does for File/Print (57607).
    service.SetOutput(OutFile(u"panel-file-print"_s));
    panel.OnFilePrint();
    EXPECT_EQ(service.setups, 1);
    const QString text = PdfText(service.output);
    EXPECT_TRUE(HasText(text, u"패널4"_s));
    EXPECT_TRUE(HasText(text, u"2025/11/02 계좌현황"_s)); // the stored title
}
