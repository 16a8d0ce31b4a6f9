// The command rows of the screen registry: each id with its text, its usage
// counter, the panel it shows and whether something handles it; and the
// main frame's dispatch from those rows (counting, the panel shown).

#include "ShellFixture.h"

#include "qpx/ClickStat.h"
#include "screens/ScreenRegistry.h"

#include <QIcon>
#include <QMutex>
#include <QToolBar>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Two kinds of check share one table of expected rows. One registers the commands in a fresh
// ScreenRegistry and compares it with the table in both directions; the other starts the main
// frame and triggers the actions of the rows without a handler. For the frame check a
// CountingStore takes the place of the registry store, so each trigger can be matched with the
// counter name it adds to. Small hand-made registries cover which rows and panels are refused, and
// the last test compares the toolbar with the rows of the running program.
struct Row {
    int id;
    QString text;
    // Empty when using the command is not counted; the dispatch test then expects no increment at
    // all.
    QString counter;
    int panel;    // -1: none
    bool handled; // a handler runs (else: the panel is shown)
};

// The commands as the program has them.
const QList<Row>& ExpectedRows()
{
    // Built once and handed out by reference. Texts are compared exactly, so the leading and
    // double spaces in some rows matter; the order of the rows is not checked.
    static const QList<Row> rows = {
        // 사용자
        {32826, u"함께 쓰기 관리"_s, u"mnu.users"_s, -1, true},
        {32836, u"함께 쓰는 사용자 선택"_s, u"mnu.selectuser"_s, -1, true},
        {32779, u"비밀번호 변경"_s, u"mnu.changepass"_s, -1, true},
        {32815, u"로그아웃"_s, u"mnu.logout"_s, -1, true},
        {57665, u"소라미 종료"_s, u""_s, -1, true},
        // 거래
        {32809, u"예약 거래 관리"_s, u""_s, -1, true},
        {32824, u"오늘 예약거래 입력창 열기"_s, u"mnu.autotransfer"_s, -1, true},
        {32813, u"할부 거래 내역"_s, u"mnu.halbu"_s, -1, true},
        // 부가기능
        {32797, u"나의 기념일 입력"_s, u"mnu.dayinfo"_s, -1, true},
        {32803, u"메모 관리"_s, u"mnu.memo"_s, -1, true},
        {32827, u"데이타 폴더 열기"_s, u"mnu.opendbfolder"_s, -1, true},
        {32831, u"데이타 폴더 변경하기"_s, u"mnu.changedbfolder"_s, -1, true},
        {32806, u"항목 내보내기"_s, u"mnu.itemexport"_s, -1, true},
        {32807, u"항목 가져오기"_s, u"mnu.itemimport"_s, -1, true},
        // 보기
        {59392, u"도구 모음"_s, u""_s, -1, true},
        {59393, u"상태 표시줄"_s, u""_s, -1, true},
        // 도움말
        {57664, u"소라미란?"_s, u""_s, -1, true},
        {32822, u"최신버전 확인하기"_s, u"mnu.autoupdate"_s, -1, true},
        {32801, u"소라미 온라인 도움말"_s, u"mnu.help"_s, -1, true},
        {32817, u"소라미 업데이트  내역 보기"_s, u"mnu.devhistory"_s, -1, true},
        // top-level items: each opens the entry dialog
        {32840, u"     ↙ 지출 쓰기 ↙ "_s, u""_s, -1, true},
        {32842, u"  ↑ 수입 쓰기 ↑ "_s, u""_s, -1, true},
        {32844, u"  〓 이체 쓰기  "_s, u""_s, -1, true},
        // toolbar
        {32838, u"가계부 쓰기"_s, u"mnu.multiwrite"_s, -1, true},
        {32775, u"항목코드"_s, u"mnu.graph"_s, 0, false},
        {32777, u"계좌코드"_s, u"mnu.accountkind"_s, 2, false},
        {32781, u"계좌현황"_s, u"mnu.account"_s, 3, false},
        {32774, u"캘린더 쓰기"_s, u"mnu.cal"_s, 1, false},
        {32785, u"그리드 쓰기"_s, u"mnu.grid"_s, 4, false},
        {32795, u"예결산"_s, u"mnu.buget"_s, 7, false},
        {32791, u"리포트 차트"_s, u"mnu.report"_s, 5, false},
        {32820, u"휴대폰 가져오기"_s, u"mnu.mobile"_s, -1, true},
        {32833, u"엑셀 가져오기"_s, u"mnu.excelimport"_s, -1, true},
        {32787, u"옵션"_s, u"mnu.option"_s, -1, true},
        {32793, u"피드백"_s, u"mnu.feedback"_s, 6, true}, // checked on panel 6, opens the board
        // others
        {32783, u"SQL Test"_s, u"mnu.test"_s, -1, true},
        {57607, u"인쇄"_s, u""_s, -1, true},
        {198, u"사용자 지정..."_s, u""_s, -1, true},
        {189, u"Look 189"_s, u""_s, -1, true},
        {190, u"Look 190"_s, u""_s, -1, true},
        {191, u"Look 191"_s, u""_s, -1, true},
        {192, u"Look 192"_s, u""_s, -1, true},
        {193, u"Look 193"_s, u""_s, -1, true},
        {194, u"Look 194"_s, u""_s, -1, true},
        {195, u"Look 195"_s, u""_s, -1, true},
        {196, u"Look 196"_s, u""_s, -1, true},
        {197, u"Look 197"_s, u""_s, -1, true},
    };
    return rows;
}

// Counts the counter increments by name.
class CountingStore : public qpx::IRegistryStore {
public:
    bool ReadDword(quintptr, const QString&, const QString&, quint32*) override { return false; }
    bool WriteDword(quintptr, const QString&, const QString& name, quint32) override { return true; }
    bool EnumValues(quintptr, const QString&, QList<QPair<QString, int>>*) override { return false; }
    // Records the name alone. The value given back is the delta itself, not a running total,
    // because nothing is stored between calls.
    bool AddDword(quintptr, const QString&, const QString& name, qint64 delta, quint32* out) override
    {
        QMutexLocker hold(&lock);
        counted.append(name);
        if (out)
            *out = quint32(delta);
        return true;
    }
    // Hands over the names counted since the last call and leaves the list empty, so a call with
    // its result ignored works as a reset.
    QStringList Take()
    {
        QMutexLocker hold(&lock);
        return std::exchange(counted, {});
    }
    // Guards counted, so that an increment from another thread cannot collide with Take.
    QMutex lock;
    QStringList counted;
};

} // namespace

TEST(CommandTable, EveryRowHasItsIdTextCounterAndPanel)
{
    // A registry of its own, filled by both registration calls, since the table covers the rows of
    // the screens and of the shell together.
    screens::ScreenRegistry registry;
    screens::RegisterAllScreens(registry);
    app::RegisterShellCommands(registry);
    // A refused duplicate leaves the first row in place, so the comparisons below could pass
    // without showing it.
    EXPECT_TRUE(registry.Refused().isEmpty()) << "registered twice: " << registry.Refused().size();

    QList<int> expectedIds;
    for (const Row& want : ExpectedRows()) {
        SCOPED_TRACE(want.id);
        expectedIds << want.id;
        const screens::CommandRow* row = registry.FindCommand(want.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text, want.text);
        EXPECT_EQ(row->counterKey, want.counter);
        EXPECT_EQ(screens::StoredPanel(row->panel), want.panel);
        // Only the presence of a handler is tested; it is not run here.
        EXPECT_EQ(bool(row->handler), want.handled);
    }
    // No row beyond the table.
    for (const screens::CommandRow& row : registry.Commands())
        EXPECT_TRUE(expectedIds.contains(row.id)) << row.id;
    // With each side already found in the other, a differing size means that an id occurs twice.
    EXPECT_EQ(registry.Commands().size(), expectedIds.size());
}

TEST(CommandTable, RegistryRefusesASecondRowOrPanelOfTheSameId)
{
    screens::ScreenRegistry registry;
    EXPECT_TRUE(registry.AddCommand({.id = 1, .text = u"a"_s}));
    EXPECT_FALSE(registry.AddCommand({.id = 1, .text = u"b"_s}));
    EXPECT_FALSE(registry.AddCommand({.id = 0, .text = u"c"_s}));
    // The refused row has not replaced the first one: the text is still "a", not "b".
    EXPECT_EQ(registry.FindCommand(1)->text, u"a"_s);
    // Returns a null panel, which is enough because registering is all that is tested here.
    const auto factory = [] { return std::unique_ptr<screens::CPanel>(); };
    EXPECT_TRUE(registry.AddPanel(PanelId::AccountKinds, factory));
    EXPECT_FALSE(registry.AddPanel(PanelId::AccountKinds, factory));
    // The panels in the table run from 0 to 7, so 8 is one past the last.
    EXPECT_FALSE(registry.AddPanel(PanelId(8), factory));
    EXPECT_FALSE(registry.AddPanel(PanelId::None, factory));
    // Command ids and panel numbers go into one list in the order of refusal: 1 for the repeated
    // command, 0 for the zero id, 2 for the second AccountKinds, then 8 and -1 for None.
    EXPECT_EQ(registry.Refused(), (QList<int>{1, 0, 2, 8, -1}));
}

// A command places itself: a second row at a menu place or a toolbar place
// another row holds is refused, so no feature can push another's command
// out of its place; the same order in another group or menu is a place of
// its own.
TEST(CommandTable, RegistryRefusesARowAtATakenPlace)
{
    screens::ScreenRegistry registry;
    using screens::MenuId;
    // The cases run in order on one registry, so each depends on the places taken before it. Row
    // 16 is refused for toolbar place 30 although its menu place, Extras 5, is free; row 17 then
    // gets Extras 5 with toolbar place 31, which shows that a refused row keeps no part of its
    // claim.
    const struct {
        screens::CommandRow row;
        bool added;
    } cases[] = {
        {{.id = 10, .menu = MenuId::Help, .group = 0, .order = 10}, true},
        {{.id = 11, .menu = MenuId::Help, .group = 0, .order = 10}, false},  // the same place
        {{.id = 12, .menu = MenuId::Help, .group = 1, .order = 10}, true},   // another group
        {{.id = 13, .menu = MenuId::View, .group = 0, .order = 10}, true},   // another menu
        {{.id = 14, .toolbar = 30}, true},
        {{.id = 15, .toolbar = 30}, false},                                  // the same button place
        {{.id = 16, .menu = MenuId::Extras, .order = 5, .toolbar = 30}, false},
        {{.id = 17, .menu = MenuId::Extras, .order = 5, .toolbar = 31}, true},
        {{.id = 18}, true},                                                  // on no menu: no place to take
        {{.id = 19}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.id);
        EXPECT_EQ(registry.AddCommand(c.row), c.added);
        EXPECT_EQ(registry.FindCommand(c.row.id) != nullptr, c.added);
    }
    EXPECT_EQ(registry.Refused(), (QList<int>{11, 15, 16}));
}

TEST_F(ShellTest, DispatchCountsEachUseAndShowsThePanel)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    // Both start-up timers must have run out first, or their work could fall between a trigger and
    // its checks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->timer(101)->isActive() && !f->timer(102)->isActive(); }, 10000));
    QApplication::processEvents();
    CountingStore store;
    // Put in place only after start-up has settled, so that the list holds what the triggers below
    // count.
    qpx::SetRegistryStore(&store);
    for (const Row& want : ExpectedRows()) {
        if (want.handled)
            continue; // handlers have tests of their own
        SCOPED_TRACE(want.id);
        boxes.clear();
        // Drops anything counted earlier, so the next Take belongs to this command alone.
        store.Take();
        f->action(want.id)->trigger();
        // Comparing whole lists also catches a double count: 32775 must give exactly one
        // "mnu.graph".
        EXPECT_EQ(store.Take(), want.counter.isEmpty() ? QStringList() : QStringList{want.counter});
        ASSERT_GE(want.panel, 0) << "a command without a handler shows a panel";
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(screens::StoredPanel(f->view()->currentPanelId()), want.panel);
        EXPECT_TRUE(f->action(want.id)->isChecked());
        // 32793 is checked on panel 6, which none of the rows triggered here shows, so it must
        // stay unchecked throughout.
        EXPECT_FALSE(f->action(32793)->isChecked());
    }
    qpx::SetRegistryStore(nullptr);
}

TEST_F(ShellTest, ToolbarButtonsCarryThemeIconNamesAndTheirTexts)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->toolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    for (QAction* a : f->toolBar()->actions()) {
        SCOPED_TRACE(a->objectName().toStdString());
        // The object name of an action is its command id in digits. A name that is no number turns
        // into 0, an id the registry refuses, so such an action fails at the assertion below.
        const screens::CommandRow* row = app::ShellRegistry().FindCommand(a->objectName().toInt());
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->icon.isEmpty());
        EXPECT_EQ(a->text(), row->text);
        EXPECT_EQ(a->toolTip(), row->text);
        // The icon name is required everywhere, but the icon itself only where the current theme
        // has it, as a platform without an icon theme yields none.
        if (QIcon::hasThemeIcon(row->icon)) {
            EXPECT_FALSE(a->icon().isNull());
        }
    }
}
