/*
 * Tests the highlight palette, the font manager and the owner-drawn controls against real widgets
 * and the ini settings. The first two tests share stored keys with whatever ran before, so they
 * clear or restore their entries around the checks. The third drives hover by moving the real
 * cursor and calling the tick by hand, which puts the order of the buttons' ticks under the test's
 * control.
 */
#include "controls/Appearance.h"
#include "controls/tests/ControlsTestUtil.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(Palette, DefaultsAreWrittenAndStoredValuesRead)
{
    // The checks that follow expect the ten defaults, so no other palette may be stored at this
    // point.
    LoadHighlightColors();
    ASSERT_EQ(GetHighlightColorCount(), 10);
    QString text;
    // Values are 0x00BBGGRR: 0xE0FFFF is red 255, green 255, blue 224, a light yellow.
    EXPECT_EQ(GetHighlightColor(0, text), 0xE0FFFFu);
    EXPECT_EQ(text, u"Color1"_s);
    EXPECT_EQ(GetHighlightColor(9, text), 0x00D7FFu);
    EXPECT_EQ(text, u"Color10"_s);
    // The fallback of 0 differs from the expected 10, so this passes only if loading really wrote
    // the key.
    EXPECT_EQ(sorami::GetIniInt(u"color"_s, u"size"_s, 0), 10);
    // Colours are stored in decimal: 13882367 is 0xD3D3FF. Keys count from 0 but the default names
    // from 1, so txt_3 holds Color4.
    EXPECT_EQ(sorami::GetIniString(u"color"_s, u"col_3"_s), u"13882367"_s);
    EXPECT_EQ(sorami::GetIniString(u"color"_s, u"txt_3"_s), u"Color4"_s);

    // A marker text, to show that an index out of range returns -1 as a colour and leaves the
    // output text untouched.
    text = u"kept"_s;
    EXPECT_EQ(GetHighlightColor(10, text), COLORREF(-1));
    EXPECT_EQ(GetHighlightColor(-1, text), COLORREF(-1));
    EXPECT_EQ(text, u"kept"_s);
    SetHighlightColor(10, u"x"_s, 1); // ignored
    SetHighlightColor(1, u"식비 강조"_s, 0x0000FF);
    SaveHighlightColors();
    // Loading again makes the next checks read what was saved, not what was still in memory.
    LoadHighlightColors();
    EXPECT_EQ(GetHighlightColor(1, text), 0x0000FFu);
    EXPECT_EQ(text, u"식비 강조"_s);

    // A hand-written palette with gaps: the stored size sets the count, a missing name reads as
    // empty and the non-numeric "red" reads as 0.
    sorami::DeleteIniSection(u"color"_s);
    sorami::WriteIniInt(u"color"_s, u"size"_s, 3);
    sorami::WriteIniString(u"color"_s, u"col_0"_s, u"255"_s);
    sorami::WriteIniString(u"color"_s, u"col_1"_s, u"red"_s);
    LoadHighlightColors();
    ASSERT_EQ(GetHighlightColorCount(), 3);
    EXPECT_EQ(GetHighlightColor(0, text), 255u);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(GetHighlightColor(1, text), 0u);
    // Leave the defaults for whoever comes next.
    sorami::DeleteIniSection(u"color"_s);
    LoadHighlightColors();
}

// One control of each kind the font manager is expected to change, plus a bare QWidget that it
// must leave alone. The window is the parent of them all and deletes them.
struct Window : QDialog {
    QPushButton* button = new QPushButton(u"확인"_s, this);
    QLabel* label = new QLabel(u"이름"_s, this);
    QLineEdit* edit = new QLineEdit(this);
    QTableView* list = new QTableView(this);
    QComboBox* combo = new QComboBox(this);
    QTabBar* tabs = new QTabBar(this);
    QToolBar* tools = new QToolBar(this);
    QWidget* plain = new QWidget(this);
};

TEST(FontManager, AppliesToControlsNotToTheWindow)
{
    // Cleared before the manager is constructed, since a new manager picks up the stored choice.
    sorami::WriteIniInt(u"main"_s, u"isCustomFont"_s, 0);
    sorami::DeleteIniKey(u"main"_s, u"fontName"_s);
    sorami::DeleteIniKey(u"main"_s, u"fontSize"_s);
    CFontManager fm;
    EXPECT_FALSE(fm.IsCustom());
    Window w;
    const QFont dialogFont = w.font();
    // Registering matters for later: the SetCustomFont() and ResetFont() calls below reach this
    // window without being handed it again.
    fm.RegisterWindow(&w);
    EXPECT_EQ(w.button->font().family(), dialogFont.family());

    // An empty name or a size of 0 is refused, and the manager stays on the standard font.
    fm.SetCustomFont(QString(), 100);
    fm.SetCustomFont(u"NanumGothic"_s, 0);
    EXPECT_FALSE(fm.IsCustom());

    fm.SetCustomFont(u"NanumMyeongjo"_s, 120);
    EXPECT_TRUE(fm.IsCustom());
    for (QWidget* c : {static_cast<QWidget*>(w.button), static_cast<QWidget*>(w.label), static_cast<QWidget*>(w.edit),
                       static_cast<QWidget*>(w.list), static_cast<QWidget*>(w.combo), static_cast<QWidget*>(w.tabs),
                       static_cast<QWidget*>(w.tools)}) {
        EXPECT_EQ(c->font().family(), u"NanumMyeongjo"_s) << c->metaObject()->className();
        // Sizes are given in tenths of a point, so 120 becomes 12.0.
        EXPECT_DOUBLE_EQ(c->font().pointSizeF(), 12.0);
    }
    // The window's own font has to stay, otherwise plain children would inherit the custom one.
    EXPECT_NE(w.font().family(), u"NanumMyeongjo"_s);
    EXPECT_NE(w.plain->font().family(), u"NanumMyeongjo"_s);
    EXPECT_EQ(sorami::GetIniInt(u"main"_s, u"isCustomFont"_s, 0), 1);
    EXPECT_EQ(sorami::GetIniString(u"main"_s, u"fontName"_s), u"NanumMyeongjo"_s);
    EXPECT_EQ(sorami::GetIniInt(u"main"_s, u"fontSize"_s, 0), 120);
    QString face;
    int size = 0;
    EXPECT_TRUE(fm.GetCustomFont(face, size));
    EXPECT_EQ(size, 120);

    // A new manager reads the stored choice.
    CFontManager again;
    EXPECT_TRUE(again.IsCustom());
    Window later;
    again.ApplyFont(&later);
    EXPECT_EQ(later.edit->font().family(), u"NanumMyeongjo"_s);

    fm.ResetFont();
    EXPECT_FALSE(fm.IsCustom());
    EXPECT_EQ(w.button->font().family(), QApplication::font().family());
    // The fallback is 1 here, so a missing key would fail the check.
    EXPECT_EQ(sorami::GetIniInt(u"main"_s, u"isCustomFont"_s, 1), 0);
    // The call reports false after a reset but still fills in the stored name.
    EXPECT_FALSE(fm.GetCustomFont(face, size));
    EXPECT_EQ(face, u"NanumMyeongjo"_s); // name and size stay stored
    Window opened;
    fm.ApplyFont(&opened);
    EXPECT_EQ(opened.button->font().family(), dialogFont.family());
}

TEST(OwnerDrawn, ColourListFontComboAndCoolButtons)
{
    QWidget host;
    auto* lay = new QHBoxLayout(&host);
    auto* colours = new CColorListBox(&host);
    auto* fonts = new CFontCombo(&host);
    auto* b1 = new CCoolButton(u"미리보기"_s, &host);
    auto* b2 = new CCoolButton(u"인쇄 설정"_s, &host);
    lay->addWidget(colours);
    lay->addWidget(fonts);
    lay->addWidget(b1);
    lay->addWidget(b2);
    host.resize(640, 200);
    // An empty list answers with colour 0 and the name "NoColor".
    EXPECT_EQ(colours->GetCurColor(), 0u);
    EXPECT_EQ(colours->GetCurText(), u"NoColor"_s);
    EXPECT_EQ(colours->AddColor(u"연한 노랑"_s, 0xE0FFFF), 0);
    EXPECT_EQ(colours->AddColor(u"연두"_s, 0x98FB98), 1);
    colours->AddColor(u"분홍"_s, 0xD3D3FF);
    EXPECT_EQ(colours->GetCurColor(), 0xE0FFFFu); // the first entry is selected
    // Changes the entry in place; as it is the selected one, the current colour follows.
    colours->SetColor(0, 0x0000FF);
    EXPECT_EQ(colours->GetCurColor(), 0x0000FFu);
    EXPECT_EQ(colours->SelectText(u"연두"_s), 1);
    EXPECT_EQ(colours->GetCurColor(), 0x98FB98u);

    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::processEvents();
    EXPECT_TRUE(fonts->IsFilled());
    EXPECT_GT(fonts->count(), 0);
    // Needs the NanumGothic font to be installed on the machine that runs the tests.
    EXPECT_GE(fonts->findText(u"NanumGothic"_s), 0);
    fonts->setCurrentIndex(fonts->findText(u"NanumGothic"_s));
    QFont f;
    EXPECT_GE(fonts->GetSelFont(f), 0);
    EXPECT_EQ(f.family(), u"NanumGothic"_s);
    // Built with 1 as its second argument, the combo adds no fonts even when asked to fill.
    CFontCombo passive(nullptr, 1);
    EXPECT_EQ(passive.FillFonts(), 0);

    // Hover: the second button lights only after the first has gone dark.
    QCursor::setPos(b1->mapToGlobal(b1->rect().center()));
    b1->OnHoverTick();
    EXPECT_TRUE(b1->IsHover());
    EXPECT_TRUE(CCoolButton::AnyLit());
    ctltest::SaveShot(&host, u"Appearance"_s);
    QCursor::setPos(b2->mapToGlobal(b2->rect().center()));
    b2->OnHoverTick();
    EXPECT_TRUE(b2->IsHover());
    EXPECT_TRUE(CCoolButton::AnyLit()); // still the first one's
    // The first button sees that the cursor has left and gives up the shared light. The second
    // does not take it over until its own next tick, so for a moment none is lit.
    b1->OnHoverTick();
    EXPECT_FALSE(b1->IsHover());
    EXPECT_FALSE(CCoolButton::AnyLit());
    b2->OnHoverTick();
    EXPECT_TRUE(CCoolButton::AnyLit());
    int clicks = 0;
    QObject::connect(b2, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(b2, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // A click ends the hover state although the cursor is still over the button.
    EXPECT_FALSE(b2->IsHover());
    QCursor::setPos(QPoint(0, 0));
    // With the cursor moved away, a last tick lets the button notice before it is destroyed.
    b2->OnHoverTick();
}

} // namespace
