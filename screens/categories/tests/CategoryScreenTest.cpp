// The category page, panel and picker as a user drives them, the property
// box, the quick-pick and move-to menus, and the suggestions index kept in
// step with every edit.

#include "screens/categories/DlgInput2.h"
#include "screens/categories/DlgItem.h"
#include "screens/categories/DlgItemEmb.h"
#include "screens/categories/DlgItemModal.h"
#include "screens/common/Fillers.h"
#include "screens/entry/DlgAddInput.h"
#include "screens/entry/DlgTransfer.h"
#include "screens/login/tests/LoginTestFixture.h"
#include "screens/options/DlgOption.h"
#include "testsupport/ListClicks.h"
#include "testsupport/ScreenFit.h"

#include "DB/AccountDao.h"
#include "DB/ItemDao.h"
#include "DB/SqlWrapper.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "controls/SmallControls.h"
#include "controls/SmallDialogs.h"
#include "core/IniFile.h"
#include "core/Settings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::ClickListRow;
using sorami::test::DoubleClickListRow;
using sorami::test::LoginDialogTest;

namespace {

void Click(QWidget& d, ControlId id)
{
    auto* b = d.findChild<QPushButton*>(id.Name());
    ASSERT_NE(b, nullptr) << id.Number();
    QTest::mouseClick(b, Qt::LeftButton);
}

QStringList Texts(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList Suggested(const QString& text, int type)
{
    QStringList out;
    for (const auto& m : FindItemAutoComp(text, type))
        out << m.text();
    return out;
}

} // namespace

class CategoryScreenTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
        test::ScriptedMessageBox quiet;
        ASSERT_TRUE(GetDB()->OpenUserDb(u"alice"_s, QString(), HashPassword(u"pass1"_s)));
        ASSERT_TRUE(ExecDML(u"delete from t_item"_s));
        ClearItemAutoComp();
        // The entry and options dialogs offer the picker.
        services.Register(screens::RegisterCategoryScreens);
        // The name box answers from the script.
        services->desktop.askText = [this](QWidget*, const QString& title, bool, QString& text) {
            asked << title;
            if (names.isEmpty())
                return false;
            text = names.takeFirst();
            return true;
        };
    }
    void TearDown() override
    {
        ClearItemAutoComp();
        LoginDialogTest::TearDown();
    }
    QString Cli(const QString& sql) { return Sqlite(LedgerPath(u"alice"_s), sql); }
    // Adds a low category through the property box.
    void AddLow(CDlgItemEmb& page, const QString& name, const QString& words = QString(), int choice = 0)
    {
        OnNextModal([=](QWidget* w) {
            auto* d = qobject_cast<CDlgInput2*>(w);
            ASSERT_NE(d, nullptr);
            d->Item<QLineEdit>(Input2Id::Name)->setText(name);
            d->Item<QLineEdit>(Input2Id::Words)->setText(words);
            d->Item<QComboBox>(Input2Id::Property)->setCurrentIndex(choice);
            QTest::mouseClick(d->Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
        });
        Click(page, ItemEmbId::AddLow);
    }

    // The categories panel filling a host of a small main window's size.
    static std::unique_ptr<QWidget> HostedPanel(CDlgItem*& panel)
    {
        auto host = std::make_unique<QWidget>();
        host->resize(720, 460);
        panel = new CDlgItem(host.get());
        panel->setGeometry(host->rect());
        host->show();
        QCoreApplication::processEvents();
        return host;
    }

    QStringList names;
    QStringList asked;
};

TEST_F(CategoryScreenTest, AddChangeAndDeleteKeepListsLedgerAndSuggestionsInStep)
{
    CDlgItemEmb page(0, false);
    page.show();
    // A low category needs a high one first.
    Click(page, ItemEmbId::AddLow);
    EXPECT_EQ(boxes.lastText(), u"지출 대분류를 먼저 선택하세요.."_s);

    names << u"식비"_s << u"교통"_s;
    Click(page, ItemEmbId::AddHigh);
    Click(page, ItemEmbId::AddHigh);
    EXPECT_EQ(asked.first(), u"지출 대분류 이름을 입력하세요."_s);
    EXPECT_EQ(Texts(page.HighList()), (QStringList{u"식비"_s, u"교통"_s}));
    EXPECT_EQ(page.HighList()->currentRow(), 1);
    EXPECT_EQ(page.LowList()->count(), 0);
    EXPECT_EQ(Cli(u"select group_concat(it_name || it_order, ',') from t_item where it_highkey=-1"_s), u"식비0,교통1"_s);

    page.HighList()->setCurrentRow(0);
    AddLow(page, u"외식"_s, u"라면, 커피"_s, 1);
    AddLow(page, u"장보기"_s);
    AddLow(page, u"간식"_s);
    EXPECT_EQ(Texts(page.LowList()), (QStringList{u"외식"_s, u"장보기"_s, u"간식"_s}));
    EXPECT_EQ(Cli(u"select it_prop || '|' || it_memo from t_item where it_name='외식'"_s), u"7|라면, 커피"_s);
    // Entered into the expense suggestions (type 1) at once.
    EXPECT_EQ(Suggested(u"커피"_s, 1), QStringList{u"식비 > 외식"_s});

    // Renaming the low category: the new name and words are found at once,
    // the old ones no longer.
    page.LowList()->setCurrentRow(0);
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CDlgInput2*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Item<QLineEdit>(Input2Id::Name)->text(), u"외식"_s);
        EXPECT_EQ(d->Item<QComboBox>(Input2Id::Property)->currentText(), u"고정 지출"_s);
        d->Item<QLineEdit>(Input2Id::Name)->setText(u"바깥밥"_s);
        d->Item<QLineEdit>(Input2Id::Words)->setText(u"짜장"_s);
        QTest::mouseClick(d->Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
    });
    Click(page, ItemEmbId::ModifyLow);
    EXPECT_EQ(Texts(page.LowList()).first(), u"바깥밥"_s);
    EXPECT_EQ(Suggested(u"짜장"_s, 1), QStringList{u"식비 > 바깥밥"_s});
    EXPECT_TRUE(Suggested(u"커피"_s, 1).isEmpty());
    EXPECT_TRUE(Suggested(u"외식"_s, 1).isEmpty());
    // Renaming the high category: its children are shown under the new name.
    page.HighList()->setCurrentRow(0);
    names << u"먹거리"_s;
    Click(page, ItemEmbId::ModifyHigh);
    EXPECT_EQ(asked.last(), u"수정.."_s);
    EXPECT_EQ(Suggested(u"짜장"_s, 1), QStringList{u"먹거리 > 바깥밥"_s});

    // Deleting the last of three low categories selects the new last one.
    page.LowList()->setCurrentRow(2);
    boxes.answer(IDYES);
    Click(page, ItemEmbId::DeleteLow);
    EXPECT_EQ(boxes.lastText(), u"간식\n\n이 소분류로 입력했던 거래는 분류가 보이지 않게됩니다.\n\n정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(page.LowList()->currentRow(), 1);
    // Deleting the high category takes its children, also out of the index.
    page.HighList()->setCurrentRow(0);
    boxes.answer(IDYES);
    Click(page, ItemEmbId::DeleteHigh);
    EXPECT_EQ(boxes.lastText(), u"먹거리\n\n정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(Texts(page.HighList()), QStringList{u"교통"_s});
    EXPECT_EQ(page.LowList()->count(), 0);
    EXPECT_TRUE(Suggested(u"짜장"_s, 1).isEmpty());
    EXPECT_EQ(Cli(u"select count(*) from t_item"_s), u"1"_s);

    // Nothing selected: the message.
    page.LowList()->setCurrentRow(-1);
    boxes.clear();
    Click(page, ItemEmbId::ModifyLow);
    Click(page, ItemEmbId::DeleteLow);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(), u"항목이 선택되지 않았습니다."_s);
}

TEST_F(CategoryScreenTest, NamesTheCategoryFileCannotCarryAreRefusedWhenTyped)
{
    CDlgItemEmb page(1, false);
    page.show();
    // The high name box asks again after the message; then the user gives up.
    names << u"#주석"_s << u"탭\t이름"_s;
    Click(page, ItemEmbId::AddHigh);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"# 이나 [ 로 시작할 수 없습니다"_s));
    EXPECT_EQ(page.HighList()->count(), 0);
    names << u"급여"_s;
    Click(page, ItemEmbId::AddHigh);
    // The property box stays open on a bad name.
    OnNextModal([this](QWidget* w) {
        auto* d = qobject_cast<CDlgInput2*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), u"수입 소분류 입력"_s);
        QStringList choices;
        for (int i = 0; i < d->Item<QComboBox>(Input2Id::Property)->count(); ++i)
            choices << d->Item<QComboBox>(Input2Id::Property)->itemText(i);
        EXPECT_EQ(choices, (QStringList{u"단순 수입"_s, u"투자 수입"_s, u"수입 제외"_s}));
        d->Item<QLineEdit>(Input2Id::Name)->setText(u" 앞공백"_s);
        QTest::mouseClick(d->Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(boxes.lastText().contains(u"공백"_s));
        Shot(d, u"DlgInput2"_s);
        QTest::mouseClick(d->Item<QPushButton>(CDialog::IDCANCEL), Qt::LeftButton);
    });
    Click(page, ItemEmbId::AddLow);
    EXPECT_EQ(page.LowList()->count(), 0);
}

// A high category's name is its own within its kind: adding or renaming to
// one the kind has already is refused and asked again; the other kinds'
// names and stored twins do not stand in the way.
TEST_F(CategoryScreenTest, AHighCategoryNameTakenInItsKindIsAskedAgain)
{
    ASSERT_TRUE(ItemDao::InsertItem(0, u"식비"_s, nullptr, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"교통"_s, nullptr, 1, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"기타"_s, nullptr, 2, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"기타"_s, nullptr, 3, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(1, u"급여"_s, nullptr, 0, -1, -1, QString()));
    CDlgItemEmb page(0, false);
    page.show();
    auto highs = [&] { return Cli(u"select group_concat(it_name, ',') from (select it_name from t_item where "
                                  "it_highkey=-1 and it_isincome=0 order by it_key)"_s); };
    const QString taken = u"같은 이름이 이미 있습니다: %1\n\n다른 이름을 입력하세요."_s;

    names << u"식비"_s << u" 교통"_s; // then the user gives up
    Click(page, ItemEmbId::AddHigh);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].text, taken.arg(u"식비"_s));
    EXPECT_TRUE(boxes.shown()[1].text.contains(u"공백"_s)); // a blank at the start: the file's rule
    EXPECT_EQ(highs(), u"식비,교통,기타,기타"_s);
    boxes.clear();
    names << u"교통"_s << u"급여"_s; // 급여 is an income name
    Click(page, ItemEmbId::AddHigh);
    EXPECT_EQ(boxes.lastText(), taken.arg(u"교통"_s));
    EXPECT_EQ(highs(), u"식비,교통,기타,기타,급여"_s);

    // Renaming 교통 to 식비: asked again, then given up.
    boxes.clear();
    page.HighList()->setCurrentRow(1);
    names << u"식비"_s;
    Click(page, ItemEmbId::ModifyHigh);
    EXPECT_EQ(boxes.lastText(), taken.arg(u"식비"_s));
    // A stored twin keeps its name, or takes a new one.
    boxes.clear();
    page.HighList()->setCurrentRow(3);
    names << u"기타"_s;
    Click(page, ItemEmbId::ModifyHigh);
    names << u"기타2"_s;
    Click(page, ItemEmbId::ModifyHigh);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(highs(), u"식비,교통,기타,기타2,급여"_s);
}

TEST_F(CategoryScreenTest, PropertyChoicesByKindAndTheDefaultChoice)
{
    const struct {
        int kind;
        int property;
        const char16_t* caption;
        QList<int> codes;
        int selected;
    } cases[] = {
        {0, 8, u"지출 소분류 입력", {2, 7, 8, 3, 4, 9}, 2},
        {0, 5, u"지출 소분류 입력", {2, 7, 8, 3, 4, 9}, 0},
        {1, 10, u"수입 소분류 입력", {0, 1, 10}, 2},
        {2, -1, u"이체 소분류 입력", {5, 6, 11}, 0},
        {7, 11, u"이체 소분류 입력", {5, 6, 11}, 2},
    };
    for (const auto& c : cases) {
        CDlgInput2 d(c.kind, u"이름"_s, c.property, QString());
        d.show();
        EXPECT_EQ(d.windowTitle(), QString::fromUtf16(c.caption));
        auto* combo = d.Item<QComboBox>(Input2Id::Property);
        QList<int> codes;
        for (int i = 0; i < combo->count(); ++i)
            codes << combo->itemData(i).toInt();
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(combo->currentIndex(), c.selected) << c.kind << "/" << c.property;
    }
}

TEST_F(CategoryScreenTest, MovesSortAndTheMoveMenu)
{
    int high = -1, other = -1, key = -1;
    ASSERT_TRUE(ItemDao::InsertItem(0, u"생활"_s, &high, 0, -1, -1, QString()));
    for (const char16_t* n : {u"다", u"가", u"나", u"가"})
        ASSERT_TRUE(ItemDao::InsertItem(0, QString::fromUtf16(n), &key, 0, high, -1, QString()));
    CDlgItemEmb page(0, false);
    page.show();
    const QStringList before = Texts(page.LowList());
    // Top on the first and bottom on the last entry: nothing written.
    page.LowList()->setCurrentRow(0);
    Click(page, ItemEmbId::LowTop);
    page.LowList()->setCurrentRow(3);
    Click(page, ItemEmbId::LowBottom);
    EXPECT_EQ(Texts(page.LowList()), before);
    EXPECT_EQ(Cli(u"select group_concat(it_order, '') from t_item where it_highkey>=0"_s), u"0000"_s);
    // Up and down move one place and store the whole list's order.
    page.LowList()->setCurrentRow(1);
    Click(page, ItemEmbId::LowUp);
    EXPECT_EQ(Texts(page.LowList()), (QStringList{u"가"_s, u"다"_s, u"나"_s, u"가"_s}));
    EXPECT_EQ(page.LowList()->currentRow(), 0);

    // The sort: ordinal, stable (the two 가 keep their order).
    const int firstGa = ListWidgetData(page.LowList(), 0);
    boxes.answer(IDCANCEL);
    Click(page, ItemEmbId::SortLows);
    EXPECT_EQ(Texts(page.LowList()), (QStringList{u"가"_s, u"다"_s, u"나"_s, u"가"_s}));
    boxes.answer(IDOK);
    Click(page, ItemEmbId::SortLows);
    EXPECT_EQ(boxes.lastText(), u"모든 소분류를 이름 순으로 한번에 소트하겠니까?"_s);
    EXPECT_EQ(Texts(page.LowList()), (QStringList{u"가"_s, u"가"_s, u"나"_s, u"다"_s}));
    EXPECT_EQ(ListWidgetData(page.LowList(), 0), firstGa);
    EXPECT_EQ(Cli(u"select group_concat(it_name || it_order, ',') from (select * from t_item where it_highkey>=0 "
                  "order by it_order)"_s),
              u"가0,가1,나2,다3"_s);

    // One high category: the move only tells.
    page.LowList()->setCurrentRow(3);
    Click(page, ItemEmbId::MoveToHigh);
    EXPECT_EQ(boxes.lastText(), u"대분류가 두개이상이어야 다른 대분류로 이동이 될걸요.."_s);
    ASSERT_TRUE(ItemDao::InsertItem(0, u"취미"_s, &other, 1, -1, -1, QString()));
    page.Refresh();
    page.LowList()->setCurrentRow(3);
    QList<screens::PopupMenuEntry> offered;
    shell.popupMenuAt = [&](QWidget*, const QList<screens::PopupMenuEntry>& entries, const QPoint&) {
        offered = entries;
        return entries.first().id;
    };
    Click(page, ItemEmbId::MoveToHigh);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.first().text, u"취미 (의 하위분류로 이동하기)"_s);
    EXPECT_EQ(Texts(page.LowList()), (QStringList{u"가"_s, u"가"_s, u"나"_s}));
    EXPECT_EQ(Cli(u"select it_highkey from t_item where it_name='다'"_s), QString::number(other));
}

TEST_F(CategoryScreenTest, PanelTabsShowEachKind)
{
    int key = -1;
    ASSERT_TRUE(ItemDao::InsertItem(1, u"급여"_s, &key, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(1, u"월급"_s, nullptr, 0, key, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"식비"_s, &key, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"외식"_s, nullptr, 0, key, -1, QString()));
    CDlgItem* panel = nullptr;
    const auto host = HostedPanel(panel);
    EXPECT_EQ(Texts(panel->Page(0)->HighList()), QStringList{u"식비"_s});
    Shot(host.get(), u"DlgItem"_s);
    panel->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(panel->Page(1)->isVisible());
    EXPECT_EQ(Texts(panel->Page(1)->LowList()), QStringList{u"월급"_s});
    EXPECT_EQ(panel->Tabs()->tabText(2), u"이체 항목 관리"_s);
    Shot(host.get(), u"DlgItem_income"_s);
}

TEST_F(CategoryScreenTest, PickerRemembersTheHighCategoryPerKindAndKeepsEditsAfterCancel)
{
    int food = -1, fun = -1, pay = -1, bonus = -1, low = -1;
    ASSERT_TRUE(ItemDao::InsertItem(0, u"식비"_s, &food, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"외식"_s, &low, 0, food, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"취미"_s, &fun, 1, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(1, u"급여"_s, &pay, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(1, u"상여"_s, &bonus, 1, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(1, u"연말"_s, &low, 0, bonus, -1, QString()));

    {
        CDlgItemModal picker(1);
        picker.show();
        EXPECT_EQ(picker.windowTitle(), u"수입 소분류를 더블클릭하거나, 선택후 확인을 누르세요."_s);
        // A high category but no low one: the message, the picker stays.
        picker.Page()->HighList()->setCurrentRow(0);
        Click(picker, ItemModalId::Ok);
        EXPECT_EQ(boxes.lastText(), u"수입 소분류가 선택되지 않았습니다."_s);
        EXPECT_TRUE(picker.isVisible());
        picker.Page()->HighList()->setCurrentRow(1);
        picker.Page()->LowList()->setCurrentRow(0);
        Shot(&picker, u"DlgItemModal"_s);
        // A double-click on a low category confirms at once.
        QListWidget* lows = picker.Page()->LowList();
        Q_EMIT lows->itemDoubleClicked(lows->item(0));
        EXPECT_EQ(picker.result(), int(CDialog::IDOK));
        EXPECT_EQ(picker.highKey, bonus);
        EXPECT_EQ(picker.lowName, u"연말"_s);
    }
    EXPECT_EQ(IniReadInt(GetSettingsFilePath(), u"alice"_s, u"lastitem1"_s, -9), bonus);
    {
        CDlgItemModal income(1);
        income.show();
        EXPECT_EQ(income.Page()->HighList()->currentRow(), 1);
        EXPECT_EQ(Texts(income.Page()->LowList()), QStringList{u"연말"_s});
        CDlgItemModal expense(0);
        expense.show();
        EXPECT_EQ(expense.Page()->HighList()->currentRow(), 0);
        // Adding a category in the picker and cancelling keeps it.
        names << u"교통"_s;
        Click(*expense.Page(), ItemEmbId::AddHigh);
        Click(expense, ItemModalId::Cancel);
        EXPECT_EQ(expense.result(), int(CDialog::IDCANCEL));
    }
    EXPECT_EQ(Cli(u"select count(*) from t_item where it_name='교통' and it_highkey=-1"_s), u"1"_s);
    EXPECT_EQ(IniReadInt(GetSettingsFilePath(), u"alice"_s, u"lastitem0"_s, -9), -9);
}

// The picker every entry dialog and the batch re-categorise open fits a
// screen of 800x600 with nothing cut, its OK and cancel buttons included.
TEST_F(CategoryScreenTest, ThePickerFitsAScreenOf800x600WithNothingCut)
{
    int food = -1;
    ASSERT_TRUE(ItemDao::InsertItem(0, u"식비"_s, &food, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"외식"_s, nullptr, 0, food, -1, QString()));
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        CDlgItemModal picker(kind);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        test::ExpectFitsASmallScreen(&picker);
        // The page's own buttons keep their words whole.
        for (QPushButton* b : picker.Page()->findChildren<QPushButton*>()) {
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text().section(u'\n', 0, 0)));
        }
        if (kind == 0)
            Shot(&picker, u"DlgItemModal-800x600"_s);
    }
}

TEST_F(CategoryScreenTest, QuickMenuListsTheMostUsedThenColumnsByHighCategory)
{
    int key = -1;
    QList<int> lows;
    for (int h = 0; h < 3; ++h) {
        int high = -1;
        ASSERT_TRUE(ItemDao::InsertItem(0, u"대%1"_s.arg(h), &high, h, -1, -1, QString()));
        for (int l = 0; l < 7; ++l) {
            ASSERT_TRUE(ItemDao::InsertItem(0, u"소%1-%2"_s.arg(h).arg(l), &key, l, high, -1, QString()));
            lows << key;
        }
    }
    QPoint at;
    int picked = -1;
    QList<screens::PopupMenuEntry> shown;
    shell.popupMenuAt = [&](QWidget*, const QList<screens::PopupMenuEntry>& entries, const QPoint& p) {
        shown = entries;
        at = p;
        return 0;
    };
    EXPECT_FALSE(ItemDao::ShowQuickItemMenu(&picked, 0, QPoint(5, 6)));
    EXPECT_EQ(boxes.lastText(), u"빠른 항목 선택 메뉴는 한 번이라도 거래를 입력한 후에 나옵니다."_s);
    EXPECT_TRUE(shown.isEmpty());

    for (int i = 0; i < lows.size(); ++i)
        for (int n = 0; n <= i; ++n)
            ASSERT_TRUE(ItemDao::IncrementUse(lows[i], -1, 2));
    EXPECT_FALSE(ItemDao::ShowQuickItemMenu(&picked, 0, QPoint(5, 6)));
    EXPECT_EQ(at, QPoint(5, 6));
    ASSERT_EQ(shown.size(), 1 + 15 + 3 + 21);
    EXPECT_EQ(shown[0].text, u"사용횟수 순으로"_s);
    EXPECT_TRUE(shown[0].grayed && shown[0].highlighted);
    EXPECT_EQ(shown[1].text, u"&0 소2-6"_s);
    EXPECT_EQ(shown[1].id, lows.last() + 1);
    EXPECT_EQ(shown[15].text, u"&14 소0-6"_s);
    // The grouped part: a column from its first row, and every 16 rows.
    EXPECT_TRUE(shown[16].columnBreak);
    EXPECT_EQ(shown[16].text, u"대0"_s);
    EXPECT_TRUE(shown[16].grayed);
    EXPECT_EQ(shown[17].text, u"&A 소0-0"_s);
    EXPECT_TRUE(shown[16 + 16].columnBreak);
    int breaks = 0;
    for (const auto& e : shown)
        breaks += e.columnBreak;
    EXPECT_EQ(breaks, 2);
    // A pick gives the key.
    shell.popupMenuAt = [&](QWidget*, const QList<screens::PopupMenuEntry>& entries, const QPoint&) {
        return entries[17].id;
    };
    EXPECT_TRUE(ItemDao::ShowQuickItemMenu(&picked, 0, QPoint()));
    EXPECT_EQ(picked, lows.first());
}

// Every list of expense categories, driven by the mouse: a click on a high
// category lists its low categories at once, whichever row was current
// before; the panel's page and the picker of every window that opens one.
TEST_F(CategoryScreenTest, AClickOnAHighCategoryListsItsLowCategoriesInEveryList)
{
    int food = -1, travel = -1;
    ASSERT_TRUE(ItemDao::InsertItem(0, u"식비"_s, &food, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"외식"_s, nullptr, 0, food, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"장보기"_s, nullptr, 1, food, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"교통"_s, &travel, 1, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"버스"_s, nullptr, 0, travel, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(0, u"택시"_s, nullptr, 1, travel, -1, QString()));
    _tagAccount wallet;
    wallet.name = u"지갑"_s;
    int walletKey = -1;
    ASSERT_TRUE(AccountDao::InsertAccount(walletKey, wallet));

    // Clicks each high category in turn and reads the low list each time.
    auto clickHighs = [](CDlgItemEmb* page, const QString& host) {
        SCOPED_TRACE(host.toStdString());
        ClickListRow(page->HighList(), 0);
        EXPECT_EQ(Texts(page->LowList()), (QStringList{u"외식"_s, u"장보기"_s}));
        ClickListRow(page->HighList(), 1);
        EXPECT_EQ(Texts(page->LowList()), (QStringList{u"버스"_s, u"택시"_s}));
    };
    // In a picker: the clicks, then a double click on 택시 picks it.
    auto pickByMouse = [&](const QString& host) {
        OnNextModal([&, host](QWidget* w) {
            auto* picker = qobject_cast<CDlgItemModal*>(w);
            ASSERT_NE(picker, nullptr) << host.toStdString();
            clickHighs(picker->Page(), host);
            if (picker->Page()->LowList()->count() == 2)
                DoubleClickListRow(picker->Page()->LowList(), 1);
            if (picker->isVisible())
                picker->reject();
        });
    };

    {
        CDlgItem* panel = nullptr;
        const auto host = HostedPanel(panel);
        clickHighs(panel->Page(0), u"항목코드"_s);
    }
    {
        CDlgTransfer entry(1, -1);
        entry.show();
        pickByMouse(u"거래 입력"_s);
        Click(entry, TransferId::PickItem);
        EXPECT_EQ(entry.Item<QLineEdit>(TransferId::HighItem)->text() + u'>' + entry.Item<QLineEdit>(TransferId::LowItem)->text(), u"교통>택시"_s);
    }
    {
        CDlgAddInput tpl(1, _tagTransfer(), false);
        tpl.show();
        pickByMouse(u"자주쓰는 거래"_s);
        Click(tpl, AddInputId::PickItem);
        EXPECT_EQ(tpl.Item<QLineEdit>(AddInputId::ItemText)->text(), u"교통>택시"_s);
    }
    {
        screens::CDlgOption options;
        options.show();
        pickByMouse(u"수수료 항목"_s);
        Click(options, screens::OptionId::FeeCategory);
        EXPECT_EQ(options.Item<QLabel>(screens::OptionId::FeeLabel)->text(), u"교통-택시"_s);
    }
}

// The name boxes (대분류 추가, 소분류 입력) open centred on the category page
// that asked, where it lies inside its window.
TEST_F(CategoryScreenTest, NameBoxesOpenCentredOnThePageThatAsked)
{
    QWidget window;
    window.setGeometry(120, 90, 900, 600);
    auto* page = new CDlgItemEmb(0, false, &window);
    page->setGeometry(60, 40, 780, 520);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint pageCentre = QRect(page->mapToGlobal(QPoint(0, 0)), page->size()).center();
    auto centredOnPage = [&](QWidget* box) {
        const QPoint c = box->frameGeometry().center();
        EXPECT_LE((c - pageCentre).manhattanLength(), 2)
            << box->windowTitle().toStdString() << " at " << c.x() << "," << c.y() << ", page centre " << pageCentre.x()
            << "," << pageCentre.y();
    };

    // 대분류 추가: the one-line input box itself.
    services->desktop.askText = nullptr;
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CDlgInput*>(w);
        ASSERT_NE(d, nullptr);
        centredOnPage(d);
        d->Edit()->setText(u"식비"_s);
        QTest::mouseClick(d->Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
    });
    Click(*page, ItemEmbId::AddHigh);
    ASSERT_EQ(Texts(page->HighList()), QStringList{u"식비"_s});

    // 소분류 입력.
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CDlgInput2*>(w);
        ASSERT_NE(d, nullptr);
        centredOnPage(d);
        QTest::mouseClick(d->Item<QPushButton>(CDialog::IDCANCEL), Qt::LeftButton);
    });
    Click(*page, ItemEmbId::AddLow);
}
