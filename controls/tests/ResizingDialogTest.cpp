#include "core/Registry.h"
#include "controls/ResizingDialog.h"
#include "controls/tests/ControlsTestUtil.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

class TestDialog : public CResizingDialog {
public:
    explicit TestDialog(int templateId) : CResizingDialog(templateId)
    {
        resize(300, 200);
        list = new QListWidget(this);
        SetId(list, ControlId::FromNumber(1001));
        list->setGeometry(10, 10, 200, 150);
        ok = new QPushButton(u"확인"_s, this);
        SetId(ok, ControlId::FromNumber(1));
        ok->setGeometry(220, 170, 70, 24);
        label = new QLabel(u"고정"_s, this);
        SetId(label, ControlId::FromNumber(1003));
        label->setGeometry(220, 10, 70, 20);
        AddAnchor(ControlId::FromNumber(1001), 4 | 1 | 8); // grows (4 wins over 1)
        AddAnchor(ControlId::FromNumber(1), 3);            // follows the bottom-right corner
        AddAnchor(ControlId::FromNumber(1999), 12);        // no such control: skipped
        AddAnchor(ControlId::FromNumber(1003), 0);         // nothing added
    }
    QListWidget* list;
    QPushButton* ok;
    QLabel* label;
};

// The same dialog with its ids named, as the program's dialogs give them:
// the names carry the numbers, which stay the controls' objectNames.
enum class NamedId : int { List = 1001, Ok = CDialog::IDOK, Label = 1003 };

class NamedDialog : public CResizingDialog {
public:
    NamedDialog() : CResizingDialog(0)
    {
        resize(300, 200);
        auto* list = new QListWidget(this);
        SetId(list, NamedId::List);
        list->setGeometry(10, 10, 200, 150);
        QPushButton* ok = MakeButton(this, NamedId::Ok, u"확인"_s);
        ok->setGeometry(220, 170, 70, 24);
        auto* label = new QLabel(u"고정"_s, this);
        SetId(label, NamedId::Label);
        label->setGeometry(220, 10, 70, 20);
        AddAnchor(NamedId::List, 4 | 1 | 8);
        AddAnchor(NamedId::Ok, 3);
    }
};

TEST(ResizingDialog, NamedIdsAreTheNumbers)
{
    NamedDialog named;
    TestDialog numbered(0);
    for (const auto& [id, name] : {std::pair{NamedId::List, "1001"}, {NamedId::Ok, "1"}, {NamedId::Label, "1003"}}) {
        SCOPED_TRACE(name);
        QWidget* w = named.GetDlgItem(id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(name));
        EXPECT_EQ(named.GetDlgItem(ControlId::FromNumber(int(id))), w);
        EXPECT_EQ(named.Item<QWidget>(id), w);
        EXPECT_EQ(named.findChild<QWidget*>(IdName(id)), w);
    }
    // Anchored by name, the controls follow a size change as by number.
    for (CResizingDialog* d : {static_cast<CResizingDialog*>(&named), static_cast<CResizingDialog*>(&numbered)}) {
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        d->resize(350, 230);
        QApplication::processEvents();
    }
    for (int id : {1001, 1, 1003})
        EXPECT_EQ(named.GetDlgItem(ControlId::FromNumber(id))->geometry(),
                  numbered.GetDlgItem(ControlId::FromNumber(id))->geometry())
            << id;
}

TEST(ResizingDialog, AnchorsFollowTheSecondSizeChangeOn)
{
    TestDialog dlg(0x96);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_FALSE(dlg.WasResized());
    EXPECT_EQ(dlg.list->geometry(), QRect(10, 10, 200, 150));
    EXPECT_EQ(dlg.MinTrackSize(), QSize(300, 200));

    dlg.resize(350, 230);
    QApplication::processEvents();
    EXPECT_TRUE(dlg.WasResized());
    EXPECT_EQ(dlg.list->geometry(), QRect(10, 10, 250, 180));
    EXPECT_EQ(dlg.ok->geometry(), QRect(270, 200, 70, 24));
    EXPECT_EQ(dlg.label->geometry(), QRect(220, 10, 70, 20));

    // Never smaller than the designed size.
    dlg.resize(100, 100);
    QApplication::processEvents();
    EXPECT_EQ(dlg.size(), QSize(300, 200));
    EXPECT_EQ(dlg.ok->geometry(), QRect(220, 170, 70, 24));

    ctltest::SaveShot(&dlg, u"CResizingDialog"_s);
    dlg.resize(400, 260);
    QApplication::processEvents();
    dlg.EndDialog(CDialog::IDOK);
    EXPECT_EQ(sorami::GetProfileInt(u"96"_s, u"CX"_s, 0), 400);
    EXPECT_EQ(sorami::GetProfileInt(u"96"_s, u"CY"_s, 0), 260);

    // The next dialog of the same template opens at that size, with its
    // controls laid out for it; another template keeps its designed size.
    TestDialog again(0x96);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.size(), QSize(400, 260));
    EXPECT_EQ(again.ok->geometry(), QRect(320, 230, 70, 24));
    TestDialog other(0xa0);
    other.show();
    QApplication::processEvents();
    EXPECT_EQ(other.size(), QSize(300, 200));
    other.EndDialog(CDialog::IDCANCEL); // never resized: nothing written
    EXPECT_EQ(sorami::GetProfileInt(u"a0"_s, u"CX"_s, 0), 0);
}

TEST(ResizingDialog, RestoredSizeIsClampedToTheScreen)
{
    sorami::WriteProfileInt(u"77"_s, u"CX"_s, 20000);
    sorami::WriteProfileInt(u"77"_s, u"CY"_s, 15000);
    TestDialog dlg(0x77);
    dlg.show();
    QApplication::processEvents();
    const QRect avail = dlg.screen()->availableGeometry();
    EXPECT_LE(dlg.width(), avail.width());
    EXPECT_LE(dlg.height(), avail.height());
    EXPECT_GE(dlg.width(), 300);

    const QRect off = ClampRectToScreen(QRect(-5000, -5000, 200, 100));
    EXPECT_TRUE(avail.contains(off));
    EXPECT_EQ(off.size(), QSize(200, 100));
}

// Under a window manager (on a small screen, as the CTest run gives it) a
// dialog remembered larger than the screen opens whole: its title bar and
// its buttons lie on the screen once the frame is drawn round it. A window
// the dialog belongs to is framed already, as the main window is.
TEST(ResizingDialog, ARememberedSizeOpensWithItsFrameOnTheScreen)
{
    QWidget owner;
    owner.setWindowTitle(u"소라미2"_s);
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const bool framed = QTest::qWaitFor([&] { return owner.frameGeometry() != owner.geometry(); }, 2000);
    struct Case {
        const char* name;
        QSize remembered;
    };
    const QRect avail = owner.screen()->availableGeometry();
    for (const Case& c : {Case{"larger than the screen", QSize(20000, 15000)},
                          Case{"the screen's size", avail.size()},
                          Case{"a little smaller", avail.size() - QSize(4, 4)}}) {
        SCOPED_TRACE(c.name);
        sorami::WriteProfileInt(u"78"_s, u"CX"_s, c.remembered.width());
        sorami::WriteProfileInt(u"78"_s, u"CY"_s, c.remembered.height());
        TestDialog dlg(0x78);
        dlg.setParent(&owner, dlg.windowFlags());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        if (framed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.frameGeometry() != dlg.geometry(); }, 2000));
        }
        const QRect frame = dlg.frameGeometry();
        EXPECT_TRUE(avail.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                           << frame.height() << " on " << avail.width() << "x" << avail.height();
        EXPECT_GE(dlg.width(), 300);
        dlg.EndDialog(CDialog::IDCANCEL);
    }
}

TEST(ResizingDialog, ModalRunAndMouseRelay)
{
    int relayed = 0;
    SetMainFrameMouseHandler([&](QObject*, QEvent*) { ++relayed; });
    TestDialog dlg(0x55);
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(dlg.list->viewport(), Qt::LeftButton); // press relayed, release not
        QTest::mouseClick(dlg.list->viewport(), Qt::RightButton); // press and release relayed
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), CDialog::IDCANCEL);
    EXPECT_EQ(relayed, 3);
    SetMainFrameMouseHandler(nullptr);
}

} // namespace

namespace {
// A panel page: embedded in a host that sizes it; its anchors follow.
TEST(ResizingDialog, EmbeddedPageFollowsItsHost)
{
    QWidget host;
    host.resize(600, 400);
    TestDialog page(0x92);
    page.setParent(&host, Qt::Widget);
    host.show();
    page.show();
    QApplication::processEvents();
    page.setGeometry(0, 0, 500, 300);
    QApplication::processEvents();
    EXPECT_EQ(page.ok->geometry(), QRect(420, 270, 70, 24));
    page.setGeometry(0, 0, 250, 150); // smaller than designed: the host decides
    QApplication::processEvents();
    EXPECT_EQ(page.size(), QSize(250, 150));
    EXPECT_EQ(page.ok->geometry(), QRect(170, 120, 70, 24));
}
} // namespace

namespace {
TEST(ResizingDialog, MinimisedSizeChangeMovesNothing)
{
    TestDialog dlg(0x93);
    dlg.show();
    QApplication::processEvents();
    dlg.setWindowState(Qt::WindowMinimized);
    QResizeEvent tiny(QSize(0, 0), dlg.size());
    QApplication::sendEvent(&dlg, &tiny); // what a minimise reports
    QApplication::processEvents();
    EXPECT_EQ(dlg.ok->geometry(), QRect(220, 170, 70, 24));
    EXPECT_FALSE(dlg.WasResized());
    dlg.setWindowState(Qt::WindowNoState);
    QResizeEvent back(QSize(300, 200), QSize(0, 0));
    QApplication::sendEvent(&dlg, &back);
    EXPECT_EQ(dlg.ok->geometry(), QRect(220, 170, 70, 24));
    EXPECT_EQ(dlg.list->geometry(), QRect(10, 10, 200, 150));
}
} // namespace

namespace {
// A page whose controls a layout places, anchored as the page was designed.
class LaidOutPage : public CResizingDialog {
public:
    explicit LaidOutPage(QWidget* host) : CResizingDialog(0x94, host)
    {
        setWindowFlags(Qt::Widget);
        SetRememberSize(false);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(5, 5, 5, 5);
        list = new QListWidget(this);
        SetId(list, ControlId::FromNumber(1027));
        column->addWidget(list, 1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        ok = MakeButton(this, ControlId::FromNumber(1), u"확인"_s);
        row->addWidget(ok);
        column->addLayout(row);
        AddAnchor(ControlId::FromNumber(1027), 12);
        AddAnchor(ControlId::FromNumber(1), 3);
        resize(300, 200);
    }
    QListWidget* list;
    QPushButton* ok;
};

// Sized while hidden (as a panel page is while another panel shows), then
// shown: the layout's answer for the final size stands, whatever the sizes
// before it.
TEST(ResizingDialog, LaidOutPageSizedWhileHiddenKeepsItsLayout)
{
    const QList<QList<QSize>> histories = {
        {{800, 540}},
        {{1400, 830}, {800, 540}},
        {{800, 540}, {1400, 830}},
        {{1000, 630}, {640, 400}, {1920, 1040}},
    };
    for (const QList<QSize>& sizes : histories) {
        SCOPED_TRACE(testing::PrintToString(sizes.size()) + " sizes ending " +
                     std::to_string(sizes.last().width()));
        QWidget host;
        host.resize(2000, 1200);
        LaidOutPage page(&host);
        page.setGeometry(0, 0, 1000, 630);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QApplication::processEvents();
        page.hide();
        for (const QSize& s : sizes) {
            page.setGeometry(QRect(QPoint(0, 0), s));
            QApplication::processEvents();
        }
        page.show();
        QApplication::processEvents();
        const QSize last = sizes.last();
        const QRect list = page.list->geometry();
        EXPECT_EQ(list.left(), 5);
        EXPECT_EQ(list.top(), 5);
        EXPECT_EQ(list.right(), last.width() - 6);
        EXPECT_EQ(page.ok->geometry().right(), last.width() - 6);
        EXPECT_EQ(page.ok->geometry().bottom(), last.height() - 6);
        EXPECT_EQ(list.bottom(), page.ok->geometry().top() - 1 - page.layout()->spacing());

        // Sized again while shown: still the layout's answer.
        page.setGeometry(QRect(QPoint(0, 0), QSize(900, 500)));
        QApplication::processEvents();
        EXPECT_EQ(page.list->geometry().right(), 900 - 6);
        EXPECT_EQ(page.ok->geometry().bottom(), 500 - 6);
    }
}
} // namespace
