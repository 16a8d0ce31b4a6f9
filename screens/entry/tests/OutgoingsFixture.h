#pragma once
// Shared set-up of the several-expenses tests: a fresh ledger with a few
// categories, accounts and co-users, opened as the program's connection; a
// pinned clock; scripted boxes, menus and date picks; the category index
// loaded; the sqlite3 tool to judge the file; screenshots under the build
// folder.

#include "screens/tests/FreshLedger.h"
#include "testsupport/ModalWatch.h"
#include "screens/entry/DlgOutgoings.h"
#include "screens/tests/ScriptedShellContext.h"
#include "screens/tests/ServiceScope.h"

#include "DB/SMDao.h"
#include "DB/Schema.h"
#include "DB/UsersDao.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "controls/PeriodNav.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

// The date the scripted picker hands back (year 0: the picker is cancelled),
// and the date it was opened on.
struct PickedDate {
    static inline int y = 0, m = 0, d = 0;
    static inline QDate offered;
    static bool Pick(int& year, int& month, int& day)
    {
        offered = QDate(year, month, day);
        if (y == 0)
            return false;
        year = y;
        month = m;
        day = d;
        return true;
    }
};

class OutgoingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<TempFolder>();
        SetDataFolder(m_folder->path());
        SetNowOverride(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        m_path = m_folder->file(u"ledger.db"_s);
        OpenFreshLedger(m_path);
        // Categories: two expense highs with lows; an income high with the
        // same name as an expense high.
        Exec(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_flag, it_name, it_memo) values "
            "(1, -1, 0, 0, -1, '식비', ''), (2, 1, 0, 0, -1, '점심', ''), (3, 1, 0, 1, -1, '간식', ''), "
            "(4, -1, 0, 1, -1, '교통', ''), (5, 4, 0, 0, -1, '택시', ''), "
            "(6, -1, 1, 0, -1, '식비', ''), (7, 6, 1, 0, -1, '식대지원', '')"_s);
        Exec(u"insert into t_acctype (at_key, at_name, at_type, at_order) values (1, '현금', 1, 0), "
                            "(2, '카드', 2, 1)"_s);
        Exec(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney, a_order) values "
                            "(10, 1, '지갑', 100000, 0, 0), (11, 2, '신한카드', 0, 0, 1)"_s);
        Exec(u"insert into t_users (pkey, name, googlekey, lastindex) values (1, '본인', '', -1), "
                            "(2, '엄마', '0f8fad5b-d9cb-469f-a165-70867728950e', 3)"_s);
        g_CurrentCoUser = 1;
        ReloadItemAutoComp();
        PickedDate::y = 0;
        ui::SetDatePicker(&PickedDate::Pick);
        shell.notAvailableYet = [this](const QString& what) { notAvailable << what; };
    }

    void TearDown() override
    {
        ui::SetDatePicker(nullptr);
        ClearItemAutoComp();
        GetDB()->Close();
        EXPECT_EQ(Cli(u"pragma integrity_check"_s), u"ok"_s);
        SetDataFolder(QString());
        m_folder.reset();
    }

    static void Exec(const QString& sql) { GetDB()->Connection().execDML(sql); }

    // The sqlite3 tool's answer on the ledger file.
    QString Cli(const QString& sql) const
    {
        return sorami::test::SqliteAnswer(m_path, sql);
    }

    // Runs fn on the next modal dialog that comes up.
    static void OnNextModal(std::function<void(QWidget*)> fn) { sorami::test::OnNextModal(std::move(fn)); }

    static void Shot(QWidget* w, const QString& name)
    {
        const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots/outgoings"_s;
        QDir().mkpath(dir);
        QApplication::processEvents(); // laid out and painted as the user sees it
        w->grab().save(dir + u'/' + name + u".png"_s);
    }

    std::unique_ptr<TempFolder> m_folder;
    QString m_path;
    ScriptedMessageBox boxes;
    ScriptedShellContext<> shell;
    ServiceScope services;
    QStringList notAvailable;
};

} // namespace sorami::test
