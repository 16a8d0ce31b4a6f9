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
    dlg.page1.csFtHead = u"Arial"_s;
    dlg.page1.csFtFoot = u"Times New Roman"_s;
    dlg.page1.csFtPrint = u"Arial"_s;
    dlg.page1.iFtHead = 12;
    dlg.page1.iFtFoot = 6;
    dlg.page1.iFtPrint = 8;
    dlg.page1.csPageHead = u"계좌현황"_s;
    dlg.page1.csPageFooter = u"소라미가 인쇄함 (_DATE_ _TIME_)"_s;
    dlg.page1.csPage = u"페이지 _PAGE_ / _PAGES_"_s;
    dlg.page2.nLeft = dlg.page2.nTop = dlg.page2.nRight = dlg.page2.nBottom = 10;
}

QLineEdit* Edit(CListPrintSetup& dlg, ListPrintSetupId id) { return dlg.findChild<QLineEdit*>(IdName(id)); }

} // namespace

TEST(PrintSetup, ControlsCarryTheirIdsAndFieldsGoInAndOut)
{
    CListPrintSetup dlg;
    FillDefaults(dlg);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), u"인쇄 설정"_s);
    {
        using enum ListPrintSetupId;
        for (ListPrintSetupId id : {Ok, Cancel, PrinterSetup, Preview, Tab, FootText, TitleFace, TitleSize, FootFace,
                                    FootSize, PrintFace, PrintSize, Title, PageText, LeftMargin, BottomMargin,
                                    TopMargin, RightMargin})
            EXPECT_NE(dlg.GetDlgItem(id), nullptr) << int(id);
    }
    auto* tab = dlg.Item<QTabWidget>(ListPrintSetupId::Tab);
    EXPECT_EQ(tab->tabText(0), u"제목과 폰트 설정"_s);
    EXPECT_EQ(tab->tabText(1), u"여백 설정"_s);
    auto* size = dlg.findChild<QComboBox*>(IdName(ListPrintSetupId::PrintSize));
    ASSERT_EQ(size->count(), 11);
    EXPECT_EQ(size->itemText(0), u"6"_s);
    EXPECT_EQ(size->itemText(10), u"22"_s);
    EXPECT_EQ(size->currentText(), u"8"_s);
    EXPECT_EQ(dlg.findChild<QPlainTextEdit*>(IdName(ListPrintSetupId::Title))->toPlainText(), u"계좌현황"_s);
    EXPECT_EQ(Edit(dlg, ListPrintSetupId::LeftMargin)->text(), u"10"_s);

    // A size that is not in the list is kept; a size without a number is 0.
    size->setEditText(u"13"_s);
    dlg.findChild<QComboBox*>(IdName(ListPrintSetupId::TitleSize))->setEditText(u"abc"_s);
    dlg.findChild<QComboBox*>(IdName(ListPrintSetupId::FootSize))->setEditText(u"9pt"_s);
    Edit(dlg, ListPrintSetupId::TopMargin)->setText(u"0"_s);
    Edit(dlg, ListPrintSetupId::RightMargin)->setText(u"300"_s);
    dlg.findChild<QLineEdit*>(IdName(ListPrintSetupId::PageText))->setText(QString());
    QTest::mouseClick(dlg.GetDlgItem(ListPrintSetupId::Ok), Qt::LeftButton);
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
        Edit(dlg, ListPrintSetupId::BottomMargin)->setText(QString::fromUtf8(c.text));
        QTest::mouseClick(dlg.GetDlgItem(ListPrintSetupId::Preview), Qt::LeftButton);
        if (c.message) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_FALSE(dlg.bPreview);
            EXPECT_EQ(dlg.Item<QTabWidget>(ListPrintSetupId::Tab)->currentIndex(), 1);
            EXPECT_EQ(QApplication::focusWidget(), Edit(dlg, ListPrintSetupId::BottomMargin));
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
    CListPrintPage1::SelectFace(&combo, u"nanumgoth"_s);
    EXPECT_TRUE(combo.currentText().startsWith(u"NanumGothic"_s, Qt::CaseInsensitive));
    // Not installed here: the face fontconfig gives for it, when listed.
    const QString resolved = QFontInfo(QFont(u"Arial"_s)).family();
    CListPrintPage1::SelectFace(&combo, u"Arial"_s);
    if (combo.findText(resolved, Qt::MatchFixedString) >= 0) {
        EXPECT_EQ(combo.currentText().toLower(), resolved.toLower());
    } else {
        EXPECT_EQ(combo.currentIndex(), 0);
    }
    // Nothing like it: the first face.
    CListPrintPage1::SelectFace(&combo, u"No Such Face 123"_s);
    const QString fallback = QFontInfo(QFont(u"No Such Face 123"_s)).family();
    if (combo.findText(fallback, Qt::MatchFixedString) < 0) {
        EXPECT_EQ(combo.currentIndex(), 0);
    }

    // OK stores the selected face's name.
    CListPrintSetup dlg;
    FillDefaults(dlg);
    dlg.page1.csFtHead = u"Arial"_s;
    dlg.show();
    const QString shown = dlg.findChild<QComboBox*>(IdName(ListPrintSetupId::TitleFace))->currentText();
    QTest::mouseClick(dlg.GetDlgItem(ListPrintSetupId::Ok), Qt::LeftButton);
    EXPECT_EQ(dlg.page1.csFtHead, shown);
    EXPECT_FALSE(shown.isEmpty());
}

TEST(PrintSetup, LeadingInteger)
{
    EXPECT_EQ(CListPrintPage1::LeadingInt(u"13"_s), 13);
    EXPECT_EQ(CListPrintPage1::LeadingInt(u" 9pt"_s), 9);
    EXPECT_EQ(CListPrintPage1::LeadingInt(u"pt9"_s), 0);
    EXPECT_EQ(CListPrintPage1::LeadingInt(QString()), 0);
    EXPECT_EQ(CListPrintPage1::LeadingInt(u"-3"_s), -3);
}

TEST(PrintSetup, PrinterSetupButtonAndArrowKeys)
{
    TestPrintService service(u"setup-printer"_s);
    CListPrintSetup dlg;
    FillDefaults(dlg);
    dlg.show();
    QTest::mouseClick(dlg.GetDlgItem(ListPrintSetupId::PrinterSetup), Qt::LeftButton);
    EXPECT_EQ(service.pageSetups, 1);
    EXPECT_TRUE(dlg.isVisible()); // the setup stays open
    dlg.Item<QTabWidget>(ListPrintSetupId::Tab)->setCurrentIndex(1);
    QTest::keyClick(Edit(dlg, ListPrintSetupId::LeftMargin), Qt::Key_Up);
    EXPECT_EQ(Edit(dlg, ListPrintSetupId::LeftMargin)->text(), u"11"_s);
    QTest::mouseClick(dlg.findChild<QWidget*>(IdName(ListPrintSetupId::TopSpin) + u"down"_s), Qt::LeftButton);
    EXPECT_EQ(Edit(dlg, ListPrintSetupId::TopMargin)->text(), u"9"_s);
}

TEST(PrintSetup, Screenshots)
{
    CListPrintSetup dlg;
    FillDefaults(dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    sorami::test::ExpectShowsWell(&dlg);
    EXPECT_TRUE(dlg.grab().save(OutDir() + u"/setup-page1.png"_s));
    dlg.Item<QTabWidget>(ListPrintSetupId::Tab)->setCurrentIndex(1);
    QApplication::processEvents();
    sorami::test::ExpectShowsWell(&dlg);
    EXPECT_TRUE(dlg.grab().save(OutDir() + u"/setup-page2.png"_s));

    CPrintStatus status;
    status.setWindowTitle(u" Sorami Print.. 인쇄중"_s);
    status.Line(PrintStatusId::Where)->setText(u"Printing Sorami Print.. on PDF on /home/user/목록.pdf 로(으로)  .."_s);
    status.Line(PrintStatusId::Page)->setText(u"Page 2 of 12, 1분 5초 left to end .."_s);
    status.Line(PrintStatusId::Percent)->setText(u"16 %"_s);
    status.Progress()->setRange(0, 12);
    status.Progress()->setValue(2);
    status.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&status));
    sorami::test::ExpectShowsWell(&status, {u"Page 2 of 12"_s, u"16 %"_s});
    EXPECT_TRUE(status.grab().save(OutDir() + u"/progress.png"_s));
}
