// The options dialog: every bound control against its ini key, the range of
// the first day, the combos of the status-bar balances, and what happens at
// once (fee category) or only on OK (backup folder, font).

#include "screens/options/DlgOption.h"
#include "screens/options/ChangeColorDlg.h"
#include "screens/categories/DlgItemEmb.h"
#include "screens/categories/DlgItemModal.h"
#include "screens/login/tests/LoginTestFixture.h"

#include "DB/AccountDao.h"
#include "DB/ItemDao.h"
#include "core/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens;
using sorami::test::LoginDialogTest;

namespace {

// The click is delivered synchronously, so whatever the button's handler does is finished when
// Click returns and the next line can check it. If the handler opens a modal dialog, Click returns
// only after that dialog closes, so its answer has to be arranged beforehand with OnNextModal.
void Click(CDialog& d, OptionId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }
QString Ini(const QString& section, const QString& key)
{
    return IniReadString(GetSettingsFilePath(), section, key, u"<none>"_s);
}

} // namespace

// Starts each test with alice logged in and her ledger open. Her name is also the ini section of
// the options kept per user.
class DlgOptionTest : public LoginDialogTest {
protected:
    // The base SetUp has to run first, as the user is made on what it prepares. An ASSERT failing
    // here makes the test fail without running its body.
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
        test::ScriptedMessageBox quiet;
        ASSERT_TRUE(GetDB()->OpenUserDb(u"alice"_s, QString(), HashPassword(u"pass1"_s)));
        // The fee category comes from the category picker.
        services.Register(screens::RegisterCategoryScreens);
    }
};

// Controls are moved off their start values before OK, for example the first day from 1 to 25 and
// the calculation mode from 0 to 2, so a default written by mistake does not pass. The balance
// combos are left alone to show that "not displayed" is stored as -1.
TEST_F(DlgOptionTest, OkStoresEveryBoundOptionUnderItsKey)
{
    CDlgOption dlg;
    dlg.show();
    Shot(&dlg, u"DlgOption"_s);
    // Start values are the defaults.
    EXPECT_TRUE(dlg.Item<QCheckBox>(OptionId::OneInstance)->isChecked());
    EXPECT_EQ(dlg.Item<QLineEdit>(OptionId::BasisDay)->text(), u"1"_s);
    EXPECT_EQ(dlg.Item<QComboBox>(OptionId::CalMode)->count(), 3);
    EXPECT_EQ(dlg.Item<QComboBox>(OptionId::CalMode)->currentIndex(), 0);
    EXPECT_EQ(dlg.Item<QComboBox>(OptionId::AmountFocus)->currentText(), u"메모로 포커스 이동"_s);
    EXPECT_EQ(dlg.Item<QComboBox>(OptionId::Balance1)->currentText(), u"잔고 표시하지 않음"_s);
    EXPECT_EQ(dlg.Item<QLabel>(OptionId::BackupFolder)->text(), backupFolder.Get());

    dlg.Item<QCheckBox>(OptionId::OneInstance)->setChecked(false);
    dlg.Item<QCheckBox>(OptionId::Money4Digit)->setChecked(true);
    dlg.Item<QLineEdit>(OptionId::BasisDay)->setText(u"25"_s);
    dlg.Item<QCheckBox>(OptionId::AutoUpdate)->setChecked(false);
    dlg.Item<QComboBox>(OptionId::CalMode)->setCurrentIndex(2);
    dlg.Item<QComboBox>(OptionId::AmountFocus)->setCurrentIndex(1);
    dlg.Item<QCheckBox>(OptionId::AutoComplete)->setChecked(false);
    dlg.Item<QCheckBox>(OptionId::LoginFillIn)->setChecked(true);
    dlg.Item<QCheckBox>(OptionId::DollarCents)->setChecked(true);
    dlg.Item<QCheckBox>(OptionId::AllowZero)->setChecked(true);
    dlg.Item<QCheckBox>(OptionId::Backup)->setChecked(false);
    Click(dlg, OptionId::Ok);
    EXPECT_EQ(dlg.result(), int(CDialog::IDOK));

    // The section is part of what is checked: the calculation mode and the two balances go under
    // the user's name, the others in this table under "Main".
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"Main", "bOneInstance", "0"},   {"Main", "Money4Digit", "1"},      {"Main", "bBasisDay", "25"},
        {"Main", "bRunAutoupdate", "0"}, {"alice", "iCalMode", "2"},         {"alice", "iJango1", "-1"},
        {"alice", "iJango2", "-1"},      {"Main", "bBackupMDB", "0"},        {"Main", "bUseItemAutocomp", "0"},
        {"Main", "bTransMoneyFocus", "1"}, {"Main", "bLoginFillin", "1"},    {"Main", "bDollorDot", "1"},
        {"Main", "bAllowZero", "1"},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed key names the row that failed.
    for (const auto& e : expected)
        EXPECT_EQ(Ini(QString::fromLatin1(e.section), QString::fromLatin1(e.key)), QString::fromLatin1(e.value)) << e.key;
    EXPECT_EQ(Ini(backupFolder.Section(), backupFolder.Key()), backupFolder.Get());
}

// The first day takes a whole number from 0 to 31, the range its label
// gives; anything else is refused with that range and the stored day stays.
TEST_F(DlgOptionTest, FirstDayOutsideTheRangeOrNoNumberIsRefused)
{
    // The third column is what the file holds after OK. Refused rows keep the 25 set before the
    // dialog opens. Blanks around the number are accepted (" 15 " gives 15), but a blank inside
    // it, a fraction or a trailing character is not.
    const struct {
        const char* text;
        bool accepted;
        int stored;
    } cases[] = {{"0", true, 0},      {"31", true, 31},  {" 15 ", true, 15}, {"-1", false, 25}, {"32", false, 25},
                 {"45", false, 25},   {"", false, 25},   {"ab", false, 25},  {"abc", false, 25},
                 {"1.5", false, 25},  {"7일", false, 25}, {"3 1", false, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ResetAllSettingsForTesting();
        QFile::remove(GetSettingsFilePath());
        bBasisDay.Set(25);
        // The recorded message boxes would otherwise carry over from the row before and upset the
        // count of 0 expected for an accepted value.
        boxes.clear();
        CDlgOption dlg;
        dlg.show();
        dlg.Item<QLineEdit>(OptionId::BasisDay)->setText(QString::fromUtf8(c.text));
        Click(dlg, OptionId::Ok);
        // OK closes the dialog only when the day is accepted, so a dialog still visible means a
        // refusal.
        EXPECT_EQ(!dlg.isVisible(), c.accepted);
        EXPECT_EQ(Ini(u"Main"_s, u"bBasisDay"_s), QString::number(c.stored));
        if (!c.accepted) {
            EXPECT_EQ(boxes.lastText(), u"기준일은 0에서 31사이의 숫자입니다."_s);
            // The day must be checked before other options are written; bAllowZero stands for them
            // here. A refused OK must not leave half of the options stored.
            EXPECT_EQ(Ini(u"Main"_s, u"bAllowZero"_s), u"<none>"_s);
        } else {
            EXPECT_EQ(boxes.count(), 0);
        }
    }
}

TEST_F(DlgOptionTest, BalanceCombosOpenOnTheStoredAccount)
{
    QList<AccountChoice> accounts;
    AccountDao::LoadAccountChoices(false, accounts);
    ASSERT_FALSE(accounts.isEmpty());
    const int key = accounts.first().key;
    // The first combo gets a key that is in the account list, the second one that is not, so both
    // outcomes of the lookup show in one dialog.
    iJango1.Set(key);
    iJango2.Set(9999); // deleted since it was chosen
    CDlgOption dlg;
    dlg.show();
    auto* c1 = dlg.Item<QComboBox>(OptionId::Balance1);
    auto* c2 = dlg.Item<QComboBox>(OptionId::Balance2);
    // One row more than there are accounts: the extra one is the "no balance" choice.
    EXPECT_EQ(c1->count(), accounts.size() + 1);
    EXPECT_EQ(c1->currentData().toInt(), key);
    EXPECT_TRUE(c1->currentText().contains(accounts.first().name));
    // An account that cannot be found leaves the combo with no row selected, and OK then stores
    // -1, the same value as for "no balance", in place of 9999.
    EXPECT_EQ(c2->currentIndex(), -1);
    Click(dlg, OptionId::Ok);
    EXPECT_EQ(Ini(u"alice"_s, u"iJango1"_s), QString::number(key));
    EXPECT_EQ(Ini(u"alice"_s, u"iJango2"_s), u"-1"_s);
}

TEST_F(DlgOptionTest, CancelKeepsTheBackupFolderAndFontButNotTheFeeCategory)
{
    test::TempFolder chosen;
    const QString before = backupFolder.Get();
    // Stands in for the folder picker. The folder argument works both ways: it comes in holding
    // the current folder and leaves holding the choice, and true reports that one was made.
    shell.pickFolder = [&](QWidget*, const QString& caption, QString& folder) {
        EXPECT_EQ(caption, u"프로그램 종료시 db를 백업할 폴더를 지정하세요"_s);
        EXPECT_EQ(folder, before);
        folder = chosen.path();
        return true;
    };
    services->desktop.chooseFont = [](QWidget*, QString& name, int& size) {
        name = u"NanumGothic"_s;
        size = 120;
        return true;
    };
    // The fee category: the first low expense category offered.
    QList<ItemDao::ItemEntry> highs, lows;
    // With -1 as the parent the list holds the high categories; with a high category's key it
    // holds the low ones under it.
    ASSERT_TRUE(ItemDao::LoadItemList(0, -1, highs));
    ASSERT_FALSE(highs.isEmpty());
    ASSERT_TRUE(ItemDao::LoadItemList(0, highs.first().key, lows));
    ASSERT_FALSE(lows.isEmpty());
    // The category picker comes up for expenses: the first low category of
    // the first high category is picked.
    QString offered;
    // Runs while the picker is open. The high row is chosen before the low one, because the low
    // list depends on it. The texts are copied before the click on OK closes the picker.
    auto pickFirst = [&](QWidget* w) {
        auto* picker = qobject_cast<CDlgItemModal*>(w);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), u"지출 소분류를 더블클릭하거나, 선택후 확인을 누르세요."_s);
        picker->Page()->HighList()->setCurrentRow(0);
        picker->Page()->LowList()->setCurrentRow(0);
        offered = picker->Page()->HighList()->item(0)->text() + u'-' + picker->Page()->LowList()->item(0)->text();
        QTest::mouseClick(picker->Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
    };

    {
        // A new ledger has a fee category: shown as "high-low".
        const int fee = ItemDao::GetFeeItem();
        ASSERT_GE(fee, 0);
        int highKey = -1;
        QString high, name;
        ItemDao::GetItem(fee, &highKey, &high, &name, nullptr);
        CDlgOption dlg;
        dlg.show();
        EXPECT_EQ(dlg.Item<QLabel>(OptionId::FeeLabel)->text(), high + u'-' + name);
    }
    // Removes the row that holds the fee category, so the next dialog has to show "not set" and a
    // key found there later can only come from the picker.
    ASSERT_TRUE(ExecDML(u"delete from t_version where pkey=2"_s));
    CDlgOption dlg;
    dlg.show();
    EXPECT_EQ(dlg.Item<QLabel>(OptionId::FeeLabel)->text(), u"설정안됨"_s);
    Click(dlg, OptionId::ChooseBackupFolder);
    EXPECT_EQ(dlg.Item<QLabel>(OptionId::BackupFolder)->text(), chosen.path());
    EXPECT_FALSE(dlg.GetDlgItem(OptionId::ChooseFont)->isEnabled());
    dlg.Item<QCheckBox>(OptionId::CustomFont)->setChecked(true);
    EXPECT_TRUE(dlg.GetDlgItem(OptionId::ChooseFont)->isEnabled());
    Click(dlg, OptionId::ChooseFont);
    EXPECT_EQ(dlg.fontName(), u"NanumGothic"_s);
    // Has to be registered before the click, which does not return until the picker is closed.
    OnNextModal(pickFirst, &dlg);
    Click(dlg, OptionId::FeeCategory);
    // Still empty if the picker never came up, in which case the checks below would mean nothing.
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered, highs.first().name + u'-' + lows.first().name);
    EXPECT_EQ(dlg.Item<QLabel>(OptionId::FeeLabel)->text(), offered);
    Click(dlg, OptionId::Cancel);

    EXPECT_EQ(backupFolder.Get(), before);
    // The box was ticked and a font chosen, yet the key is missing altogether: Cancel writes no
    // font setting, not even a "0".
    EXPECT_EQ(Ini(u"main"_s, u"isCustomFont"_s), u"<none>"_s);
    EXPECT_EQ(ItemDao::GetFeeItem(), lows.first().key); // stored at once
    // The ledger is closed first, so that the query below reads the file on its own and shows what
    // was really saved.
    GetDB()->Close();
    EXPECT_EQ(Sqlite(LedgerPath(u"alice"_s), u"select name from t_version where pkey=2"_s),
              QString::number(lows.first().key));
}

TEST_F(DlgOptionTest, FontIsStoredOnOkAndSwitchedOffWhenUnticked)
{
    services->desktop.chooseFont = [](QWidget*, QString& name, int& size) {
        name = u"NanumGothic"_s;
        size = 105;
        return true;
    };
    {
        CDlgOption dlg;
        dlg.show();
        dlg.Item<QCheckBox>(OptionId::CustomFont)->setChecked(true);
        Click(dlg, OptionId::ChooseFont);
        Click(dlg, OptionId::Ok);
    }
    EXPECT_EQ(Ini(u"main"_s, u"isCustomFont"_s), u"1"_s);
    EXPECT_EQ(Ini(u"main"_s, u"fontName"_s), u"NanumGothic"_s);
    EXPECT_EQ(Ini(u"main"_s, u"fontSize"_s), u"105"_s);
    {
        // A new dialog takes its state from the settings, so the ticked box shows that the font
        // choice was read back.
        CDlgOption dlg;
        dlg.show();
        EXPECT_TRUE(dlg.Item<QCheckBox>(OptionId::CustomFont)->isChecked());
        EXPECT_TRUE(dlg.GetDlgItem(OptionId::ChooseFont)->isEnabled());
        dlg.Item<QCheckBox>(OptionId::CustomFont)->setChecked(false);
        Click(dlg, OptionId::Ok);
    }
    // Unticking changes only the flag; the font name stays stored beside it.
    EXPECT_EQ(Ini(u"main"_s, u"isCustomFont"_s), u"0"_s);
    EXPECT_EQ(Ini(u"main"_s, u"fontName"_s), u"NanumGothic"_s);
}

TEST_F(DlgOptionTest, OpenShowsTheStoredBackupFolderNotTheUnconfirmedOne)
{
    test::TempFolder stored;
    backupFolder.Set(stored.path());
    QList<QUrl> opened;
    // Records the address instead of opening anything, so the list's size counts how often the
    // button really opened a folder.
    shell.openUrl = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    shell.pickFolder = [](QWidget*, const QString&, QString& folder) {
        folder = u"/somewhere/else"_s;
        return true;
    };
    CDlgOption dlg;
    dlg.show();
    Click(dlg, OptionId::ChooseBackupFolder);
    Click(dlg, OptionId::OpenBackupFolder);
    // ASSERT, because the next line reads the first element and must not run on an empty list.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), stored.path()); // not the unconfirmed choice
    // A stored folder that no longer exists is not opened.
    backupFolder.Set(stored.path() + u"/gone"_s);
    // The setting was changed while the dialog was open, so the button has to read it at the click
    // and not when the dialog was made. The count staying at 1 shows that nothing more was opened.
    Click(dlg, OptionId::OpenBackupFolder);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(DlgOptionTest, PaletteButtonOpensThePaletteEditor)
{
    CDlgOption dlg;
    dlg.show();
    bool seen = false;
    OnNextModal(
        [&](QWidget* w) {
            // The cast gives null for any other kind of window, so seen becomes true only for the
            // palette editor. Escape then closes it, which lets the click below return.
            seen = qobject_cast<CChangeColorDlg*>(w) != nullptr;
            QTest::keyClick(w, Qt::Key_Escape);
        },
        &dlg);
    Click(dlg, OptionId::Palette);
    EXPECT_TRUE(seen);
    // Escape ends the palette editor alone; the options dialog under it stays open.
    EXPECT_TRUE(dlg.isVisible());
}
