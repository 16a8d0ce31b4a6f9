// Frequent entries in the entry dialog and the template editor in its three
// uses: titles offered, unticked fields, the per-type account rules, the
// length limit with quotes, failures that keep the editor open, applying a
// template (date and -1 fields untouched), F1-F10 and Up/Down, and the list
// order written all or nothing.

#include "screens/entry/tests/EntryFixture.h"

#include "screens/Services.h"
#include "screens/ScreenRegistry.h"

#include "DB/InputDao.h"
#include "core/Amount.h"

#include <QCheckBox>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace sorami;
using namespace sorami::screens;
using namespace sorami::test;

namespace {

// The texts carry their position as a two-digit prefix, as in "01 가", so comparing the whole list
// checks the order and the renumbering together.
QStringList ListTexts(QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Works on the box itself, as a user would, so it belongs after show(). A missing box fails the
// test and leaves this helper before the null pointer is used, but the caller's next lines still
// run.
void Tick(QWidget* w, AddInputId id, bool on)
{
    auto* box = w->findChild<QCheckBox*>(IdName(id));
    ASSERT_NE(box, nullptr) << int(id);
    box->setChecked(on);
}

} // namespace

// A template is one text of seven lines: title, memo, category key, amount, to-account,
// from-account, property. A -1 in one of the last five means the template leaves that field alone.
// The tests compare this text directly, so a change to the line order or number format shows up
// here.
class TemplateTest : public EntryTest {
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        AddStandardLedger();
    }
    // Writes through InputDao and so goes round the editor's checks. That lets a test store what
    // the editor would not produce, such as an amount of 1e400. The key starts at -1, and a failed
    // insert is reported without ending the test.
    int AddTemplate(int type, const QString& datas)
    {
        int key = -1;
        EXPECT_TRUE(InputDao::InsertInput(type, datas, &key));
        return key;
    }
    QString Stored(int key) { return Cli(u"select i_datas from t_inputs where i_key=%1"_s.arg(key)); }
};

TEST_F(TemplateTest, NewFrequentEntryFromTheEntryOffersItsTitleAndIsStored)
{
    auto dlg = Open(1, -1, [&](CDlgTransfer& d) { d.m_nLowKey = lunch; });
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::From), cash);
    Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->setText(u"김밥"_s);
    Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"5000"_s);
    QString offered;
    // Has to be set before the click on SaveTemplate: the editor is modal, so the click returns
    // only after this function has closed it.
    OnNextModal([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), u"자주쓰는 거래 저장"_s);
        offered = w->findChild<QLineEdit*>(IdName(AddInputId::Title))->text();
        using enum AddInputId;
        // A new entry starts with these five boxes ticked, the to-account's included, although an
        // expense has that combo disabled.
        for (AddInputId id : {KeepItem, KeepAmount, KeepTo, KeepFrom, KeepProperty})
            EXPECT_TRUE(w->findChild<QCheckBox*>(IdName(id))->isChecked()) << int(id);
        // An expense keeps no to-account.
        EXPECT_FALSE(w->findChild<QComboBox*>(IdName(AddInputId::To))->isEnabled());
        EXPECT_EQ(w->findChild<QLineEdit*>(IdName(AddInputId::ItemText))->text(), u"식비>점심"_s);
        Shot(w, u"DlgAddInput_new"_s);
        w->findChild<QPushButton*>(IdName(AddInputId::Ok))->click();
    });
    Click(dlg.get(), TransferId::SaveTemplate);
    EXPECT_EQ(offered, u"점심 > 김밥> 5,000 원"_s);
    QListWidget* list = Ctl<QListWidget>(dlg.get(), TransferId::Templates);
    EXPECT_EQ(ListTexts(list), QStringList{u"01 점심 > 김밥> 5,000 원"_s});
    EXPECT_EQ(list->currentRow(), 0);
    // The fifth line is -1 although the to-account's box was ticked: the type decides before the
    // tick does. Cash stands in the sixth line as the from-account, and the amount is written with
    // six decimals.
    EXPECT_EQ(Cli(u"select i_type, i_order, i_datas from t_inputs"_s),
              u"1|0|점심 > 김밥> 5,000 원\n김밥\n%1\n5000.000000\n-1\n%2\n2"_s.arg(lunch).arg(cash));
}

TEST_F(TemplateTest, TitlesOfferedFromAnEntry)
{
    struct Case {
        QString category, memo;
        double amount;
        QString title;
    };
    // Each part brings its own separator: the category adds "점심 ", the memo "> 김밥", the amount ">
    // 5,000 원". Joined they give "점심 > 김밥> 5,000 원". A missing part takes its separator with it,
    // so a lone category keeps its trailing blank and a lone memo starts with ">".
    const Case cases[] = {
        {u"점심"_s, u"김밥"_s, 5000, u"점심 > 김밥> 5,000 원"_s},
        {u""_s, u""_s, 5000, u"> 5,000 원"_s},
        {u"점심"_s, u""_s, 0, u"점심 "_s},
        {u""_s, u"김밥"_s, 0, u"> 김밥"_s},
    };
    for (const Case& c : cases) {
        _tagTransfer t;
        t.memo = c.memo;
        t.money = c.amount;
        // The third argument chooses what OnSave does: true inserts a new row, false updates the
        // row named by m_nInputKey.
        CDlgAddInput dlg(1, t, true);
        // Given between construction and show(), so that it is in place when the offered title is
        // read from the shown dialog.
        dlg.m_strCategory = c.category;
        dlg.show();
        EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(AddInputId::Title))->text(), c.title);
        EXPECT_EQ(dlg.findChild<QCheckBox*>(IdName(AddInputId::KeepAmount))->isChecked(), c.amount > 0);
    }
}

TEST_F(TemplateTest, UntickedFieldsAreMinusOneAndTypesDropTheirOtherAccount)
{
    struct Case {
        int type;
    };
    // An expense drops its to-account, income its from-account.
    const Case cases[] = {{1}, {0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Emptied for each case, because the query at the end of the loop expects a single row.
        ASSERT_TRUE(ExecDML(u"delete from t_inputs"_s));
        _tagTransfer t;
        t.memo = u"메모"_s;
        t.money = 1000;
        t.item = c.type == 1 ? lunch : salary;
        t.from = c.type == 1 ? cash : -1;
        t.to = c.type == 0 ? bank : -1;
        // A real property for the expense, so that the -1 expected in the last line can only come
        // from the unticked box.
        t.property = c.type == 1 ? 2 : 0;
        CDlgAddInput dlg(c.type, t, true);
        dlg.show();
        Tick(&dlg, AddInputId::KeepItem, false);
        Tick(&dlg, AddInputId::KeepAmount, false);
        Tick(&dlg, AddInputId::KeepProperty, false);
        // Both account boxes are ticked, so the line of the account the type uses must hold its
        // key: cash in the sixth line for an expense, bank in the fifth for income.
        Tick(&dlg, AddInputId::KeepTo, true);
        Tick(&dlg, AddInputId::KeepFrom, true);
        dlg.OnSave();
        ASSERT_EQ(dlg.result(), CDialog::IDOK);
        // Skips title and memo and leaves lines three to seven. The unticked amount reads
        // -1.000000 because it is written as a decimal number, while the keys are whole numbers.
        const QString tail = dlg.m_strResult.section(u'\n', 2);
        if (c.type == 1)
            EXPECT_EQ(tail, u"-1\n-1.000000\n-1\n%1\n-1"_s.arg(cash));
        else
            EXPECT_EQ(tail, u"-1\n-1.000000\n%1\n-1\n-1"_s.arg(bank));
        EXPECT_EQ(Cli(u"select i_datas from t_inputs"_s), dlg.m_strResult);
    }
}

TEST_F(TemplateTest, EditorRefusalsKeepItOpen)
{
    // A transfer with both accounts unticked, or the same account twice.
    _tagTransfer t;
    t.from = bank;
    t.to = bank;
    CDlgAddInput transfer(2, t, false);
    transfer.m_strTitle = u"이체"_s;
    // This dialog edits, so it gets a stored row to update. The same row serves the failing update
    // further down.
    transfer.m_nInputKey = AddTemplate(2, u"이체\n\n-1\n-1\n-1\n-1\n-1"_s);
    transfer.show();
    transfer.OnSave();
    EXPECT_EQ(boxes.lastText(), u"이체는 같은 계좌끼리는 불가능합니다."_s);
    Tick(&transfer, AddInputId::KeepTo, false);
    Tick(&transfer, AddInputId::KeepFrom, false);
    transfer.OnSave();
    // Both refusals have the same text, so the count is what proves that the second save was
    // refused as well. With both boxes unticked neither side names an account, and that is treated
    // like the same account twice.
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(), u"이체는 같은 계좌끼리는 불가능합니다."_s);
    EXPECT_TRUE(transfer.isVisible());

    // Title and memo empty.
    CDlgAddInput empty(1, _tagTransfer(), true);
    empty.show();
    empty.findChild<QLineEdit*>(IdName(AddInputId::Title))->clear();
    empty.OnSave();
    EXPECT_EQ(boxes.lastText(), u"제목을 입력해 주세요.."_s);
    // The title becomes the memo when only the memo is given.
    empty.findChild<QLineEdit*>(IdName(AddInputId::Memo))->setText(u"버스"_s);
    empty.OnSave();
    ASSERT_EQ(empty.result(), CDialog::IDOK);
    EXPECT_TRUE(empty.m_strResult.startsWith(u"버스\n버스\n"_s));

    // A failed insert or update: "입력 오류" / "수정 오류", the dialog stays.
    ASSERT_TRUE(ExecDML(u"create trigger no_in before insert on t_inputs begin select raise(abort, 'x'); end"_s));
    ASSERT_TRUE(ExecDML(u"create trigger no_up before update on t_inputs begin select raise(abort, 'x'); end"_s));
    _tagTransfer e;
    e.memo = u"커피"_s;
    CDlgAddInput failing(1, e, true);
    failing.show();
    failing.OnSave();
    EXPECT_EQ(boxes.lastText(), u"입력 오류"_s);
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_ICONERROR));
    EXPECT_TRUE(failing.isVisible());
    CDlgAddInput editing(1, e, false);
    // Reuses the transfer's row, since the trigger no longer lets a new one in. The key must
    // exist: a row trigger does not fire for an update that matches no row, and the failure would
    // not occur.
    editing.m_nInputKey = transfer.m_nInputKey;
    editing.m_strTitle = u"t"_s;
    editing.show();
    editing.OnSave();
    EXPECT_EQ(boxes.lastText(), u"수정 오류"_s);
    EXPECT_TRUE(editing.isVisible());
}

// A kept amount beyond +-10^15 is refused in every use of the editor; an
// amount that is not kept is not read at all. A stored template whose
// amount is beyond a double brings it into the entry dialog as the largest
// amount (never as 0), where saving refuses it.
TEST_F(TemplateTest, AKeptAmountBeyondTheRuleIsRefused)
{
    // The limit itself is allowed: 1,000,000,000,000,000 is saved and one more is refused. The
    // last case has an amount far beyond the limit but its box is unticked, so it is saved.
    struct Case {
        const char* name;
        bool scheduled;
        bool keep;
        const char* amount;
        bool refused;
    } cases[] = {
        {"frequent entry", false, true, "1,000,000,000,000,001", true},
        {"scheduled", true, true, "99999999999999999999", true},
        {"the limit", false, true, "1,000,000,000,000,000", false},
        {"not kept", false, false, "99999999999999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        boxes.answer(IDYES);
        _tagTransfer t;
        t.memo = u"월세"_s;
        CDlgAddInput dlg(1, t, true);
        dlg.m_bScheduled = c.scheduled;
        dlg.show();
        Tick(&dlg, AddInputId::KeepAmount, c.keep);
        dlg.findChild<QLineEdit*>(IdName(AddInputId::Amount))->setText(QString::fromLatin1(c.amount));
        // Counted anew in each case, as accepted cases leave their rows behind. An unchanged count
        // shows that the refusal stored nothing.
        const QString before = Cli(u"select count(*) from t_inputs"_s);
        dlg.OnSave();
        if (c.refused) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.lastText(), AmountOutOfRangeMessage(u"금액"_s));
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.focusWidget(), dlg.findChild<QLineEdit*>(IdName(AddInputId::Amount)));
            EXPECT_EQ(Cli(u"select count(*) from t_inputs"_s), before);
        } else {
            EXPECT_EQ(dlg.result(), CDialog::IDOK) << boxes.lastText().toStdString();
        }
    }

    // A damaged template: its amount line too large for a double.
    AddTemplate(1, u"손상\n\n-1\n1e400\n-1\n-1\n-1"_s);
    auto entry = Open(1);
    SelectCombo(Ctl<QComboBox>(entry.get(), TransferId::From), cash);
    QListWidget* templates = Ctl<QListWidget>(entry.get(), TransferId::Templates);
    // Two of the cases above were saved, so this entry is the third and reads "03 손상". The check
    // makes sure that the last row is the damaged one before it is applied.
    ASSERT_EQ(templates->item(templates->count() - 1)->text(), u"%1 손상"_s.arg(templates->count(), 2, 10, QChar(u'0')));
    templates->setCurrentRow(templates->count() - 1);
    // The amount is held at the largest double, and the text in the field must still parse back to
    // exactly that value. Falling back to 0 would hide the damage from the user.
    EXPECT_EQ(ParseDouble(Ctl<QLineEdit>(entry.get(), TransferId::Amount)->text()), std::numeric_limits<double>::max());
    boxes.clear();
    Click(entry.get(), TransferId::SaveAgain);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), AmountOutOfRangeMessage(u"금액"_s));
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
}

TEST_F(TemplateTest, LengthCountsQuotesTwiceAndLineBreaksBecomeBlanks)
{
    // Lines 3-7 of an all-unticked expense: "-1\n-1.000000\n-1\n-1\n-1" (17)
    // plus six line feeds; title + memo may then take 232 characters, a
    // quote counting twice.
    const auto run = [&](const QString& title, const QString& memo) {
        _tagTransfer t;
        t.memo = memo;
        auto dlg = std::make_unique<CDlgAddInput>(1, t, false);
        dlg->m_nInputKey = AddTemplate(1, u"x\n\n-1\n-1\n-1\n-1\n-1"_s);
        dlg->m_strTitle = title;
        dlg->show();
        for (AddInputId id : {AddInputId::KeepItem, AddInputId::KeepAmount, AddInputId::KeepTo, AddInputId::KeepFrom,
                              AddInputId::KeepProperty})
            Tick(dlg.get(), id, false);
        dlg->OnSave();
        return dlg;
    };
    boxes.clear();
    // The title takes 115 and the memo 115 plus 2 for the quote, together 232: exactly the limit.
    // The stored text has 254 characters, one below 255, because the quote is stored once.
    auto fits = run(QString(115, u'가'), QString(115, u'나') + u"'"_s);
    EXPECT_EQ(fits->result(), CDialog::IDOK) << boxes.lastText().toStdString();
    EXPECT_EQ(Stored(fits->m_nInputKey), fits->m_strResult); // one quote stored
    EXPECT_EQ(fits->m_strResult.count(u'\''), 1);
    EXPECT_EQ(fits->m_strResult.size(), 254);
    // Here the quote decides: 115 + 2 + 116 is 233, one too many. Counted once it would be 232 and
    // would fit, so the refusal proves the double counting.
    auto tooLong = run(QString(115, u'가') + u"'"_s, QString(116, u'나'));
    EXPECT_TRUE(tooLong->isVisible());
    EXPECT_EQ(boxes.lastText(), u"메모의 길이를 줄여 주세요.\n\n모든 데이타를 포함하여 255글자까지 사용할 수 있습니다."_s);

    auto lines = run(u"제목"_s, u"첫줄\r\n둘째줄"_s);
    ASSERT_EQ(lines->result(), CDialog::IDOK);
    // CR and LF together become one blank. A line break left in the memo would push the later
    // fields down a line, since the template is read by line position.
    EXPECT_EQ(lines->m_strResult.section(u'\n', 0, 1), u"제목\n첫줄 둘째줄"_s);
}

TEST_F(TemplateTest, ScheduledModeKeepsTheAmountAndAsksAboutZero)
{
    // The entry screens have to be registered before RunScheduledTemplate is called below, which
    // opens the editor through them.
    services.Register(screens::RegisterEntryScreens);
    _tagTransfer t;
    t.money = 25000;
    t.from = card;
    t.item = lunch;
    OnNextModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), u"예약거래 입력"_s);
        EXPECT_EQ(w->findChild<QLineEdit*>(IdName(AddInputId::Title))->text(), u"통신비"_s);
        EXPECT_TRUE(w->findChild<QCheckBox*>(IdName(AddInputId::KeepAmount))->isChecked());
        Shot(w, u"DlgAddInput_scheduled"_s);
        // Unticking has no effect on the amount in this mode: the result below still has
        // 25000.000000 in its fourth line.
        w->findChild<QCheckBox*>(IdName(AddInputId::KeepAmount))->setChecked(false);
        w->findChild<QPushButton*>(IdName(AddInputId::Ok))->click();
    });
    screens::ScheduledTemplateRequest r;
    r.type = 1;
    r.transfer = t;
    r.title = u"통신비"_s;
    ASSERT_TRUE(screens::RunScheduledTemplate(nullptr, r));
    // The text goes back to the caller in the request, and t_inputs stays empty: a scheduled
    // template is not a frequent entry.
    EXPECT_EQ(r.result, u"통신비\n\n%1\n25000.000000\n-1\n%2\n-1"_s.arg(lunch).arg(card));
    EXPECT_EQ(Cli(u"select count(*) from t_inputs"_s), u"0"_s);

    // Zero: No stays, Yes switches zero amounts on.
    CDlgAddInput zero(1, _tagTransfer(), true);
    zero.m_bScheduled = true;
    zero.show();
    zero.findChild<QLineEdit*>(IdName(AddInputId::Title))->setText(u"무료"_s);
    boxes.answer(IDNO);
    zero.OnSave();
    EXPECT_EQ(boxes.lastText(), u"금액이 0원입니다.\n앞으로도 금액 0원 거래를 허용하겠습니까?"_s);
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_TRUE(zero.isVisible());
    boxes.answer(IDYES);
    zero.OnSave();
    EXPECT_EQ(zero.result(), CDialog::IDOK);
    // The fourth line is the amount. It must be a real zero, since -1 would mean that the template
    // leaves the amount alone.
    EXPECT_TRUE(zero.m_strResult.section(u'\n', 3, 3) == u"0.000000"_s);
    // The value is read again after the reset, so a 1 shows that the Yes was kept as a setting and
    // not just for this dialog.
    bAllowZero.ResetForTesting();
    EXPECT_EQ(bAllowZero.Get(), 1);
}

TEST_F(TemplateTest, ApplyingKeepsTheDateAndTheFieldsATemplateLeaves)
{
    const int first = AddTemplate(1, u"점심값\n\n%1\n-1.000000\n-1\n%2\n3"_s.arg(lunch).arg(card));
    const int second = AddTemplate(1, u"택시\n택시비\n-1\n8000.000000\n-1\n-1\n-1"_s);
    // Fixes the order explicitly, because F1 and F2 below go by position in the list, not by key.
    ASSERT_TRUE(InputDao::UpdateOrder({first, second}));
    auto dlg = Open(1, -1, [](CDlgTransfer& d) {
        d.m_nYear = 2025;
        d.m_nMonth = 12;
        d.m_nDay = 25;
    });
    QListWidget* list = Ctl<QListWidget>(dlg.get(), TransferId::Templates);
    EXPECT_EQ(ListTexts(list), (QStringList{u"01 점심값"_s, u"02 택시"_s}));
    Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->setText(u"내 메모"_s);
    Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"4500"_s);
    SelectCombo(Ctl<QComboBox>(dlg.get(), TransferId::From), cash);

    // The first template has an empty memo and an amount of -1, so the typed memo and 4,500 stay.
    // Its category, card and property replace what the dialog had.
    Release(Ctl(dlg.get(), TransferId::Amount), Qt::Key_F1);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::LowItem)->text(), u"점심"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->text(), u"내 메모"_s); // empty memo line
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->text(), u"4,500"_s);  // amount -1
    EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::From)->currentData().toInt(), card);
    EXPECT_EQ(Ctl<QComboBox>(dlg.get(), TransferId::Property)->currentData().toInt(), 3);
    EXPECT_TRUE(Ctl(dlg.get(), TransferId::Installment)->isEnabled()); // now a card
    EXPECT_TRUE(FocusSettlesOn(dlg.get(), TransferId::Amount));
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Year)->text(), u"2025"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Day)->text(), u"25"_s);

    Release(Ctl(dlg.get(), TransferId::Amount), Qt::Key_F2);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Memo)->text(), u"택시비"_s);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->text(), u"8,000"_s);
    // The category is the one the first template set: applying a second template builds on the
    // present state and does not start from a blank entry.
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::LowItem)->text(), u"점심"_s); // category -1: kept
    // F3 with two entries, and a held F1, do nothing.
    Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"1"_s);
    Release(Ctl(dlg.get(), TransferId::Amount), Qt::Key_F3);
    Release(Ctl(dlg.get(), TransferId::Amount), Qt::Key_F1, Qt::NoModifier, true);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->text(), u"1"_s);

    // Up and Down in the amount field wrap around.
    Release(Ctl(dlg.get(), TransferId::Amount), Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0);
    Release(Ctl(dlg.get(), TransferId::Amount), Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1);
    Release(Ctl(dlg.get(), TransferId::Amount), Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0);
    // In the memo field they belong to auto-completion while it is on.
    Release(Ctl(dlg.get(), TransferId::Memo), Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0);
    // A click on an entry applies it.
    Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->setText(u"2"_s);
    // Stands in for the click. The row was 0 before, which matters: a list widget reports a change
    // of row only when the row really differs.
    list->setCurrentRow(1);
    EXPECT_EQ(Ctl<QLineEdit>(dlg.get(), TransferId::Amount)->text(), u"8,000"_s);
    Shot(dlg.get(), u"DlgTransfer_templates"_s);
}

TEST_F(TemplateTest, EditMoveAndDeleteRenumberTheList)
{
    const int a = AddTemplate(1, u"가\n\n-1\n-1\n-1\n-1\n-1"_s);
    const int b = AddTemplate(1, u"나\n\n-1\n-1\n-1\n-1\n-1"_s);
    const int c = AddTemplate(1, u"다\n\n-1\n-1\n-1\n-1\n-1"_s);
    ASSERT_TRUE(InputDao::UpdateOrder({a, b, c}));
    auto dlg = Open(1);
    QListWidget* list = Ctl<QListWidget>(dlg.get(), TransferId::Templates);

    // Without a selection.
    Click(dlg.get(), TransferId::EditTemplate);
    EXPECT_EQ(boxes.lastText(), u"수정할 자주쓰는 거래를 먼저 선택하세요."_s);
    Click(dlg.get(), TransferId::DeleteTemplate);
    EXPECT_EQ(boxes.lastText(), u"항목을 선택하세요.."_s);

    list->setCurrentRow(2);
    // The third entry changes places with the second. The selection moves along with it, so
    // pressing again carries the same entry further, and the numbers are given out anew.
    Click(dlg.get(), TransferId::TemplateUp);
    EXPECT_EQ(ListTexts(list), (QStringList{u"01 가"_s, u"02 다"_s, u"03 나"_s}));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(Cli(u"select i_key from t_inputs order by i_order"_s), u"%1\n%2\n%3"_s.arg(a).arg(c).arg(b));
    Click(dlg.get(), TransferId::TemplateUp);
    Click(dlg.get(), TransferId::TemplateUp); // already first: nothing
    EXPECT_EQ(ListTexts(list), (QStringList{u"01 다"_s, u"02 가"_s, u"03 나"_s}));
    Click(dlg.get(), TransferId::TemplateDown);
    EXPECT_EQ(ListTexts(list), (QStringList{u"01 가"_s, u"02 다"_s, u"03 나"_s}));

    // Editing renames the entry in place.
    list->setCurrentRow(1);
    OnNextModal([](QWidget* w) {
        EXPECT_EQ(w->findChild<QLineEdit*>(IdName(AddInputId::Title))->text(), u"다"_s);
        w->findChild<QLineEdit*>(IdName(AddInputId::Title))->setText(u"다시"_s);
        w->findChild<QPushButton*>(IdName(AddInputId::Ok))->click();
    });
    Click(dlg.get(), TransferId::EditTemplate);
    EXPECT_EQ(ListTexts(list), (QStringList{u"01 가"_s, u"02 다시"_s, u"03 나"_s}));
    EXPECT_TRUE(Stored(c).startsWith(u"다시\n"_s));

    // Order writes are all or nothing; a failure keeps the list on screen.
    ASSERT_TRUE(ExecDML(u"create trigger no_order before update of i_order on t_inputs when new.i_key=%1 "
                        "begin select raise(abort, 'x'); end"_s.arg(b)));
    list->setCurrentRow(2);
    Click(dlg.get(), TransferId::TemplateUp);
    EXPECT_EQ(boxes.lastText(), u"자주쓰는 거래정보 입력에 오류가 발생했습니다."_s);
    EXPECT_EQ(Cli(u"select i_key from t_inputs order by i_order"_s), u"%1\n%2\n%3"_s.arg(a).arg(c).arg(b));
    // Dropped before the delete below, which renumbers the remaining entries and would run into
    // it.
    ASSERT_TRUE(ExecDML(u"drop trigger no_order"_s));
    // Closes the old dialog first, then opens one that loads the list from the database. The list
    // pointer belonged to the old dialog and must be fetched again.
    dlg.reset();
    dlg = Open(1);
    list = Ctl<QListWidget>(dlg.get(), TransferId::Templates);

    // Deleting asks with the entry's text; the first entry leaves nothing selected.
    list->setCurrentRow(0);
    boxes.answer(IDNO);
    Click(dlg.get(), TransferId::DeleteTemplate);
    EXPECT_EQ(boxes.lastText(), u"01 가\n을 정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(list->count(), 3);
    boxes.answer(IDYES);
    Click(dlg.get(), TransferId::DeleteTemplate);
    // The remaining entries move up and are numbered from 01 again.
    EXPECT_EQ(ListTexts(list), (QStringList{u"01 다시"_s, u"02 나"_s}));
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(Cli(u"select count(*) from t_inputs where i_key=%1"_s.arg(a)), u"0"_s);
}
