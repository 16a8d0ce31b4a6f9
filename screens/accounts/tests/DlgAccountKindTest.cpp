// The account kinds page: the default name from the chosen type, add and
// its stored order, change, delete and its selection, the arrows, and the
// messages for an empty name and no selection.

#include "screens/accounts/DlgAccountKind.h"
#include "screens/accounts/tests/AccountScreenFixture.h"

#include "controls/DbListCtrl.h"
#include "controls/ListHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::AccountScreenTest;

namespace {
// Presses the real button, so the constructor's signal wiring is tested together with the handler.
void Click(CDialog& d, AccountKindId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }
}

class DlgAccountKindTest : public AccountScreenTest {
protected:
    // Joins each name with its stored order, such as 은행0,신용1, read from the ledger file and not
    // from the page's list.
    QString Order() { return Cli(u"select group_concat(at_name || at_order, ',') from (select * from t_acctype order by at_order)"_s); }
};

TEST_F(DlgAccountKindTest, ChoosingACardOrBankTypeFillsAnEmptyName)
{
    CDlgAccountKind page;
    page.show();
    auto* name = page.Item<QLineEdit>(AccountKindId::Name);
    auto* type = page.Item<QComboBox>(AccountKindId::Type);
    // Codes 2, 3 and 4 supply a default name, 1 and 0 leave the field empty, and a name already
    // typed stays even for code 2.
    const struct {
        QString typed;
        int type;
        QString after;
    } cases[] = {
        {QString(), 2, u"신용카드"_s}, {QString(), 3, u"체크카드"_s}, {QString(), 4, u"통장(계좌)"_s},
        {QString(), 1, QString()},     {QString(), 0, QString()},    {u"우리카드"_s, 2, u"우리카드"_s},
    };
    for (const auto& c : cases) {
        page.List()->ClearSelection();
        name->setText(c.typed);
        type->setCurrentIndex(c.type);
        // setCurrentIndex does not emit activated, so the user's choice is imitated by hand.
        Q_EMIT type->activated(c.type);
        EXPECT_EQ(name->text(), c.after) << c.type;
    }
}

TEST_F(DlgAccountKindTest, AddChangeDeleteAndMove)
{
    CDlgAccountKind page;
    page.show();
    ASSERT_EQ(page.List()->GetItemCount(), 4);
    // Empty name: refused.
    page.Item<QLineEdit>(AccountKindId::Name)->clear();
    Click(page, AccountKindId::Add);
    EXPECT_EQ(boxes.lastText(), u"이름이 비었습니다.."_s);
    EXPECT_EQ(page.List()->GetItemCount(), 4);

    page.Item<QLineEdit>(AccountKindId::Name)->setText(u"증권"_s);
    page.Item<QComboBox>(AccountKindId::Type)->setCurrentIndex(0);
    Click(page, AccountKindId::Add);
    ASSERT_EQ(page.List()->GetItemCount(), 5);
    EXPECT_EQ(page.List()->GetItemText(4, 1), u"수입/지출 사용안함"_s);
    EXPECT_EQ(page.List()->GetSelectedRows(), QList<int>{4});
    // The four fixture kinds hold orders 0 to 3, so the added one lands on 4.
    EXPECT_EQ(Order(), u"은행0,신용1,체크2,현금3,증권4"_s);

    // Selecting a row shows it; change it.
    SelectListRow(page.List(), 1, true);
    EXPECT_EQ(page.Item<QLineEdit>(AccountKindId::Name)->text(), u"신용"_s);
    // Index 2 is the credit card code the fixture stored, as combo indexes equal type codes.
    EXPECT_EQ(page.Item<QComboBox>(AccountKindId::Type)->currentIndex(), 2);
    page.Item<QLineEdit>(AccountKindId::Name)->setText(u"카드"_s);
    Click(page, AccountKindId::Modify);
    EXPECT_EQ(page.List()->GetItemText(1, 0), u"카드"_s);
    // The 2 after the name is the type code: selecting the row loaded it into the combo, and
    // Modify wrote it back unchanged.
    EXPECT_EQ(Cli(u"select at_name || at_type from t_acctype where at_key=%1"_s.arg(credit)), u"카드2"_s);

    // The first row cannot go up: nothing written.
    SelectListRow(page.List(), 0, true);
    Click(page, AccountKindId::Up);
    EXPECT_EQ(Order(), u"은행0,카드1,체크2,현금3,증권4"_s);
    Click(page, AccountKindId::Down);
    // The selection follows the moved kind from row 0 to row 1, so a further click would move the
    // same kind.
    EXPECT_EQ(page.List()->GetSelectedRows(), QList<int>{1});
    EXPECT_EQ(Order(), u"카드0,은행1,체크2,현금3,증권4"_s);

    // Delete: the same position, or the new last row after the last.
    SelectListRow(page.List(), 4, true);
    // The answer has to be queued first, because the confirmation opens and closes within the
    // click.
    boxes.answer(IDYES);
    Click(page, AccountKindId::Delete);
    EXPECT_EQ(boxes.lastText(), u"증권\n\n정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(page.List()->GetSelectedRows(), QList<int>{3});
    SelectListRow(page.List(), 1, true);
    boxes.answer(IDYES);
    Click(page, AccountKindId::Delete);
    EXPECT_EQ(page.List()->GetSelectedRows(), QList<int>{1});
    // Before this delete the rows are 카드, 은행, 체크, 현금; removing row 1 brings 체크 up into it.
    EXPECT_EQ(page.List()->GetItemText(1, 0), u"체크"_s);

    page.List()->ClearSelection();
    // Drops the earlier confirmations, so the count below covers just the three clicks that
    // follow.
    boxes.clear();
    Click(page, AccountKindId::Modify);
    Click(page, AccountKindId::Delete);
    Click(page, AccountKindId::Up);
    // One message per button: Modify and Delete ask for the selected row themselves, while Up gets
    // its message through MoveListRow.
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.lastText(), u"항목이 선택되지 않았습니다.."_s);
    Shot(&page, u"DlgAccountKind"_s);
}
