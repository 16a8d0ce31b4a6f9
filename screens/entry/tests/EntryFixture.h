#pragma once
// Shared set-up of the entry dialog tests: a fresh ledger opened as the
// program's connection for user "tester", with a bank account, a credit
// card and a cash account (known opening balances), one category of each
// kind, a pinned clock, scripted boxes, a shell that records the commands
// posted to it, answers to modal dialogs, the sqlite3 CLI and screenshots.

#include "screens/tests/FreshLedger.h"
#include "testsupport/ModalWatch.h"
#include "screens/entry/DlgAddInput.h"
#include "screens/entry/DlgTransfer.h"
#include "screens/common/AutoCompPopup.h"
#include "screens/tests/ScriptedShellContext.h"
#include "screens/tests/ServiceScope.h"

#include "DB/AccountDao.h"
#include "DB/AccountTypeDao.h"
#include "DB/ItemDao.h"
#include "DB/SMDao.h"
#include "DB/Schema.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

class EntryShell : public ScriptedShellContext<> {
public:
    QList<int> posted;
    void PostCommand(int id) override { posted << id; }
};

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<TempFolder>();
        SetDataFolder(m_folder->path());
        g_CurrentUserId = u"tester"_s;
        m_path = m_folder->file(u"tester.db"_s);
        OpenFreshLedger(m_path);
        ClearItemAutoComp();
        // The dialogs offer the category picker.
        services.Register(screens::RegisterCategoryScreens);
        screens::CDlgTransfer::SetLastPosition(QPoint(-1, -1));
        ASSERT_TRUE(AccountTypeDao::InsertType(u"은행"_s, 4, 0, bankKind));
        ASSERT_TRUE(AccountTypeDao::InsertType(u"신용"_s, 2, 1, creditKind));
        ASSERT_TRUE(AccountTypeDao::InsertType(u"현금"_s, 1, 2, cashKind));
    }

    void TearDown() override
    {
        if (screens::CNacWnd* p = screens::CNacWnd::Existing())
            p->HidePopup();
        ClearItemAutoComp();
        GetDB()->Close();
        EXPECT_EQ(Cli(u"pragma integrity_check"_s), u"ok"_s);
        SetDataFolder(QString());
        g_CurrentUserId.clear();
        m_folder.reset();
    }

    // The three accounts and the three categories most tests use.
    void AddStandardLedger()
    {
        bank = AddAccount(bankKind, u"국민"_s, 500000);
        card = AddAccount(creditKind, u"삼성카드"_s, -20000);
        cash = AddAccount(cashKind, u"지갑"_s, 30000);
        ASSERT_TRUE(ItemDao::InsertItem(0, u"식비"_s, &foodHigh, 0, -1, -1, QString()));
        ASSERT_TRUE(ItemDao::InsertItem(0, u"점심"_s, &lunch, 0, foodHigh, -1, QString()));
        ASSERT_TRUE(ItemDao::InsertItem(1, u"급여"_s, &payHigh, 0, -1, -1, QString()));
        ASSERT_TRUE(ItemDao::InsertItem(1, u"월급"_s, &salary, 0, payHigh, -1, QString()));
        ASSERT_TRUE(ItemDao::InsertItem(2, u"이동"_s, &moveHigh, 0, -1, -1, QString()));
        ASSERT_TRUE(ItemDao::InsertItem(2, u"저축"_s, &saving, 0, moveHigh, -1, QString()));
    }

    int AddAccount(int kind, const QString& name, double money)
    {
        _tagAccount a;
        a.kind = kind;
        a.name = name;
        a.money = money;
        a.order = int(opening.size());
        int key = -1;
        EXPECT_TRUE(AccountDao::InsertAccount(key, a));
        opening[key] = money;
        return key;
    }

    QString Cli(const QString& sql) const
    {
        return sorami::test::SqliteAnswer(m_path, sql);
    }

    // Every account's balance is its opening balance plus the effects of
    // the stored rows (income +money on to; expense and transfer
    // -(money + fee) on from; transfer +money on to), judged by sqlite3.
    void ExpectBalancesFollowRows()
    {
        for (auto it = opening.cbegin(); it != opening.cend(); ++it) {
            const QString k = QString::number(it.key());
            const QString sql = u"select round(a_money - (%1 "
                                    "+ coalesce((select sum(t_money) from t_transfer where t_type in (0,2) and t_to=%2),0) "
                                    "- coalesce((select sum(t_money+t_fee) from t_transfer where t_type in (1,2) and t_from=%2),0)"
                                    "), 6) from t_account where a_key=%2"_s
                                    .arg(QString::number(it.value(), 'f', 6), k);
            EXPECT_EQ(Cli(sql), u"0.0"_s) << "account " << it.key();
        }
    }

    // On a ledger without transactions or schedules (the card's balance back
    // at its opening), a card expense of the amount text over months at the
    // rate, dated 2026-01-day under 점심, saved with Yes to the first month's
    // question.
    void EnterInstallment(int day, const QString& amount, int months, const QString& rate, const QString& memo)
    {
        ASSERT_TRUE(ExecDML(u"delete from t_transfer"_s));
        ASSERT_TRUE(ExecDML(u"delete from t_auto"_s));
        ASSERT_TRUE(ExecDML(u"update t_account set a_money=?1 where a_key=?2"_s, {opening[card], card}));
        boxes.clear();
        auto dlg = Open(1, -1, [&](screens::CDlgTransfer& d) {
            d.m_nYear = 2026;
            d.m_nMonth = 1;
            d.m_nDay = day;
            d.m_nLowKey = lunch;
        });
        SelectCombo(Ctl<QComboBox>(dlg.get(), screens::TransferId::From), card);
        SelectCombo(Ctl<QComboBox>(dlg.get(), screens::TransferId::Installment), months);
        Ctl<QLineEdit>(dlg.get(), screens::TransferId::Rate)->setText(rate);
        Ctl<QLineEdit>(dlg.get(), screens::TransferId::Memo)->setText(memo);
        Ctl<QLineEdit>(dlg.get(), screens::TransferId::Amount)->setText(amount);
        boxes.answer(IDYES);
        Click(dlg.get(), screens::TransferId::SaveAgain);
        ASSERT_EQ(dlg->result(), CDialog::IDOK);
    }

    // A dialog shown (not modal) and its first focus timer run.
    std::unique_ptr<screens::CDlgTransfer> Open(int type, int key = -1,
                                                std::function<void(screens::CDlgTransfer&)> preset = {})
    {
        auto dlg = std::make_unique<screens::CDlgTransfer>(type, key);
        if (preset)
            preset(*dlg);
        dlg->show();
        dlg->activateWindow();
        (void)QTest::qWaitForWindowActive(dlg.get(), 2000);
        QCoreApplication::processEvents();
        return dlg;
    }

    // Waits, however late a loaded machine runs them, until the dialog's
    // delayed focus has landed (no focus timer pending); then whether the
    // field id has the focus.
    static bool FocusSettlesOn(screens::CDlgTransfer* dlg, ControlId id)
    {
        return WaitForFocusTimers(dlg) && Ctl(dlg, id)->hasFocus();
    }
    static bool WaitForFocusTimers(screens::CDlgTransfer* dlg)
    {
        return QTest::qWaitFor(
            [dlg] { return !dlg->FocusTimer(100)->isActive() && !dlg->FocusTimer(101)->isActive(); }, 10000);
    }

    template <class T = QWidget>
    static T* Ctl(QWidget* dlg, ControlId id)
    {
        return dlg->findChild<T*>(id.Name());
    }

    static void Release(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent ev(QEvent::KeyRelease, key, mods, QString(), autoRepeat);
        QCoreApplication::sendEvent(w, &ev);
    }

    static void SelectCombo(QComboBox* c, int data)
    {
        const int i = c->findData(data);
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
    }

    static void Click(QWidget* dlg, ControlId id)
    {
        auto* b = Ctl<QPushButton>(dlg, id);
        ASSERT_NE(b, nullptr) << id.Number();
        b->click();
    }

    // Runs fn on the next modal dialog that comes up.
    static void OnNextModal(std::function<void(QWidget*)> fn) { sorami::test::OnNextModal(std::move(fn)); }

    static void Shot(QWidget* w, const QString& name)
    {
        const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots/entry"_s;
        QDir().mkpath(dir);
        w->grab().save(dir + u'/' + name + u".png"_s);
    }

    std::unique_ptr<TempFolder> m_folder;
    QString m_path;
    ScriptedMessageBox boxes;
    EntryShell shell;
    ServiceScope services;
    PinnedClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 0))};
    QMap<int, double> opening;
    int bankKind = -1, creditKind = -1, cashKind = -1;
    int bank = -1, card = -1, cash = -1;
    int foodHigh = -1, lunch = -1, payHigh = -1, salary = -1, moveHigh = -1, saving = -1;
};

} // namespace sorami::test
