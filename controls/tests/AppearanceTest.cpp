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

namespace {

TEST(Palette, DefaultsAreWrittenAndStoredValuesRead)
{
    LoadHighlightColors();
    ASSERT_EQ(GetHighlightColorCount(), 10);
    QString text;
    EXPECT_EQ(GetHighlightColor(0, text), 0xE0FFFFu);
    EXPECT_EQ(text, QStringLiteral("Color1"));
    EXPECT_EQ(GetHighlightColor(9, text), 0x00D7FFu);
    EXPECT_EQ(text, QStringLiteral("Color10"));
    EXPECT_EQ(sorami::GetIniInt(QStringLiteral("color"), QStringLiteral("size"), 0), 10);
    EXPECT_EQ(sorami::GetIniString(QStringLiteral("color"), QStringLiteral("col_3")), QStringLiteral("13882367"));
    EXPECT_EQ(sorami::GetIniString(QStringLiteral("color"), QStringLiteral("txt_3")), QStringLiteral("Color4"));

    text = QStringLiteral("kept");
    EXPECT_EQ(GetHighlightColor(10, text), COLORREF(-1));
    EXPECT_EQ(GetHighlightColor(-1, text), COLORREF(-1));
    EXPECT_EQ(text, QStringLiteral("kept"));
    SetHighlightColor(10, QStringLiteral("x"), 1); // ignored
    SetHighlightColor(1, QStringLiteral("식비 강조"), 0x0000FF);
    SaveHighlightColors();
    LoadHighlightColors();
    EXPECT_EQ(GetHighlightColor(1, text), 0x0000FFu);
    EXPECT_EQ(text, QStringLiteral("식비 강조"));

    sorami::DeleteIniSection(QStringLiteral("color"));
    sorami::WriteIniInt(QStringLiteral("color"), QStringLiteral("size"), 3);
    sorami::WriteIniString(QStringLiteral("color"), QStringLiteral("col_0"), QStringLiteral("255"));
    sorami::WriteIniString(QStringLiteral("color"), QStringLiteral("col_1"), QStringLiteral("red"));
    LoadHighlightColors();
    ASSERT_EQ(GetHighlightColorCount(), 3);
    EXPECT_EQ(GetHighlightColor(0, text), 255u);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(GetHighlightColor(1, text), 0u);
    // Leave the defaults for whoever comes next.
    sorami::DeleteIniSection(QStringLiteral("color"));
    LoadHighlightColors();
}

struct Window : QDialog {
    QPushButton* button = new QPushButton(QStringLiteral("확인"), this);
    QLabel* label = new QLabel(QStringLiteral("이름"), this);
    QLineEdit* edit = new QLineEdit(this);
    QTableView* list = new QTableView(this);
    QComboBox* combo = new QComboBox(this);
    QTabBar* tabs = new QTabBar(this);
    QToolBar* tools = new QToolBar(this);
    QWidget* plain = new QWidget(this);
};

TEST(FontManager, AppliesToControlsNotToTheWindow)
{
    sorami::WriteIniInt(QStringLiteral("main"), QStringLiteral("isCustomFont"), 0);
    sorami::DeleteIniKey(QStringLiteral("main"), QStringLiteral("fontName"));
    sorami::DeleteIniKey(QStringLiteral("main"), QStringLiteral("fontSize"));
    CFontManager fm;
    EXPECT_FALSE(fm.IsCustom());
    Window w;
    const QFont dialogFont = w.font();
    fm.RegisterWindow(&w);
    EXPECT_EQ(w.button->font().family(), dialogFont.family());

    fm.SetCustomFont(QString(), 100);
    fm.SetCustomFont(QStringLiteral("NanumGothic"), 0);
    EXPECT_FALSE(fm.IsCustom());

    fm.SetCustomFont(QStringLiteral("NanumMyeongjo"), 120);
    EXPECT_TRUE(fm.IsCustom());
    for (QWidget* c : {static_cast<QWidget*>(w.button), static_cast<QWidget*>(w.label), static_cast<QWidget*>(w.edit),
                       static_cast<QWidget*>(w.list), static_cast<QWidget*>(w.combo), static_cast<QWidget*>(w.tabs),
                       static_cast<QWidget*>(w.tools)}) {
        EXPECT_EQ(c->font().family(), QStringLiteral("NanumMyeongjo")) << c->metaObject()->className();
        EXPECT_DOUBLE_EQ(c->font().pointSizeF(), 12.0);
    }
    EXPECT_NE(w.font().family(), QStringLiteral("NanumMyeongjo"));
    EXPECT_NE(w.plain->font().family(), QStringLiteral("NanumMyeongjo"));
    EXPECT_EQ(sorami::GetIniInt(QStringLiteral("main"), QStringLiteral("isCustomFont"), 0), 1);
    EXPECT_EQ(sorami::GetIniString(QStringLiteral("main"), QStringLiteral("fontName")), QStringLiteral("NanumMyeongjo"));
    EXPECT_EQ(sorami::GetIniInt(QStringLiteral("main"), QStringLiteral("fontSize"), 0), 120);
    QString face;
    int size = 0;
    EXPECT_TRUE(fm.GetCustomFont(face, size));
    EXPECT_EQ(size, 120);

    // A new manager reads the stored choice.
    CFontManager again;
    EXPECT_TRUE(again.IsCustom());
    Window later;
    again.ApplyFont(&later);
    EXPECT_EQ(later.edit->font().family(), QStringLiteral("NanumMyeongjo"));

    fm.ResetFont();
    EXPECT_FALSE(fm.IsCustom());
    EXPECT_EQ(w.button->font().family(), QApplication::font().family());
    EXPECT_EQ(sorami::GetIniInt(QStringLiteral("main"), QStringLiteral("isCustomFont"), 1), 0);
    EXPECT_FALSE(fm.GetCustomFont(face, size));
    EXPECT_EQ(face, QStringLiteral("NanumMyeongjo")); // name and size stay stored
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
    auto* b1 = new CCoolButton(QStringLiteral("미리보기"), &host);
    auto* b2 = new CCoolButton(QStringLiteral("인쇄 설정"), &host);
    lay->addWidget(colours);
    lay->addWidget(fonts);
    lay->addWidget(b1);
    lay->addWidget(b2);
    host.resize(640, 200);
    EXPECT_EQ(colours->GetCurColor(), 0u);
    EXPECT_EQ(colours->GetCurText(), QStringLiteral("NoColor"));
    EXPECT_EQ(colours->AddColor(QStringLiteral("연한 노랑"), 0xE0FFFF), 0);
    EXPECT_EQ(colours->AddColor(QStringLiteral("연두"), 0x98FB98), 1);
    colours->AddColor(QStringLiteral("분홍"), 0xD3D3FF);
    EXPECT_EQ(colours->GetCurColor(), 0xE0FFFFu); // the first entry is selected
    colours->SetColor(0, 0x0000FF);
    EXPECT_EQ(colours->GetCurColor(), 0x0000FFu);
    EXPECT_EQ(colours->SelectText(QStringLiteral("연두")), 1);
    EXPECT_EQ(colours->GetCurColor(), 0x98FB98u);

    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::processEvents();
    EXPECT_TRUE(fonts->IsFilled());
    EXPECT_GT(fonts->count(), 0);
    EXPECT_GE(fonts->findText(QStringLiteral("NanumGothic")), 0);
    fonts->setCurrentIndex(fonts->findText(QStringLiteral("NanumGothic")));
    QFont f;
    EXPECT_GE(fonts->GetSelFont(f), 0);
    EXPECT_EQ(f.family(), QStringLiteral("NanumGothic"));
    CFontCombo passive(nullptr, 1);
    EXPECT_EQ(passive.FillFonts(), 0);

    // Hover: the second button lights only after the first has gone dark.
    QCursor::setPos(b1->mapToGlobal(b1->rect().center()));
    b1->OnHoverTick();
    EXPECT_TRUE(b1->IsHover());
    EXPECT_TRUE(CCoolButton::AnyLit());
    ctltest::SaveShot(&host, QStringLiteral("Appearance"));
    QCursor::setPos(b2->mapToGlobal(b2->rect().center()));
    b2->OnHoverTick();
    EXPECT_TRUE(b2->IsHover());
    EXPECT_TRUE(CCoolButton::AnyLit()); // still the first one's
    b1->OnHoverTick();
    EXPECT_FALSE(b1->IsHover());
    EXPECT_FALSE(CCoolButton::AnyLit());
    b2->OnHoverTick();
    EXPECT_TRUE(CCoolButton::AnyLit());
    int clicks = 0;
    QObject::connect(b2, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(b2, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b2->IsHover());
    QCursor::setPos(QPoint(0, 0));
    b2->OnHoverTick();
}

} // namespace
