// The print setup dialog: fields in and out, margin checks, the face a
// stored name selects, the preview button; a screenshot of it and of the
// progress window.

#include "print/ListPrintSetup.h"
#include "print/tests/PrintTestUtil.h"

#include "controls/Appearance.h"
#include "testsupport/ScreenCheck.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace printtest;
using namespace Qt::Literals::StringLiterals;

namespace {

void FillDefaults(CListPrintSetup& dlg)
{
    dlg.page1.csFtHead = QStringLiteral("Arial");
    dlg.page1.csFtFoot = QStringLiteral("Times New Roman");
    dlg.page1.csFtPrint = QStringLiteral("Arial");
    dlg.page1.iFtHead = 12;
    dlg.page1.iFtFoot = 6;
    dlg.page1.iFtPrint = 8;
    dlg.page1.csPageHead = QStringLiteral("계좌현황");
    dlg.page1.csPageFooter = QStringLiteral("소라미가 인쇄함 (_DATE_ _TIME_)");
    dlg.page1.csPage = QStringLiteral("페이지 _PAGE_ / _PAGES_");
    dlg.page2.nLeft = dlg.page2.nTop = dlg.page2.nRight = dlg.page2.nBottom = 10;
}

QLineEdit* Edit(CListPrintSetup& dlg, int id) { return dlg.findChild<QLineEdit*>(QString::number(id)); }

} // namespace

TEST(PrintSetup, ControlsCarryTheirIdsAndFieldsGoInAndOut)
{
    CListPrintSetup dlg;
    FillDefaults(dlg);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("인쇄 설정"));
    for (int id : {1, 2, 1013, 1014, 1103, 1050, 1052, 1053, 1054, 1055, 1056, 1057, 1058, 1059, 1021, 1027, 1030, 1031})
        EXPECT_NE(dlg.GetDlgItem(id), nullptr) << id;
    auto* tab = dlg.Item<QTabWidget>(1103);
    EXPECT_EQ(tab->tabText(0), QStringLiteral("제목과 폰트 설정"));
    EXPECT_EQ(tab->tabText(1), QStringLiteral("여백 설정"));
    auto* size = dlg.findChild<QComboBox*>(QStringLiteral("1057"));
    ASSERT_EQ(size->count(), 11);
    EXPECT_EQ(size->itemText(0), QStringLiteral("6"));
    EXPECT_EQ(size->itemText(10), QStringLiteral("22"));
    EXPECT_EQ(size->currentText(), QStringLiteral("8"));
    EXPECT_EQ(dlg.findChild<QPlainTextEdit*>(QStringLiteral("1058"))->toPlainText(), QStringLiteral("계좌현황"));
    EXPECT_EQ(Edit(dlg, 1021)->text(), QStringLiteral("10"));

    // A size that is not in the list is kept; a size without a number is 0.
    size->setEditText(QStringLiteral("13"));
    dlg.findChild<QComboBox*>(QStringLiteral("1053"))->setEditText(QStringLiteral("abc"));
    dlg.findChild<QComboBox*>(QStringLiteral("1055"))->setEditText(QStringLiteral("9pt"));
    Edit(dlg, 1030)->setText(QStringLiteral("0"));
    Edit(dlg, 1031)->setText(QStringLiteral("300"));
    dlg.findChild<QLineEdit*>(QStringLiteral("1059"))->setText(QString());
    QTest::mouseClick(dlg.GetDlgItem(1), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    EXPECT_FALSE(dlg.bPreview);
    EXPECT_EQ(dlg.page1.iFtPrint, 13);
    EXPECT_EQ(dlg.page1.iFtHead, 0);
    EXPECT_EQ(dlg.page1.iFtFoot, 9);
    EXPECT_EQ(dlg.page1.csPage, QString());
    EXPECT_EQ(dlg.page2.nTop, 0);
    EXPECT_EQ(dlg.page2.nRight, 300);
    EXPECT_EQ(dlg.page2.nLeft, 10);
}

TEST(PrintSetup, BadMarginsKeepTheDialogOpenWithTheFocusInTheField)
{
    struct Case {
        const char* text;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"301", "Enter an integer between 0 and 300."},
        {"-1", "Enter an integer between 0 and 300."},
        {"", "Enter an integer."},
        {"1.5", "Enter an integer."},
        {"십", "Enter an integer."},
        {"0", nullptr},
        {"300", nullptr},
        {" 25 ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sorami::test::ScriptedMessageBox boxes;
        CListPrintSetup dlg;
        FillDefaults(dlg);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        Edit(dlg, 1027)->setText(QString::fromUtf8(c.text));
        QTest::mouseClick(dlg.GetDlgItem(1014), Qt::LeftButton);
        if (c.message) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_FALSE(dlg.bPreview);
            EXPECT_EQ(dlg.Item<QTabWidget>(1103)->currentIndex(), 1);
            EXPECT_EQ(QApplication::focusWidget(), Edit(dlg, 1027));
            EXPECT_EQ(dlg.page2.nBottom, 10); // unchanged
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_TRUE(dlg.bPreview);
            EXPECT_EQ(dlg.page2.nBottom, QString::fromUtf8(c.text).trimmed().toInt());
        }
    }
}

TEST(PrintSetup, StoredFaceSelectsByBeginningThenByWhatItResolvesTo)
{
    CFontCombo combo;
    combo.FillFonts();
    ASSERT_GT(combo.count(), 1);
    // A beginning of an installed face.
    CListPrintPage1::SelectFace(&combo, QStringLiteral("nanumgoth"));
    EXPECT_TRUE(combo.currentText().startsWith(QStringLiteral("NanumGothic"), Qt::CaseInsensitive));
    // Not installed here: the face fontconfig gives for it, when listed.
    const QString resolved = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    CListPrintPage1::SelectFace(&combo, QStringLiteral("Arial"));
    if (combo.findText(resolved, Qt::MatchFixedString) >= 0) {
        EXPECT_EQ(combo.currentText().toLower(), resolved.toLower());
    } else {
        EXPECT_EQ(combo.currentIndex(), 0);
    }
    // Nothing like it: the first face.
    CListPrintPage1::SelectFace(&combo, QStringLiteral("No Such Face 123"));
    const QString fallback = QFontInfo(QFont(QStringLiteral("No Such Face 123"))).family();
    if (combo.findText(fallback, Qt::MatchFixedString) < 0) {
        EXPECT_EQ(combo.currentIndex(), 0);
    }

    // OK stores the selected face's name.
    CListPrintSetup dlg;
    FillDefaults(dlg);
    dlg.page1.csFtHead = QStringLiteral("Arial");
    dlg.show();
    const QString shown = dlg.findChild<QComboBox*>(QStringLiteral("1052"))->currentText();
    QTest::mouseClick(dlg.GetDlgItem(1), Qt::LeftButton);
    EXPECT_EQ(dlg.page1.csFtHead, shown);
    EXPECT_FALSE(shown.isEmpty());
}

TEST(PrintSetup, LeadingInteger)
{
    EXPECT_EQ(CListPrintPage1::LeadingInt(QStringLiteral("13")), 13);
    EXPECT_EQ(CListPrintPage1::LeadingInt(QStringLiteral(" 9pt")), 9);
    EXPECT_EQ(CListPrintPage1::LeadingInt(QStringLiteral("pt9")), 0);
    EXPECT_EQ(CListPrintPage1::LeadingInt(QString()), 0);
    EXPECT_EQ(CListPrintPage1::LeadingInt(QStringLiteral("-3")), -3);
}

TEST(PrintSetup, PrinterSetupButtonAndArrowKeys)
{
    TestPrintService service(QStringLiteral("setup-printer"));
    CListPrintSetup dlg;
    FillDefaults(dlg);
    dlg.show();
    QTest::mouseClick(dlg.GetDlgItem(1013), Qt::LeftButton);
    EXPECT_EQ(service.pageSetups, 1);
    EXPECT_TRUE(dlg.isVisible()); // the setup stays open
    dlg.Item<QTabWidget>(1103)->setCurrentIndex(1);
    QTest::keyClick(Edit(dlg, 1021), Qt::Key_Up);
    EXPECT_EQ(Edit(dlg, 1021)->text(), QStringLiteral("11"));
    QTest::mouseClick(dlg.findChild<QWidget*>(QStringLiteral("1019down")), Qt::LeftButton);
    EXPECT_EQ(Edit(dlg, 1030)->text(), QStringLiteral("9"));
}

TEST(PrintSetup, Screenshots)
{
    CListPrintSetup dlg;
    FillDefaults(dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    sorami::test::ExpectShowsWell(&dlg);
    EXPECT_TRUE(dlg.grab().save(OutDir() + QStringLiteral("/setup-page1.png")));
    dlg.Item<QTabWidget>(1103)->setCurrentIndex(1);
    QApplication::processEvents();
    sorami::test::ExpectShowsWell(&dlg);
    EXPECT_TRUE(dlg.grab().save(OutDir() + QStringLiteral("/setup-page2.png")));

    CPrintStatus status;
    status.setWindowTitle(QStringLiteral(" Sorami Print.. 인쇄중"));
    status.Line(1038)->setText(QStringLiteral("Printing Sorami Print.. on PDF on /home/user/목록.pdf 로(으로)  .."));
    status.Line(1039)->setText(QStringLiteral("Page 2 of 12, 1분 5초 left to end .."));
    status.Line(1037)->setText(QStringLiteral("16 %"));
    status.Progress()->setRange(0, 12);
    status.Progress()->setValue(2);
    status.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&status));
    sorami::test::ExpectShowsWell(&status, {u"Page 2 of 12"_s, u"16 %"_s});
    EXPECT_TRUE(status.grab().save(OutDir() + QStringLiteral("/progress.png")));
}
