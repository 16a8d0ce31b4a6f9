// The suggestion popup as a user types, in a modal window as the entry
// dialog is: it opens below the edit inside that window without taking the
// focus, as tall as its lines; Up and Down move its selection, Enter and a
// click pick (and never reach anything else), Escape closes only the popup,
// a click elsewhere closes it and goes where it was aimed, input method text
// searches too, and near the window's bottom edge it opens above the edit.
// The mouse is the window system's: presses reach the window and the window
// hands them on, modality included.

#include "screens/common/AutoCompPopup.h"

#include "DB/autocomp/ItemAutoComp.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace sorami::screens;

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

// A click as the window system delivers it: to the top-level window at the
// point of w, which the window hands to whatever widget is there.
void WindowClick(QWidget* w, QPoint at)
{
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, at));
    QCoreApplication::processEvents();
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
        layout->addStretch(1);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++saves; });
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        QObject::connect(edit, &CEdit_Auto::autoCompletePicked, [this](int key) { picks << key; });
        dlg.setWindowModality(Qt::ApplicationModal);
        dlg.setGeometry(100, 100, 420, 320);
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
    // Inside the edit's window, shown without taking the focus.
    EXPECT_EQ(Popup()->window(), &dlg);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(Popup()->hasFocus());
    // Just below the edit, 200 pixels wide, every line shown whole and no
    // empty room below the last one.
    const QRect e(edit->mapTo(&dlg, QPoint(0, 0)), edit->size());
    const QRect p = Popup()->geometry();
    EXPECT_EQ(p.topLeft(), QPoint(e.left(), e.bottom() + 2));
    EXPECT_EQ(p.width(), 200);
    QListWidget* list = Popup()->List();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(i)))) << i;
    EXPECT_LE(list->viewport()->height() - list->visualItemRect(list->item(2)).bottom(), 2);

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

TEST_F(AutoCompPopupTest, AClickElsewhereClosesAndGoesWhereItWasAimedAndAClickOnALinePicksIt)
{
    Type(edit, u"커"_s);
    ASSERT_TRUE(Shown());
    WindowClick(other, other->rect().center());
    EXPECT_FALSE(Shown());
    EXPECT_EQ(otherClicks, 1);
    EXPECT_TRUE(picks.isEmpty());

    edit->setFocus();
    Type(edit, u"피"_s);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Lines(), (QStringList{u"식비 > 간식"_s, u"식비 > 카페"_s}));
    QListWidget* list = Popup()->List();
    WindowClick(list->viewport(), list->visualItemRect(list->item(1)).center());
    EXPECT_FALSE(Shown());
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, QList<int>{12});
    // The pick neither saved nor moved the focus.
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(AutoCompPopupTest, EscapeClosesThePopupOnlyAndKeepsTheWindowAndTheText)
{
    int rejected = 0;
    QObject::connect(&dlg, &QDialog::rejected, [&] { ++rejected; });
    Type(edit, u"커"_s);
    ASSERT_TRUE(Shown());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(rejected, 0);
    EXPECT_EQ(edit->text(), u"커"_s);
    EXPECT_TRUE(picks.isEmpty());
    // Without suggestions Escape is the window's again.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(rejected, 1);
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

TEST_F(AutoCompPopupTest, ItOpensAboveTheEditWhenThereIsRoomAndAlwaysInsideTheWindow)
{
    // 23 lines for "커" (more than 200 pixels), 3 for "커피".
    for (int i = 0; i < 20; ++i)
        AddItemAutoComp(100 + i, QString(), u"생활"_s, u"커%1"_s.arg(i), 1, true, 0);
    edit->setParent(nullptr);
    edit->setParent(&dlg);
    edit->show();
    const struct {
        QRect edit;
        const char16_t* text;
        bool above;
        bool whole; // every line shown without scrolling
    } cases[] = {
        {{10, 10, 120, 24}, u"커피", false, true},  // no room above
        {{10, 150, 120, 24}, u"커피", true, true},  // room above
        {{360, 280, 50, 24}, u"커", true, false},   // bottom right corner
        {{10, 90, 120, 24}, u"커", true, false},    // a few lines above, scrolled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit.y());
        if (Popup())
            Popup()->HidePopup();
        edit->setGeometry(c.edit);
        edit->clear();
        edit->setFocus();
        Type(edit, QString::fromUtf16(c.text));
        ASSERT_TRUE(Shown());
        const QRect e(edit->mapTo(&dlg, QPoint(0, 0)), edit->size());
        const QRect p = Popup()->geometry();
        EXPECT_EQ(p.width(), 200);
        EXPECT_LE(p.height(), 200);
        EXPECT_TRUE(dlg.rect().contains(p));
        if (c.above)
            EXPECT_EQ(p.bottom(), e.top() - 2);
        else
            EXPECT_EQ(p.top(), e.bottom() + 2);
        QListWidget* list = Popup()->List();
        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        EXPECT_EQ(list->viewport()->rect().contains(last), c.whole);
    }
}
