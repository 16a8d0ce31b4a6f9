// The balance tracker as a user drives it: the worked example, check cards,
// the default balance at the period's end, a typed balance, hidden
// accounts, periods that are no dates, the row menu and the export; the
// ledger judged by the sqlite3 CLI.

#include "screens/translist/DlgTracker.h"
#include "screens/translist/tests/DetailTestLedger.h"

#include "controls/ListHelpers.h"
#include "controls/UiServices.h"
#include "controls/WaitDialog.h"
#include "core/Amount.h"
#include "core/Utility.h"
#include "testsupport/ScreenCheck.h"
#include "testsupport/ScreenFit.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;

namespace {

void Click(CDialog& d, TrackerId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }

void SetText(CDialog& d, TrackerId id, const QString& text)
{
    auto* e = d.Item<QLineEdit>(id);
    e->setFocus();
    e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
}

} // namespace

class DlgTrackerTest : public test::DetailTestLedger {
protected:
    // The worked example: opening 880,000; in May (newest first) an expense
    // of 30,000, an income of 200,000 and a transfer of 50,000 out.
    void MakeExample()
    {
        out = Tr(2, 50000, bankKey, cashKey, "2024-05-02", -1, u"이체"_s);
        in = Tr(0, 200000, -1, bankKey, "2024-05-05", Salary, u"월급"_s);
        spent = Tr(1, 30000, bankKey, -1, "2024-05-08", Eat, u"it's"_s);
    }
    int out = -1, in = -1, spent = -1;
};

TEST_F(DlgTrackerTest, FitsASmallScreen)
{
    MakeExample();
    CDlgTracker dlg(bankKey);
    dlg.show();
    test::ExpectFitsASmallScreen(&dlg);
}

TEST_F(DlgTrackerTest, TheWorkedExampleStepsBackRowByRow)
{
    MakeExample();
    ASSERT_EQ(Balance(bankKey), 1000000);
    ASSERT_EQ(OpeningPlusEffects(bankKey, 880000), 1000000);
    const QByteArray before = FileHash();

    CDlgTracker dlg(bankKey);
    dlg.show();
    CDbListCtrl* list = dlg.List();
    EXPECT_EQ(dlg.windowTitle(), u"통장 잔고추적"_s);
    EXPECT_EQ(dlg.Item<QLineEdit>(TrackerId::StartDate)->text(), u"2024-05-01"_s);
    EXPECT_EQ(dlg.Item<QLineEdit>(TrackerId::EndDate)->text(), u"2024-05-31"_s);
    EXPECT_EQ(dlg.Item<QComboBox>(TrackerId::Account)->currentData().toInt(), bankKey);
    EXPECT_EQ(dlg.Item<QLineEdit>(TrackerId::Balance)->text(), u"1,000,000"_s);
    EXPECT_EQ(RowKeys(list), (QList<int>{spent, in, out}));
    EXPECT_EQ(Column(list, 6), (QStringList{u"1,000,000"_s, u"1,030,000"_s, u"830,000"_s}));
    EXPECT_EQ(Column(list, 4), (QStringList{u"30,000"_s, QString(), QString()}));
    EXPECT_EQ(Column(list, 5), (QStringList{QString(), u"200,000"_s, u"50,000"_s}));
    EXPECT_EQ(RowTexts(list, 0), (QStringList{u"지출"_s, u"2024-05-08"_s, u"식비"_s, u"a&b <b>"_s, u"30,000"_s, QString(),
                                              u"1,000,000"_s, GetTransferPropertyName(2), u"통장"_s, QString(),
                                              u"it's"_s, u"본인"_s}));
    COLORREF colour = 0;
    ASSERT_TRUE(list->FindColumnColor(6, colour));
    EXPECT_EQ(colour, RGBRef(244, 242, 235));

    // A header click does not sort.
    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list->horizontalHeader()->sectionViewportPosition(4) + 5, 5));
    EXPECT_EQ(RowKeys(list), (QList<int>{spent, in, out}));

    // Another balance typed: the trace starts from it; nothing is written.
    SetText(dlg, TrackerId::Balance, u"500000"_s);
    Click(dlg, TrackerId::Track);
    EXPECT_EQ(Column(list, 6), (QStringList{u"500,000"_s, u"530,000"_s, u"330,000"_s}));
    EXPECT_EQ(FileHash(), before);
    EXPECT_FALSE(dlg.Changed());
}

// Tracing a long ledger takes a while: once it has run for the wait time, a
// wait window says what is going on (here the time is 0, so it shows on the
// first row), and the list holds every row when it has gone.
TEST_F(DlgTrackerTest, ALongTraceShowsAWaitWindow)
{
    MakeExample();
    CDlgTracker dlg(bankKey);
    dlg.show();
    ui::SetWaitAfterMs(0);
    QString shown;
    // A timer of the window fires while the trace lets it paint.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<ui::CWaitDialog*>(QApplication::activeModalWidget()); box && box->isVisible())
            shown = box->findChild<QLabel*>()->text();
    });
    watch.start(0);
    Click(dlg, TrackerId::Track);
    watch.stop();
    ui::SetWaitAfterMs(400);
    EXPECT_EQ(shown, u"계좌의 거래 내역을 읽는 중입니다..."_s);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(RowKeys(dlg.List()), (QList<int>{spent, in, out}));
}

// A check card's expense is the bank's; a transfer between two cards linked
// to the bank is listed but moves nothing.
TEST_F(DlgTrackerTest, CheckCardsStepByWhatTheyDidToTheBank)
{
    MakeExample();
    const int check2 = Add(check, u"체크2"_s, 0);
    ASSERT_TRUE(AccountDao::SetCheckAccount(check2, bankKey));
    const int card = Tr(1, 4500, checkKey, -1, "2024-05-09", Market);
    const int between = Tr(2, 2000, checkKey, check2, "2024-05-10");
    ASSERT_EQ(Balance(bankKey), 995500);

    CDlgTracker dlg(bankKey);
    dlg.show();
    EXPECT_EQ(RowKeys(dlg.List()), (QList<int>{between, card, spent, in, out}));
    EXPECT_EQ(Column(dlg.List(), 6),
              (QStringList{u"995,500"_s, u"995,500"_s, u"1,000,000"_s, u"1,030,000"_s, u"830,000"_s}));
}

// The balance to trace from is the balance at the period's end, worked out
// again for each period and account, until the user types one.
TEST_F(DlgTrackerTest, TheDefaultBalanceIsTheBalanceAtThePeriodsEnd)
{
    MakeExample();
    const int june = Tr(1, 100000, bankKey, -1, "2024-06-03", Eat);
    Tr(0, 7000, -1, cashKey, "2024-06-04", Salary);
    ASSERT_EQ(Balance(bankKey), 900000);

    CDlgTracker dlg(bankKey);
    dlg.show();
    CDbListCtrl* list = dlg.List();
    auto* balance = dlg.Item<QLineEdit>(TrackerId::Balance);
    EXPECT_EQ(balance->text(), u"1,000,000"_s);
    EXPECT_EQ(Column(list, 6).value(0), u"1,000,000"_s);

    Click(dlg, TrackerId::NextMonth); // 다음달
    EXPECT_EQ(dlg.Item<QLineEdit>(TrackerId::StartDate)->text(), u"2024-06-01"_s);
    EXPECT_EQ(balance->text(), u"900,000"_s);
    EXPECT_EQ(RowKeys(list), QList<int>{june});
    Click(dlg, TrackerId::ExtendBack); // << : May and June
    EXPECT_EQ(balance->text(), u"900,000"_s);
    EXPECT_EQ(Column(list, 6), (QStringList{u"900,000"_s, u"1,000,000"_s, u"1,030,000"_s, u"830,000"_s}));
    Click(dlg, TrackerId::ThisMonth); // 이번달
    EXPECT_EQ(balance->text(), u"1,000,000"_s);

    // Typed: kept over period changes.
    SetText(dlg, TrackerId::Balance, u"2000000"_s);
    Click(dlg, TrackerId::PrevMonth); // 이전달: April, no rows
    EXPECT_EQ(balance->text(), u"2,000,000"_s);
    EXPECT_EQ(list->GetItemCount(), 0);
    Click(dlg, TrackerId::ExtendForward); // >> : April and May
    EXPECT_EQ(Column(list, 6).value(0), u"2,000,000"_s);
    // Typed beyond the amount rule, too long for a double included: kept as
    // typed, refused naming the field, and the trace shown stays.
    const QStringList shown = Column(list, 6);
    const test::TypedAmount huge = test::TooLongForADouble();
    for (const auto& [typed, grouped] :
         {std::pair{u"1000000000000001"_s, u"1,000,000,000,000,001"_s}, std::pair{huge.typed, huge.grouped}}) {
        SCOPED_TRACE(typed.size());
        boxes.clear();
        SetText(dlg, TrackerId::Balance, typed);
        EXPECT_EQ(balance->text(), grouped);
        Click(dlg, TrackerId::Track);
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), AmountOutOfRangeMessage(u"잔고 금액"_s));
        EXPECT_EQ(Column(list, 6), shown);
        EXPECT_EQ(balance->text(), grouped);
    }
    // Emptied: the period's balance again.
    SetText(dlg, TrackerId::Balance, QString());
    Click(dlg, TrackerId::Track);
    EXPECT_EQ(balance->text(), u"1,000,000"_s);

    // Another account: its own balance at the end, its own title.
    SetText(dlg, TrackerId::Balance, u"123"_s);
    auto* combo = dlg.Item<QComboBox>(TrackerId::Account);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentData().toInt(), cashKey);
    EXPECT_EQ(dlg.Account(), cashKey);
    EXPECT_EQ(dlg.windowTitle(), u"지갑 잔고추적"_s);
    EXPECT_EQ(balance->text(), u"50,000"_s);
    EXPECT_EQ(RowKeys(list), QList<int>{out});
}

TEST_F(DlgTrackerTest, AHiddenAccountTracesFromItsOwnBalance)
{
    MakeExample();
    ASSERT_TRUE(AccountDao::SetVisible(bankKey, false));
    CDlgTracker dlg(bankKey);
    dlg.show();
    EXPECT_EQ(dlg.Item<QComboBox>(TrackerId::Account)->currentIndex(), -1);
    EXPECT_EQ(dlg.windowTitle(), u"통장 잔고추적"_s);
    EXPECT_EQ(dlg.Item<QLineEdit>(TrackerId::Balance)->text(), u"1,000,000"_s);
    EXPECT_EQ(Column(dlg.List(), 6), (QStringList{u"1,000,000"_s, u"1,030,000"_s, u"830,000"_s}));

    // A key that names no account: nothing to trace from, nothing listed.
    CDlgTracker none(4242);
    none.show();
    EXPECT_EQ(none.Item<QLineEdit>(TrackerId::Balance)->text(), QString());
    EXPECT_EQ(none.List()->GetItemCount(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

// Dates are read as dates: a text that is no real date traces nothing (the
// button says so), an end before the start is refused, and "2024-5-3" comes
// before "2024-5-10".
TEST_F(DlgTrackerTest, PeriodsAreReadAsDates)
{
    MakeExample();
    CDlgTracker dlg(bankKey);
    dlg.show();
    const struct {
        const char16_t* start;
        const char16_t* end;
        const char16_t* box;   // null: none
        int rows;              // -1: the list keeps its rows
    } cases[] = {
        {u"2024-05-01", u"2024-02-30", u"날짜가 올바르지 않습니다.", -1},
        {u"2024-05-01", u"어제", u"날짜가 올바르지 않습니다.", -1},
        {u"2024-06-01", u"2024-05-01", u"시작날짜가 끝날짜보다 더 뒤입니다.", -1},
        {u"2024-5-3", u"2024-5-10", nullptr, 2},
        {u"2024-5-8", u"2024-5-8", nullptr, 1},
    };
    for (const auto& c : cases) {
        const QString start = QString::fromUtf16(c.start), end = QString::fromUtf16(c.end);
        SCOPED_TRACE((start + u' ' + end).toStdString());
        // Start from the full May list.
        dlg.Item<QLineEdit>(TrackerId::StartDate)->setText(u"2024-05-01"_s);
        dlg.Item<QLineEdit>(TrackerId::EndDate)->setText(u"2024-05-31"_s);
        Click(dlg, TrackerId::Track);
        ASSERT_EQ(dlg.List()->GetItemCount(), 3);
        boxes.clear();
        dlg.Item<QLineEdit>(TrackerId::StartDate)->setText(start);
        dlg.Item<QLineEdit>(TrackerId::EndDate)->setText(end);
        Click(dlg, TrackerId::Track);
        if (c.box)
            EXPECT_EQ(boxes.lastText(), QString::fromUtf16(c.box));
        else
            EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(dlg.List()->GetItemCount(), c.rows < 0 ? 3 : c.rows);
    }
}

TEST_F(DlgTrackerTest, TheRowMenuModifiesDeletesAddsAndColours)
{
    MakeExample();
    SetHighlightColor(0, u"a&b <b>"_s, RGBRef(1, 2, 3));
    CDlgTracker dlg(bankKey);
    dlg.show();
    CDbListCtrl* list = dlg.List();
    // The model is watched through every change below (a sort by amount
    // first: the sum row stays last).
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list->OnColumnClick(4);
    if (const int sums = RowOf(list, -1); sums >= 0) {
        EXPECT_EQ(sums, list->GetItemCount() - 1);
    }

    QStringList texts;
    int pick = -1;
    shell.popupMenu = [&](QWidget*, const QStringList& t) {
        texts = t;
        return pick;
    };
    auto menuOn = [&](int key, int item) {
        pick = item;
        SelectListRow(list, RowOf(list, key), true);
        const QPoint at = list->GetSubItemRect(RowOf(list, key), 1).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &e);
    };

    // Nothing picked.
    menuOn(spent, -1);
    QStringList expected{u"수정"_s, u"삭제"_s, u"지출 추가"_s, u"수입 추가"_s, u"이체 추가"_s, QString()};
    for (int i = 0; i < GetHighlightColorCount(); ++i) {
        QString d;
        GetHighlightColor(i, d);
        expected << d;
    }
    expected << u"컬러 없애기"_s << u"색/설명 변경하기"_s;
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(texts.value(6), u"a&b <b>"_s);
    EXPECT_FALSE(dlg.Changed());

    // A palette colour, then none: written in the row by its notice, the
    // ledger not traced again.
    int resets = 0;
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, &dlg, [&] { ++resets; });
    menuOn(in, 6 + 2);
    EXPECT_EQ(Cli(u"select t_col from t_transfer where t_key=%1"_s.arg(in)), u"2"_s);
    COLORREF colour = 0;
    QString d;
    ASSERT_TRUE(list->FindRowColor(RowOf(list, in), colour));
    EXPECT_EQ(colour, GetHighlightColor(2, d));
    EXPECT_TRUE(dlg.Changed());
    EXPECT_EQ(resets, 0);
    Click(dlg, TrackerId::Track); // the colour comes back from the file
    ASSERT_TRUE(list->FindRowColor(RowOf(list, in), colour));
    menuOn(in, expected.size() - 2);
    EXPECT_EQ(Cli(u"select t_col from t_transfer where t_key=%1"_s.arg(in)), u"-1"_s);
    EXPECT_FALSE(list->FindRowColor(RowOf(list, in), colour));

    // Modify: the entry dialog on the row; the balance at the end follows.
    screens::TransferEntryRequest seen;
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        seen = r;
        if (r.key < 0) {
            _tagTransfer t;
            t.year = r.year;
            t.month = r.month;
            t.day = r.day;
            t.type = Code(r.type);
            t.property = 2;
            t.money = 1000;
            t.from = bankKey;
            return TransferDao::InsertTransfer(t);
        }
        _tagTransfer t;
        EXPECT_TRUE(TransferDao::GetTransfer(r.key, t));
        t.money = 40000;
        return TransferDao::UpdateTransfer(t);
    };
    menuOn(spent, 0);
    EXPECT_EQ(seen.key, spent);
    EXPECT_EQ(seen.type, TransferType::Expense);
    EXPECT_EQ(Column(list, 6), (QStringList{u"990,000"_s, u"1,030,000"_s, u"830,000"_s}));
    EXPECT_EQ(Column(list, 4).value(0), u"40,000"_s);
    EXPECT_EQ(dlg.Item<QComboBox>(TrackerId::Account)->currentText(), u"은행 > 통장 (990,000)"_s);

    // Delete after the question.
    boxes.answer(IDNO);
    menuOn(in, 1);
    EXPECT_EQ(boxes.lastText(), u"월급 > 200,000\n\n삭제하겠습니까?"_s);
    EXPECT_EQ(list->GetItemCount(), 3);
    menuOn(in, 1); // yes
    EXPECT_EQ(RowKeys(list), (QList<int>{spent, out}));
    EXPECT_EQ(Cli(u"select count(*) from t_transfer where t_key=%1"_s.arg(in)), u"0"_s);
    EXPECT_EQ(Balance(bankKey), OpeningPlusEffects(bankKey, 880000));
    EXPECT_EQ(Column(list, 6), (QStringList{u"790,000"_s, u"830,000"_s}));

    // Add an expense: today's date, type 1; it tops the list.
    menuOn(out, 2);
    EXPECT_EQ(seen.key, -1);
    EXPECT_EQ(seen.type, TransferType::Expense);
    EXPECT_EQ(QDate(seen.year, seen.month, seen.day), QDate(2024, 5, 20));
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Column(list, 6).value(0), u"789,000"_s);
    EXPECT_EQ(Balance(bankKey), 789000);

    // The palette editor (the options feature's), left with Esc.
    int editor = 0;
    services->options.editHighlightColors = [&](QWidget* owner) {
        EXPECT_EQ(owner, &dlg);
        ++editor;
        return false;
    };
    menuOn(out, expected.size() - 1);
    EXPECT_EQ(editor, 1);
    EXPECT_TRUE(dlg.Changed());
}

// "내보내기": a workbook titled like the window, the amount and balance
// columns as numbers (read back from the file).
TEST_F(DlgTrackerTest, ExportWritesAmountsAndBalancesAsNumbers)
{
    MakeExample();
    test::TempFolder folder;
    const QString path = folder.file(u"추적.xlsx"_s);
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) { return path; });
    shell.openUrl = [](const QUrl&) { return true; };
    CDlgTracker dlg(bankKey);
    dlg.show();
    Click(dlg, TrackerId::Export);
    ui::SetFilePicker(nullptr);

    // Python's zip reader opens the workbook: numbers in E, F, G; the
    // property text in H stays a text.
    QProcess py;
    py.start(u"python3"_s, {u"-c"_s, u"import sys, zipfile, re\n"
                                      "x = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
                                      "for c in re.findall(r'<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(.*?)</c>', x):\n"
                                      "    print(c[0], 'n' if c[2].startswith('<v>') and 't=' not in c[1] else 's', re.sub('<[^>]+>', '', c[2]))\n"_s,
                             path});
    ASSERT_TRUE(py.waitForFinished(20000));
    const QStringList cells = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(cells.contains(u"E4 n 30000"_s)) << cells.join(u"; ").toStdString();
    EXPECT_TRUE(cells.contains(u"G4 n 1000000"_s));
    EXPECT_TRUE(cells.contains(u"F5 n 200000"_s));
    EXPECT_TRUE(cells.contains(u"G6 n 830000"_s));
    bool textH = false;
    for (const QString& c : cells)
        textH |= c.startsWith(u"H4 s"_s);
    EXPECT_TRUE(textH) << cells.join(u"; ").toStdString();
}

TEST_F(DlgTrackerTest, Screenshots)
{
    MakeExample();
    ExecDML(u"update t_transfer set t_col=1 where t_key=?1"_s, {in});
    for (const QSize size : {QSize(600, 300), QSize(1300, 720)}) {
        CDlgTracker dlg(bankKey);
        dlg.show();
        dlg.resize(size);
        QApplication::processEvents();
        sorami::test::ExpectShowsWell(&dlg, {u"월급"_s, u"it's"_s});
        Shot(&dlg, u"Tracker_%1x%2"_s.arg(dlg.width()).arg(dlg.height()));
    }
}
