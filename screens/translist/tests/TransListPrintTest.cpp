// A year of the transaction list printed from the panel: every date, amount
// and total on paper (read back by pdftotext) is the text the screen shows,
// at the panel's usual sizes; the first page is kept as a PNG (pdftoppm).

#include "screens/translist/tests/TransListFixture.h"

#include "print/tests/PrintTestUtil.h"

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::TransListTest;

class TransListPrintTest : public TransListTest {
protected:
    // A year of a household: salaries, rent, large and small expenses, card
    // spending and transfers, every two or three days.
    void MakeYear()
    {
        const double amounts[] = {6380000, 54816500, 12000, 1250, 987654321, 45000, 300000, 2500000, 7, 1234567};
        QDate d(2024, 1, 1);
        for (int i = 0; d.year() == 2024; ++i, d = d.addDays(2 + i % 2)) {
            const double money = amounts[i % 10];
            switch (i % 5) {
            case 0:
                Tx(0, d, salary, -1, bankAcc, money, 0, u"급여"_s);
                break;
            case 1:
                Tx(1, d, food, cardAcc, -1, money, 2, u"점심 식사"_s);
                break;
            case 2:
                Tx(1, d, grocery, cashAcc, -1, money, 3, u"장보기와 생활용품 구입"_s);
                break;
            case 3:
                Tx(2, d, saving, bankAcc, cashAcc, money, 6, u"적금"_s);
                break;
            default:
                Tx(1, d, food, bankAcc, -1, money, 7, u"월세"_s);
                break;
            }
        }
    }

    // The panel at a size, showing the year 2024.
    static void ShowYear(CDlgTransList& dlg, QSize size)
    {
        dlg.resize(size);
        dlg.show();
        SetPeriod(dlg, u"2024-01-01"_s, u"2024-12-31"_s);
        dlg.Refresh(true);
    }
};

TEST_F(TransListPrintTest, AYearPrintsEveryDateAmountAndTotalWhole)
{
    MakeYear();
    for (QSize size : {QSize(800, 600), QSize(1200, 700), QSize(1920, 1000)}) {
        SCOPED_TRACE(size.width());
        CDlgTransList dlg;
        ShowYear(dlg, size);
        ASSERT_GT(Keys(dlg.List()).size(), 100);
        const QString name = u"translist-year-%1"_s.arg(size.width());
        printtest::TestPrintService service(name);
        dlg.OnFilePrint();
        ASSERT_GT(printtest::PdfPages(service.output), 1);
        const QStringList missing = printtest::MissingFigures(service.output, dlg.List());
        EXPECT_TRUE(missing.isEmpty()) << missing.join(u", "_s).toStdString();
        printtest::Run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"110"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s,
                                      service.output, printtest::OutDir() + u'/' + name});
    }
}

// What tells the rows apart prints whole: every card expense's note keeps
// its "(카드)" ("고정지출(카드)", "1회성지출(카드)", ...), and the sums rows'
// names, "전체지출-고정지출" and "전체지출-고정-저축/투자" among them, stand
// whole on paper, so that those two can be told apart. The last page is
// kept as a PNG (pdftoppm).
TEST_F(TransListPrintTest, CardMarksAndSumRowNamesPrintWhole)
{
    const int properties[] = {7, 4, 8, 3, 2, 9};
    QDate d(2024, 1, 1);
    for (int i = 0; d.year() == 2024; ++i, d = d.addDays(1))
        Tx(1, d, i % 2 ? food : grocery, i % 3 ? cardAcc : bankAcc, -1, 1000 * (i % 97 + 1), properties[i % 6],
           u"카드 결제 %1"_s.arg(i));
    for (QSize size : {QSize(800, 600), QSize(1920, 1000)}) {
        SCOPED_TRACE(size.width());
        CDlgTransList dlg;
        ShowYear(dlg, size);
        int marks = 0;
        for (int r = 0; r < dlg.List()->GetItemCount(); ++r)
            marks += dlg.List()->GetItemText(r, 6).endsWith(u"(카드)"_s);
        ASSERT_GT(marks, 200);
        const QString name = u"translist-marks-%1"_s.arg(size.width());
        printtest::TestPrintService service(name);
        dlg.OnFilePrint();
        const int pages = printtest::PdfPages(service.output);
        ASSERT_GT(pages, 1);
        const QString text = printtest::Squeeze(printtest::PdfText(service.output));
        EXPECT_EQ(text.count(u"(카드)"_s), marks);
        for (const QString& sum : {u"전체지출-고정지출"_s, u"전체지출-고정-저축/투자"_s, u"지출제외속성 지출"_s,
                                   u"저축/투자 지출"_s})
            EXPECT_TRUE(text.contains(printtest::Squeeze(sum))) << sum.toStdString();
        EXPECT_FALSE(text.contains(u"전체지출-고정…"_s));
        printtest::Run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"110"_s, u"-f"_s, QString::number(pages), u"-l"_s,
                                      QString::number(pages), u"-singlefile"_s, service.output,
                                      printtest::OutDir() + u'/' + name});
    }
}
