// The status bar after posting a transaction, its balance boxes, and the
// backup of the ledger file at exit.

#include "testsupport/TestEnv.h"
#include "ShellFixture.h"

#include "DB/AccountDao.h"
#include "DB/TransferDao.h"
#include "DB/UserFiles.h"
#include "app/StatusBarCtrlEx.h"
#include "core/Settings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionComboBox>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Returns -1 when there is no account to choose, so a test can assert a key of at least 0 before
// it posts to it.
int FirstAccountKey()
{
    QList<AccountChoice> choices;
    AccountDao::LoadAccountChoices(false, choices);
    return choices.isEmpty() ? -1 : choices.first().key;
}

// Type 0 puts the account on the receiving side of the transfer and any other type on the paying
// side, so one call covers income and expense. The result of the insert is handed back for the
// caller to assert.
bool Post(int type, int property, int account, double money, const QDate& date)
{
    _tagTransfer t;
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.type = type;
    t.property = property;
    t.money = money;
    if (type == 0)
        t.to = account;
    else
        t.from = account;
    t.memo = u"시험"_s;
    return TransferDao::InsertTransfer(t);
}

QString Sqlite(const QString& file, const QString& sql)
{
    return sorami::test::SqliteAnswer(file, sql);
}

} // namespace

TEST_F(ShellTest, StatusBarShowsThePeriodSumsAfterATransactionIsPosted)
{
    // The clock is pinned before the shell starts, so the very first summary already falls in
    // April 2024.
    PinnedClock clock(QDate(2024, 4, 10));
    // The value goes straight into the ini and not through bBasisDay, so that object is reset
    // before the shell starts. A basis day of 1 gives the period 4/1 to 4/30.
    WriteIniInt(u"Main"_s, u"bBasisDay"_s, 1);
    bBasisDay.ResetForTesting();
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    QCoreApplication::processEvents();
    app::CStatusBarCtrlEx* bar = f->statusBarEx();
    EXPECT_EQ(bar->summary()->text(), u"4/1~4/30 수입(0) 지출(0) 고정외지출(0)"_s);
    // Both balance settings at -1: both boxes hidden.
    EXPECT_FALSE(bar->firstBox()->isVisible());
    EXPECT_FALSE(bar->secondBox()->isVisible());

    const int account = FirstAccountKey();
    ASSERT_GE(account, 0);
    // Read after the start-up events have run, so the difference below counts only refreshes
    // caused by the posts.
    const int before = bar->refreshCount();
    ASSERT_TRUE(Post(1, 7, account, 500000, QDate(2024, 4, 2)));   // fixed expense
    ASSERT_TRUE(Post(1, 2, account, 12000, QDate(2024, 4, 30)));   // last day of the period
    ASSERT_TRUE(Post(0, 0, account, 2500000, QDate(2024, 4, 25))); // income
    ASSERT_TRUE(Post(1, 2, account, 7000, QDate(2024, 5, 1)));     // next period
    EXPECT_EQ(bar->refreshCount(), before); // recomputed from the event loop, once
    QCoreApplication::processEvents();
    // Four posts add one refresh, not four: the writes made before the event loop runs again share
    // a single recalculation.
    EXPECT_EQ(bar->refreshCount(), before + 1);
    // Expenses are 500,000 + 12,000 = 512,000, and without the fixed one 12,000. The 7,000 of May
    // 1 is in neither sum, while the 12,000 of April 30 shows that the last day counts.
    EXPECT_EQ(bar->summary()->text(), u"4/1~4/30 수입(2,500,000) 지출(512,000) 고정외지출(12,000)"_s);
}

TEST_F(ShellTest, BalanceBoxesFollowTheirSettings)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    const int account = FirstAccountKey();
    ASSERT_GE(account, 0);
    // One box off and the other on shows that each follows its own setting.
    iJango1.Set(-1);
    iJango2.Set(account);
    // The request only takes effect in the event loop, so events must run before the boxes are
    // checked.
    f->RequestStatusRefresh();
    QCoreApplication::processEvents();
    app::CStatusBarCtrlEx* bar = f->statusBarEx();
    EXPECT_FALSE(bar->firstBox()->isVisible());
    ASSERT_TRUE(bar->secondBox()->isVisible());
    // The item's data carries the account key, while its text is a line of kind, name and balance.
    EXPECT_EQ(bar->secondBox()->currentData().toInt(), account);
    EXPECT_TRUE(bar->secondBox()->currentText().contains(u" > "_s));
    EXPECT_TRUE(bar->secondBox()->currentText().endsWith(u"(0)"_s)) << bar->secondBox()->currentText().toStdString();

    // A posted expense shows in the box's balance after the refresh.
    ASSERT_TRUE(Post(1, 2, account, 3000, QDate::currentDate()));
    // No refresh is requested here: the insert alone has to bring one about. The balance goes from
    // 0 to -3,000.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->secondBox()->currentText().endsWith(u"(-3,000)"_s)) << bar->secondBox()->currentText().toStdString();

    // A setting that names a deleted account: shown, nothing selected.
    iJango1.Set(987654);
    f->RequestStatusRefresh();
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->firstBox()->isVisible());
    // Visibility depends on the setting alone, not on whether its account is found. Index -1 means
    // the box claims no other account in its place.
    EXPECT_EQ(bar->firstBox()->currentIndex(), -1);
    // The settings outlive this test's window, so both go back to -1, the hidden state that the
    // first test expects.
    iJango1.Set(-1);
    iJango2.Set(-1);
}

TEST_F(ShellTest, StatusBarPanesNeverCoverEachOther)
{
    // Large period sums make the longest summary a user meets.
    PinnedClock clock(QDate(2024, 12, 10));
    WriteIniInt(u"Main"_s, u"bBasisDay"_s, 1);
    bBasisDay.ResetForTesting();
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    const int account = FirstAccountKey();
    ASSERT_GE(account, 0);
    ASSERT_TRUE(Post(0, 0, account, 123456789, QDate(2024, 12, 2)));
    ASSERT_TRUE(Post(1, 7, account, 12345678, QDate(2024, 12, 3)));
    // With the two posts above, the summary holds 123,456,789 of income, 12,345,678 + 98,765,432 =
    // 111,111,110 of expenses and 98,765,432 without the fixed one.
    ASSERT_TRUE(Post(1, 2, account, 98765432, QDate(2024, 12, 4)));
    f->showNormal();
    app::CStatusBarCtrlEx* bar = f->statusBarEx();

    struct Setting {
        int jango1, jango2;
    };
    // Both boxes, each one alone, and none: the summary has to share the bar differently in each
    // case.
    const Setting settings[] = {{account, account}, {-1, account}, {account, -1}, {-1, -1}};
    for (const Setting& s : settings) {
        iJango1.Set(s.jango1);
        iJango2.Set(s.jango2);
        f->RequestStatusRefresh();
        QCoreApplication::processEvents();
        const QString text = bar->summary()->text();
        // Guards the measurement below: with an empty or short summary the width checks would pass
        // without proving anything.
        ASSERT_TRUE(text.startsWith(u"12/1~12/31 수입(123,456,789)"_s)) << text.toStdString();
        const int textWidth = QFontMetrics(QApplication::font()).horizontalAdvance(text);
        // Every width of the bar; at a few, the whole window takes the width.
        for (int w = 600; w <= 1920; ++w) {
            // True at 600, 800 and so on up to 1800. Resizing the window needs a turn of the event
            // loop, so the other widths resize just the bar.
            const bool frame = w % 200 == 0;
            if (frame) {
                f->resize(w, 700);
                QCoreApplication::processEvents();
            } else {
                bar->resize(w, bar->height()); // lays out at once
            }
            // After a window resize this also shows that the bar spans the full window width.
            ASSERT_EQ(bar->width(), w);
            QList<QWidget*> panes{bar->summary()};
            for (QComboBox* box : {bar->firstBox(), bar->secondBox()})
                if (box->isVisible())
                    panes.append(box);
            // Each setting of 0 or more adds one box to the summary, so {account, -1} gives two
            // panes. Without this check a wrongly hidden box would escape the geometry checks.
            ASSERT_EQ(panes.size(), 1 + (s.jango1 >= 0) + (s.jango2 >= 0));
            const QString where = u"width %1, settings %2/%3"_s.arg(w).arg(s.jango1).arg(s.jango2);
            for (QWidget* p : panes) {
                EXPECT_TRUE(bar->rect().contains(p->geometry())) << where.toStdString() << " " << p->objectName().toStdString();
                // A layout could avoid overlaps by squeezing a pane to nothing; the minimum of 60
                // pixels rules that out.
                EXPECT_GE(p->width(), 60) << where.toStdString() << " " << p->objectName().toStdString();
            }
            // Starting j after i compares each pair once and no pane with itself. Panes that
            // merely touch do not intersect.
            for (int i = 0; i < panes.size(); ++i)
                for (int j = i + 1; j < panes.size(); ++j)
                    EXPECT_FALSE(panes[i]->geometry().intersects(panes[j]->geometry()))
                        << where.toStdString() << ": " << panes[i]->objectName().toStdString() << " and "
                        << panes[j]->objectName().toStdString();
            // All three sums can be read.
            EXPECT_GE(bar->summary()->width(), textWidth) << where.toStdString();
            // Stops at the first bad width, since a layout error would otherwise be reported again
            // for hundreds of others.
            if (HasFailure())
                return;
            if (frame && s.jango1 >= 0 && s.jango2 >= 0 && (w == 600 || w == 1600)) {
                // The folder is created first because saving an image does not create missing
                // directories.
                QDir().mkpath(QStringLiteral(SORAMI_BINARY_DIR "/screenshots"));
                f->grab().save(QStringLiteral(SORAMI_BINARY_DIR "/screenshots/statusbar-%1.png").arg(w));
            }
        }
        // A narrowed box still drops down its lines in full.
        for (QComboBox* box : {bar->firstBox(), bar->secondBox()}) {
            if (box->isVisible()) {
                // The popup is measured against the full current line, not against the width of
                // the box.
                EXPECT_GE(box->view()->minimumWidth(), QFontMetrics(box->font()).horizontalAdvance(box->currentText()));
            }
        }
    }
    iJango1.Set(-1);
    iJango2.Set(-1);
}

// An account's line fitted to a width keeps its balance whole: the kind
// goes first, then the name is cut at its end.
TEST(AccountLine, FittedToAWidthKeepsTheBalanceWhole)
{
    const QFontMetrics fm(QApplication::font());
    const QString line = u"은행통장 > 국민은행 급여통장 (5,500,000)"_s;
    // The limits are measured with the font in use, so the cases sit exactly on their boundaries
    // whatever font the machine has.
    const int full = fm.horizontalAdvance(line);
    const int withoutKind = fm.horizontalAdvance(u"국민은행 급여통장 (5,500,000)"_s);
    // Includes the space before the bracket, so this width is slightly more than the bare balance
    // needs.
    const int balance = fm.horizontalAdvance(u" (5,500,000)"_s);
    struct Case {
        const char* what;
        int width;
        QString expected; // empty: checked by its shape
    };
    const Case cases[] = {
        {"room for all", full, line},
        {"one pixel short: the kind goes", full - 1, u"국민은행 급여통장 (5,500,000)"_s},
        {"room without the kind", withoutKind, u"국민은행 급여통장 (5,500,000)"_s},
        {"less: the name is cut", withoutKind - 10, QString()},
        {"room for the balance only", balance, u"(5,500,000)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString got = app::FitAccountLine(line, fm, c.width);
        EXPECT_LE(fm.horizontalAdvance(got), c.width) << got.toStdString();
        EXPECT_TRUE(got.endsWith(u"(5,500,000)"_s)) << got.toStdString();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(got, c.expected);
        } else {
            // Where the cut falls depends on the font, so only the start of the name, the ellipsis
            // and the balance are checked.
            EXPECT_TRUE(got.startsWith(u"국민은행"_s)) << got.toStdString();
            EXPECT_TRUE(got.contains(u"…"_s)) << got.toStdString();
        }
    }
    // Narrower than the balance: cut as a last resort, never wider.
    const QString tiny = app::FitAccountLine(line, fm, balance / 2);
    EXPECT_LE(fm.horizontalAdvance(tiny), balance / 2);
    // A line without a balance is cut at its end.
    EXPECT_EQ(app::FitAccountLine(u"현금 > 지갑"_s, fm, 1000), u"현금 > 지갑"_s);
}

// In a window of 800 pixels and maximised on a wide screen, the boxes show
// their accounts' balances whole, the whole line in their tool tips.
TEST_F(ShellTest, BalanceBoxesShowTheBalanceWholeAtEveryWidth)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    _tagAccount a;
    a.kind = 2;
    a.name = u"국민은행 급여통장 자동이체용"_s;
    a.money = 5500000;
    int bank = -1;
    // The insert fills in the new account's key, which the balance setting then uses to name it.
    ASSERT_TRUE(AccountDao::InsertAccount(bank, a));
    a.name = u"우리카드 생활비 결제용"_s;
    a.money = -1234567;
    int card = -1;
    ASSERT_TRUE(AccountDao::InsertAccount(card, a));
    iJango1.Set(bank);
    iJango2.Set(card);
    f->RequestStatusRefresh();
    QCoreApplication::processEvents();
    f->showNormal();
    app::CStatusBarCtrlEx* bar = f->statusBarEx();
    for (int w : {800, 1024, 1920}) {
        f->resize(w, 700);
        QCoreApplication::processEvents();
        for (auto [box, balance] : {std::pair{bar->firstBox(), u"(5,500,000)"_s}, std::pair{bar->secondBox(), u"(-1,234,567)"_s}}) {
            SCOPED_TRACE(std::to_string(w) + " " + box->objectName().toStdString());
            ASSERT_TRUE(box->isVisible());
            // ShownText is the line as fitted to the box, while currentText stays whole and is
            // repeated in the tool tip.
            const QString shown = box->ShownText();
            EXPECT_TRUE(shown.endsWith(balance)) << shown.toStdString();
            EXPECT_TRUE(box->currentText().endsWith(balance));
            EXPECT_EQ(box->toolTip(), box->currentText());
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            // The style is asked for the text area because the frame and the arrow take part of
            // the box's width.
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
            EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), field.width());
        }
        if (w == 800)
            f->grab().save(QStringLiteral(SORAMI_BINARY_DIR "/screenshots/statusbar-long-names-800.png"));
    }
    iJango1.Set(-1);
    iJango2.Set(-1);
}

TEST_F(ShellTest, ExitBackupCopiesTheClosedCompleteLedger)
{
    // The pinned date decides the backup's file name, which ends in 20240607.
    PinnedClock clock(QDate(2024, 6, 7));
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    const int account = FirstAccountKey();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Post(1, 2, account, 1000 + i, QDate(2024, 6, 1)));
    const QString source = SMDao::GetUserDbPath(g_CurrentUserId, true);
    const QString backup = SMDao::GetBackupFolder() + u"/"_s + userId + u"_20240607.db"_s;
    // A file left by an earlier run would satisfy the existence check, so it is removed before the
    // exit.
    QFile::remove(backup);
    f->close();
    // Closing the window is followed by an explicit call of the exit step, after which the backup
    // must exist.
    app::TheApp().ExitInstance();

    ASSERT_TRUE(QFile::exists(backup));
    EXPECT_FALSE(GetDB()->IsOpen()); // closed before it was copied
    EXPECT_EQ(Sqlite(backup, u"PRAGMA integrity_check;"_s), u"ok"_s);
    EXPECT_EQ(Sqlite(backup, u"select count(*) from t_transfer;"_s), Sqlite(source, u"select count(*) from t_transfer;"_s));
    // Equal counts alone would also hold if both files lacked rows; the fixed 20 shows that every
    // post reached the backup.
    EXPECT_EQ(Sqlite(backup, u"select count(*) from t_transfer;"_s).toInt(), 20);
    // The mask keeps just the read bits of group and others, and both must be unset.
    EXPECT_EQ(QFile::permissions(backup) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}
