/*
 * Drives the small shared controls as a user would, with mouse and key events sent to shown
 * windows, and then checks the replaceable pickers and the filter and colour conversions. A modal
 * box blocks its caller until it closes, so its steps are queued on a zero timer before DoModal
 * and run inside the box's own event loop; each such step must end by closing the box. The help
 * window and the installed pickers belong to the whole process, so the tests hide the one and
 * reset the others when done.
 */
#include "controls/DbListCtrl.h"
#include "controls/SmallControls.h"
#include "controls/SmallDialogs.h"
#include "controls/tests/ControlsTestUtil.h"
#include "core/AppServices.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stands in for a real tab page and counts its refreshes. Q_INVOKABLE puts Refresh in the
// meta-object, which is how code that does not know this local class can call it. Q_OBJECT in a
// .cpp file also needs the include of SmallTest.moc after the class.
class Page : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    int refreshed = 0;
    Q_INVOKABLE void Refresh() { ++refreshed; }
};

TEST(TabCtrlBar, PagesAreEmbeddedOnceAndRefreshedOnEverySelection)
{
    QWidget dlg;
    dlg.resize(400, 300);
    auto* tabs = new CTabCtrlBar(&dlg);
    tabs->setGeometry(10, 10, 380, 28);
    Page expense(u"지출 항목"_s), income(u"수입 항목"_s), transfer(u"이체 항목"_s);
    expense.resize(500, 400); // larger than the room below the strip: keeps its size
    income.resize(200, 100);
    transfer.resize(200, 100);
    int created = 0;
    QObject::connect(tabs, &CTabCtrlBar::pageCreated, [&](int, QWidget*) { ++created; });
    tabs->AddPage(&expense, 166, u"지출 항목 관리"_s);
    tabs->AddPage(&income, 166, u"수입 항목 관리"_s);
    tabs->AddPage(&transfer, 166, u"이체 항목 관리"_s);
    EXPECT_EQ(tabs->count(), 3);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The first selection embeds the page, the second only refreshes it: one pageCreated, two
    // refreshes. Adding the pages and showing the dialog must therefore not have refreshed
    // anything.
    tabs->SelectTab(0);
    tabs->SelectTab(0);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(expense.refreshed, 2);
    EXPECT_EQ(expense.parentWidget(), &dlg);
    // QRect::bottom() is the last row inside the strip: 10 + 28 - 1 = 37. The page starts at 39,
    // leaving one row free.
    EXPECT_EQ(expense.pos(), QPoint(10, tabs->geometry().bottom() + 2));
    EXPECT_EQ(expense.size(), QSize(500, 400));
    // A click on the second tab shows its page and hides the first.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(tabs->CurrentPage(), &income);
    EXPECT_TRUE(income.isVisible());
    EXPECT_FALSE(expense.isVisible());
    EXPECT_EQ(income.refreshed, 1);
    ctltest::SaveShot(&dlg, u"CTabCtrlBar"_s);
    // There are three tabs, so index 7 is out of range and the current page stays.
    tabs->SelectTab(7);
    EXPECT_EQ(tabs->CurrentPage(), &income);
    // Taken down before the pages on the stack go.
    expense.setParent(nullptr);
    income.setParent(nullptr);
}

TEST(NoDragHeader, DividersCannotBeDragged)
{
    CDbListCtrl list;
    auto* header = new CNoDragHeaderCtrl(Qt::Horizontal, &list);
    // The header is replaced before the columns go in, so they are created under the one being
    // tested.
    list.setHorizontalHeader(header);
    list.InsertColumn(0, u"항목"_s, LVCFMT_LEFT, 80);
    list.InsertColumn(1, u"금액"_s, LVCFMT_RIGHT, 80);
    list.resize(300, 150);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The last pixel of the first column, at x = 79, lies in the zone where an ordinary header
    // would grab the divider; the 40 pixel drag would then widen the column to 120.
    const QPoint edge(header->sectionSize(0) - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header->viewport(), edge + QPoint(40, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
    // On an ordinary header a double click on the divider fits the column to its contents, so this
    // path must be blocked as well.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, edge);
    EXPECT_EQ(list.GetColumnWidth(0), 80);
    EXPECT_EQ(header->cursor().shape(), Qt::ArrowCursor);
}

// An input box opens centred on what asked: a window, or a page inside a
// window (a panel page asks from inside the main window).
TEST(DlgInput, OpensCentredOnTheWindowOrPageThatAsked)
{
    QWidget window;
    window.setGeometry(150, 120, 640, 480);
    auto* panel = new QWidget(&window);
    panel->setGeometry(40, 60, 560, 380);
    auto* page = new QWidget(panel);
    page->setGeometry(200, 100, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case {
        const char* name;
        QWidget* owner;
    };
    for (const Case& c : {Case{"window", &window}, Case{"panel", panel}, Case{"page", page}}) {
        SCOPED_TRACE(c.name);
        // A child widget has no frame and its position is relative to its parent, so its rectangle
        // is mapped to the screen. With the window at (150, 120) the page starts at (150 + 40 +
        // 200, 120 + 60 + 100) = (390, 280).
        const QRect owner = c.owner->isWindow() ? c.owner->frameGeometry()
                                                : QRect(c.owner->mapToGlobal(QPoint(0, 0)), c.owner->size());
        CDlgInput dlg(u"지출 대분류 이름을 입력하세요."_s, QString(), c.owner);
        QPoint centre;
        QTimer::singleShot(0, [&] {
            centre = dlg.frameGeometry().center();
            dlg.EndDialog(CDialog::IDCANCEL);
        });
        dlg.DoModal();
        // Two pixels of slack allow for rounding when halving odd widths and heights.
        EXPECT_LE((centre - owner.center()).manhattanLength(), 2)
            << centre.x() << "," << centre.y() << " vs " << owner.center().x() << "," << owner.center().y();
    }
}

TEST(DlgInput, EmptyValueKeepsItOpenMaskedTextComesBackClear)
{
    sorami::test::ScriptedMessageBox boxes;
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    CDlgInput dlg(u"이전할 소라미1의 비밀번호:"_s, QString(), &owner);
    dlg.SetMasked();
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dlg.windowTitle(), u"이전할 소라미1의 비밀번호:"_s);
        EXPECT_EQ(dlg.Edit()->echoMode(), QLineEdit::Password);
        EXPECT_LE((dlg.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
        QTest::keyClick(dlg.Edit(), Qt::Key_Return); // empty: refused
        EXPECT_EQ(boxes.lastText(), u"값이 없습니다."_s);
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClicks(dlg.Edit(), u"s3cret"_s);
        ctltest::SaveShot(&dlg, u"CDlgInput"_s);
        QTest::keyClick(dlg.Edit(), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), CDialog::IDOK);
    EXPECT_EQ(dlg.text, u"s3cret"_s);
    // Only the empty value raised a message; the accepted one raised none.
    EXPECT_EQ(boxes.count(), 1);

    CDlgInput named(u"이름"_s, u"홍길동"_s, nullptr);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(named.Edit()->text(), u"홍길동"_s);
        EXPECT_EQ(named.Edit()->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(named.Item<QWidget>(CDialog::IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(named.DoModal(), CDialog::IDCANCEL);
}

TEST(Help, TopicsAndTheOneWindow)
{
    QMainWindow main;
    main.setGeometry(50, 40, 1000, 700);
    main.show();
    EXPECT_TRUE(GetHelpText(2).startsWith(u"자산을 입력하는 곳이 아니라 자산의 종류(코드)를 입력하는 곳입니다.\r\n\r\n"_s));
    EXPECT_TRUE(GetHelpText(0).startsWith(u"자본: 잔고가 0보다 큰 (>0) 계정의 잔고의 합\r\n      ▶ 실질적으로 내가 가진 자산의 원금\r\n\r\n"_s));
    EXPECT_TRUE(GetHelpText(0).endsWith(u"\r\n\r\n"_s));
    // Counting the blank lines shows a paragraph that was lost or merged with its neighbour.
    EXPECT_EQ(GetHelpText(1).count(u"\r\n\r\n"_s), 9);
    EXPECT_EQ(GetHelpText(3).count(u"\r\n\r\n"_s), 11);
    EXPECT_FALSE(GetHelpText(0).contains(u'~'));
    EXPECT_TRUE(GetHelpText(6).isEmpty());
    EXPECT_TRUE(GetHelpText(-1).isEmpty());

    // A topic without text still opens the window, just empty. This first showing also places it
    // against the main window's right edge, 20 pixels below its top.
    ShowHelp(7);
    CDlgHelp& help = GetHelpDialog();
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.TextEdit()->toPlainText().isEmpty());
    EXPECT_TRUE(help.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(help.frameGeometry().right(), main.frameGeometry().right());
    EXPECT_EQ(help.frameGeometry().top(), main.frameGeometry().top() + 20);
    help.move(200, 200); // the user moves it
    // A later topic changes the text in the same window but must not move it back from where the
    // user put it.
    ShowHelp(4);
    EXPECT_EQ(help.pos(), QPoint(200, 200));
    EXPECT_TRUE(help.TextEdit()->toPlainText().startsWith(u"부가가능을 이용해서"_s));
    ctltest::SaveShot(&help, u"CDlgHelp"_s);
    QTest::keyClick(&help, Qt::Key_Escape); // hides, never destroys
    EXPECT_FALSE(help.isVisible());
    ShowHelp(5);
    EXPECT_TRUE(help.isVisible());
    help.hide();
}

} // namespace

#include "SmallTest.moc"

#include "controls/UiServices.h"

namespace {
TEST(UiServices, PickersAreReplaceableAndFiltersConvert)
{
    // The Windows form is pairs of description and patterns split by bars. Qt reads the patterns
    // from the brackets, so the description's own bracketed part gives way to the real pattern
    // list, with blanks in place of semicolons.
    EXPECT_EQ(sorami::ui::QtFilterFromWindows(
                  u"MS Excel files (*.xls, *.xlsx) |*.xls;*.xlsx| All Files(*.*)|*.*||"_s),
              u"MS Excel files (*.xls *.xlsx);;All Files (*.*)"_s);
    sorami::ui::SetFilePicker([](QWidget*, const QString&, const QString&, const QString&, bool save) {
        return save ? u"/tmp/out.xls"_s : u"/tmp/in.xls"_s;
    });
    EXPECT_EQ(sorami::ui::PickOpenFile(nullptr, {}, {}, {}), u"/tmp/in.xls"_s);
    EXPECT_EQ(sorami::ui::PickSaveFile(nullptr, {}, {}, {}), u"/tmp/out.xls"_s);
    sorami::ui::SetFilePicker(nullptr);
    // The colour comes back through the reference, and the return value tells whether one was
    // chosen.
    sorami::ui::SetColourPicker([](QWidget*, COLORREF& c) {
        c = 0x00FF00;
        return true;
    });
    COLORREF c = 0;
    EXPECT_TRUE(sorami::ui::PickColour(nullptr, c));
    EXPECT_EQ(c, 0x00FF00u);
    sorami::ui::SetColourPicker(nullptr);
    EXPECT_EQ(ColorFromRef(0xFF0000), QColor(0, 0, 255)); // 0x00BBGGRR
    // Red sits in the lowest byte, so C8, E6, E6 becomes 0xE6E6C8.
    EXPECT_EQ(RefFromColor(QColor(0xC8, 0xE6, 0xE6)), 0xE6E6C8u);
}
} // namespace
