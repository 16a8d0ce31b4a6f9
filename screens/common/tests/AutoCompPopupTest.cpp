// The suggestion popup as a user types: it opens below the edit without
// taking the focus, Up and Down move its selection, Enter and a click pick
// (and never reach anything else), a click elsewhere only closes it, input
// method text searches too, and it opens above the edit near the screen's
// bottom edge.

#include "screens/common/AutoCompPopup.h"

#include "DB/autocomp/ItemAutoComp.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Types text key by key (any characters, not only ASCII).
void Type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.isLetter() && c.unicode() < 128 ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0,
                        Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

class AutoCompPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearItemAutoComp();
        AddItemAutoComp(11, u"라면, 커피"_s, u"식비"_s, u"간식"_s, 1, true, 5);
        AddItemAutoComp(12, u"커피숍"_s, u"식비"_s, u"카페"_s, 1, true, 3);
        AddItemAutoComp(13, u"커튼"_s, u"생활"_s, u"가구"_s, 1, true, 1);
        AddItemAutoComp(21, u"월급"_s, u"급여"_s, u"월급"_s, 0, true, 1);

        auto* layout = new QVBoxLayout(&dlg);
        edit = new CEdit_Auto(&dlg);
        edit->setFixedWidth(120);
        other = new QPushButton(u"다른 버튼"_s, &dlg);
        ok = new QPushButton(u"저장"_s, &dlg);
        ok->setDefault(true);
        // The other button beside the edit, outside the popup's place.
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addSpacing(150);
        row->addWidget(other);
        layout->addLayout(row);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++saves; });
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        QObject::connect(edit, &CEdit_Auto::autoCompletePicked, [this](int key) { picks << key; });
        dlg.move(100, 100);
        dlg.show();
        dlg.activateWindow();
        (void)QTest::qWaitForWindowActive(&dlg, 2000);
        edit->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (CNacWnd* p = CNacWnd::Existing())
            p->HidePopup();
        ClearItemAutoComp();
    }
    CNacWnd* Popup() { return CNacWnd::Existing(); }
    bool Shown() { return Popup() && Popup()->isVisible(); }
    QStringList Lines()
    {
        QStringList out;
        for (int i = 0; i < Popup()->List()->count(); ++i)
            out << Popup()->List()->item(i)->text();
        return out;
    }

    QDialog dlg;
    CEdit_Auto* edit = nullptr;
    QPushButton* other = nullptr;
    QPushButton* ok = nullptr;
    int saves = 0;
    int otherClicks = 0;
    QList<int> picks;
};

} // namespace

TEST_F(AutoCompPopupTest, TypingShowsSuggestionsBelowTheEditAndEnterPicksWithoutSaving)
{
    Type(edit, u"커"_s);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Lines(), (QStringList{u"식비 > 간식"_s, u"식비 > 카페"_s, u"생활 > 가구"_s}));
    // Shown without taking the focus or becoming the active window.
    EXPECT_NE(QApplication::activeWindow(), Popup());
    EXPECT_FALSE(Popup()->hasFocus());
    const QRect e(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    EXPECT_EQ(Popup()->geometry(), QRect(e.left(), e.bottom() + 2, 200, 200));

    {
        const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
        QDir().mkpath(dir);
        QTest::keyClick(edit, Qt::Key_Down);
        Popup()->grab().save(dir + u"/AutoCompPopup.png"_s);
        QTest::keyClick(edit, Qt::Key_Up);
        Popup()->List()->setCurrentRow(-1);
    }
    // Up and Down move the selection (and not the caret).
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(Popup()->List()->currentRow(), 0);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(Popup()->List()->currentRow(), 0); // after the last: the first
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(Popup()->List()->currentRow(), 2); // before the first: the last
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(Popup()->List()->currentRow(), 1);

    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(Shown());
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, QList<int>{12});
    EXPECT_EQ(saves, 0);
    EXPECT_GT(CNacWnd::PickTime(), 0);
    // With the popup gone Enter reaches the dialog again.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(saves, 1);
}

TEST_F(AutoCompPopupTest, AClickElsewhereOnlyClosesAndAClickBelowTheLastLinePicksIt)
{
    Type(edit, u"커"_s);
    ASSERT_TRUE(Shown());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(otherClicks, 0);
    EXPECT_TRUE(picks.isEmpty());

    Type(edit, u"피"_s);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Lines(), (QStringList{u"식비 > 간식"_s, u"식비 > 카페"_s}));
    QListWidget* list = Popup()->List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->viewport()->height() - 5));
    EXPECT_FALSE(Shown());
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, QList<int>{12});
}

TEST_F(AutoCompPopupTest, SearchesOnInputMethodTextNotAgainForTheSameTextAndHidesWhenEmpty)
{
    QInputMethodEvent compose;
    compose.setCommitString(u"라면"_s);
    QCoreApplication::sendEvent(edit, &compose);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Lines(), QStringList{u"식비 > 간식"_s});
    const int searches = Popup()->SearchCount();
    QTest::keyClick(edit, Qt::Key_Shift); // a key that leaves the text as it was shown
    EXPECT_EQ(Popup()->SearchCount(), searches);
    EXPECT_EQ(Popup()->LastText(), u"라면"_s);
    // A text without a match hides it; so does an empty one.
    Type(edit, u"zz"_s);
    EXPECT_FALSE(Shown());
    edit->clear();
    Type(edit, u"커"_s);
    ASSERT_TRUE(Shown());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(Shown());
    // Another type searches another index.
    edit->transferType = 0;
    Type(edit, u"월"_s);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Lines(), QStringList{u"급여 > 월급"_s});
    // Losing the focus hides it.
    other->setFocus();
    EXPECT_FALSE(Shown());
}

TEST_F(AutoCompPopupTest, NearTheScreensBottomItOpensAboveAndStaysOnTheScreen)
{
    const QRect avail = dlg.screen()->availableGeometry();
    dlg.move(avail.right() - dlg.width() + 40, avail.bottom() - dlg.height() + 10);
    QCoreApplication::processEvents();
    Type(edit, u"커"_s);
    ASSERT_TRUE(Shown());
    const QRect e(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    const QRect p = Popup()->geometry();
    if (e.bottom() + 202 > avail.bottom()) {
        EXPECT_EQ(p.bottom(), e.top() - 2);
    }
    EXPECT_LE(p.right(), avail.right());
    EXPECT_EQ(p.height(), 200);
}
