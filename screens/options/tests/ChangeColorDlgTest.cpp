// The palette editor: colour and description changes reach the palette and
// Sorami.ini only on OK; Esc leaves both as they were.

#include "screens/options/ChangeColorDlg.h"
#include "screens/login/tests/LoginTestFixture.h"

#include "controls/Appearance.h"
#include "controls/SmallDialogs.h"
#include "controls/UiServices.h"
#include "core/IniFile.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens;
using sorami::test::LoginDialogTest;

namespace {

// The fallback text makes a missing key differ from one that is present but empty.
QString Ini(const QString& key)
{
    return IniReadString(GetSettingsFilePath(), u"color"_s, key, u"<none>"_s);
}

} // namespace

class ChangeColorDlgTest : public LoginDialogTest {
protected:
    void TearDown() override
    {
        ui::SetColourPicker(nullptr);
        LoginDialogTest::TearDown();
    }
};

// Makes the same colour change twice, first left with Esc and then with OK, so the expected old
// value in between shows that the edit stayed in the dialog's list.
TEST_F(ChangeColorDlgTest, OkWritesEveryEntryBackAndEscChangesNothing)
{
    LoadHighlightColors();
    const int count = GetHighlightColorCount();
    ASSERT_EQ(count, 10);
    // Answers at once without opening a window; returning true stands for a confirmed choice.
    ui::SetColourPicker([](QWidget*, COLORREF& colour) {
        colour = RGBRef(1, 2, 3);
        return true;
    });

    {
        CChangeColorDlg dlg;
        dlg.show();
        ASSERT_EQ(dlg.list()->count(), count);
        dlg.list()->setCurrentRow(2);
        QTest::mouseClick(dlg.Item<QPushButton>(ChangeColorId::ChangeColour), Qt::LeftButton);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), int(CDialog::IDCANCEL));
    }
    QString text;
    EXPECT_EQ(GetHighlightColor(2, text), COLORREF(0xFAE6E6));
    // The file keeps colours as decimal text, so 0xFAE6E6 is expected as 16443110.
    EXPECT_EQ(Ini(u"col_2"_s), QString::number(0xFAE6E6));

    {
        CChangeColorDlg dlg;
        dlg.show();
        Shot(&dlg, u"ChangeColorDlg"_s);
        dlg.list()->setCurrentRow(2);
        QTest::mouseClick(dlg.Item<QPushButton>(ChangeColorId::ChangeColour), Qt::LeftButton);
        // The description through the one-line input.
        OnNextModal(
            [](QWidget* w) {
                auto* d = static_cast<CDialog*>(w);
                EXPECT_EQ(d->windowTitle(), u"설명을 입력하세요"_s);
                d->Item<QLineEdit>(InputId::Text)->setText(u"외식"_s);
                QTest::keyClick(w, Qt::Key_Return);
            },
            &dlg);
        // The click returns only after the input box has closed, so the handler above has to be
        // installed first, and the row can be checked straight afterwards.
        QTest::mouseClick(dlg.Item<QPushButton>(ChangeColorId::ChangeText), Qt::LeftButton);
        EXPECT_EQ(dlg.list()->item(2)->text(), u"외식"_s);
        QTest::mouseClick(dlg.Item<QPushButton>(ChangeColorId::Ok), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(CDialog::IDOK));
    }
    EXPECT_EQ(GetHighlightColorCount(), count);
    EXPECT_EQ(GetHighlightColor(2, text), RGBRef(1, 2, 3));
    EXPECT_EQ(text, u"외식"_s);
    EXPECT_EQ(Ini(u"size"_s), u"10"_s);
    EXPECT_EQ(Ini(u"col_2"_s), QString::number(RGBRef(1, 2, 3)));
    EXPECT_EQ(Ini(u"txt_2"_s), u"외식"_s);
    // An entry nobody touched is in the file as well. Default descriptions count from 1 while the
    // keys count from 0, hence Color4 under txt_3.
    EXPECT_EQ(Ini(u"txt_3"_s), u"Color4"_s);
}

// Whatever was changed in the list, Esc and the close box leave the palette
// and Sorami.ini byte for byte as they were; without a selection neither
// button does anything.
TEST_F(ChangeColorDlgTest, EscAndTheCloseBoxLeaveTheIniFileByteEqual)
{
    LoadHighlightColors();
    // Puts the whole palette into the file before the snapshot, so the comparison at the end
    // covers all its entries.
    SaveHighlightColors();
    QFile ini(GetSettingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();
    int picks = 0;
    ui::SetColourPicker([&](QWidget*, COLORREF& colour) {
        ++picks;
        colour = RGBRef(9, 8, 7);
        return true;
    });

    // The first pass leaves with Esc, the second through the close box; both have to end as
    // IDCANCEL.
    for (const bool closeBox : {false, true}) {
        CChangeColorDlg dlg;
        dlg.show();
        // No selection: no picker, no input (an input would wait here).
        dlg.list()->setCurrentRow(-1);
        dlg.list()->clearSelection();
        QTest::mouseClick(dlg.Item<QPushButton>(ChangeColorId::ChangeColour), Qt::LeftButton);
        QTest::mouseClick(dlg.Item<QPushButton>(ChangeColorId::ChangeText), Qt::LeftButton);
        // The counter runs on across both passes. The first has picked nothing yet; by the second,
        // the pick made on row 4 in the first pass has raised it to 1.
        EXPECT_EQ(picks, closeBox ? 1 : 0);
        // The refused description change must have left each row with the palette's own text.
        for (int i = 0; i < dlg.list()->count(); ++i) {
            QString text;
            GetHighlightColor(i, text);
            EXPECT_EQ(dlg.list()->item(i)->text(), text);
        }

        dlg.list()->setCurrentRow(4);
        QTest::mouseClick(dlg.Item<QPushButton>(ChangeColorId::ChangeColour), Qt::LeftButton);
        OnNextModal(
            [](QWidget* w) {
                // An ampersand and a tag, to show that the description is taken literally and not
                // as a shortcut mark or rich text.
                static_cast<CDialog*>(w)->Item<QLineEdit>(InputId::Text)->setText(u"a&b <b>"_s);
                QTest::keyClick(w, Qt::Key_Return);
            },
            &dlg);
        QTest::mouseClick(dlg.Item<QPushButton>(ChangeColorId::ChangeText), Qt::LeftButton);
        EXPECT_EQ(dlg.list()->item(4)->text(), u"a&b <b>"_s);
        EXPECT_EQ(dlg.list()->count(), GetHighlightColorCount());
        if (closeBox)
            dlg.close();
        else
            QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), int(CDialog::IDCANCEL));
    }
    // Checks the palette in memory first and then the file, since either could have changed
    // without the other.
    QString text;
    EXPECT_NE(GetHighlightColor(4, text), RGBRef(9, 8, 7));
    EXPECT_NE(text, u"a&b <b>"_s);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The file was closed and opened again, so this reads from the start and sees what is on disk
    // now.
    EXPECT_EQ(ini.readAll(), before);
}

// The transaction lists reach the editor through the service table: the
// options feature publishes it, and the answer says whether it was saved.
TEST_F(ChangeColorDlgTest, TheListsReachTheEditorThroughTheServiceTable)
{
    LoadHighlightColors();
    services.Register(screens::RegisterOptionScreens);
    for (const bool save : {true, false}) {
        // Stays false if no window opens or if it is another dialog, so the check after the call
        // also proves which editor was reached.
        bool editor = false;
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<CChangeColorDlg*>(w);
            editor = dlg != nullptr;
            if (!dlg)
                return;
            if (save)
                QTest::mouseClick(dlg->Item<QPushButton>(ChangeColorId::Ok), Qt::LeftButton);
            else
                QTest::keyClick(w, Qt::Key_Escape);
        });
        // Blocks until the handler above has closed the editor, so the handler may use this pass's
        // local variables by reference. OK has to give true and Esc false.
        EXPECT_EQ(screens::EditHighlightColors(nullptr), save);
        EXPECT_TRUE(editor);
    }
}
