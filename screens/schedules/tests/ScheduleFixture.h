#pragma once
// Shared set-up of the scheduled-transaction tests: a fresh ledger file
// opened as the program's connection with two accounts, a pinned clock,
// scripted boxes, a scripted template editor, answers to modal dialogs,
// the sqlite3 command-line tool as judge, and screenshots.

#include "screens/tests/FreshLedger.h"
#include "testsupport/ModalWatch.h"
#include "screens/tests/ScriptedShellContext.h"
#include "screens/tests/ServiceScope.h"

#include "DB/AutoDao.h"
#include "DB/SMDao.h"
#include "DB/Schema.h"
#include "calendar/DayInfo.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<TempFolder>();
        SetDataFolder(m_folder->path());
        m_path = m_folder->file(u"ledger.db"_s);
        OpenFreshLedger(m_path);
        LoadBuiltinDayInfo();
        Exec(u"insert into t_acctype (at_key, at_name, at_type, at_order) values (1, '현금', 1, 0), "
                            "(2, '통장', 4, 1)"_s);
        Exec(u"insert into t_users (pkey, name) values (1, '본인')"_s);
        Exec(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney) values "
                            "(1, 1, '지갑', 0, 0), (2, 2, '월급통장', 0, 0)"_s);
        clock = std::make_unique<PinnedClock>(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        services->entry.editScheduledTemplate = [this](QWidget*, screens::ScheduledTemplateRequest& r) {
            requests.append(r);
            if (!templateAnswer)
                return false;
            const QString text = templateAnswer(r);
            if (text.isEmpty())
                return false;
            r.result = text;
            return true;
        };
        shell.notAvailableYet = [this](const QString& what) { notAvailable << what; };
    }

    void TearDown() override
    {
        clock.reset();
        GetDB()->Close();
        EXPECT_EQ(Sqlite(u"pragma integrity_check"_s), u"ok"_s);
        SetDataFolder(QString());
        m_folder.reset();
    }

    static void Exec(const QString& sql, const SqlParams& params = {}) { GetDB()->Connection().execDML(sql, params); }

    // The sqlite3 tool's answer on the ledger file (rows on lines, columns joined by "|").
    QString Sqlite(const QString& sql) const
    {
        return sorami::test::SqliteAnswer(m_path, sql);
    }

    // An expense template from the wallet (account 1).
    static QString Expense(const QString& title, double money, const QString& memo = QString())
    {
        _tagTransfer t;
        t.memo = memo.isEmpty() ? title : memo;
        t.money = money;
        t.from = 1;
        t.property = 7;
        return AutoDao::PackTemplate(title, t);
    }

    // A scheduled row straight into the table.
    int AddScheduled(const QString& datas, const QString& next, int x, int y, int hori = 0, int count = -1,
                     int order = 0, int type = 1)
    {
        int key = 0;
        EXPECT_TRUE(ExecDML(u"insert into t_auto (a_mode, a_type, a_datas, a_x, a_y, a_next, a_hori, "
                                           "a_count, a_order) values (0, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"_s,
                            {type, datas, x, y, next, hori, count, order}, key));
        return key;
    }

    // An installment row: months in all, count still to enter.
    int AddInstalment(const QString& title, double monthly, const QString& next, int months, int count)
    {
        _tagTransfer t;
        t.memo = title;
        t.money = monthly;
        t.from = 1;
        t.property = 2;
        int key = 0;
        EXPECT_TRUE(ExecDML(u"insert into t_auto (a_mode, a_type, a_datas, a_x, a_y, a_next, a_hori, "
                                           "a_a1, a_count, a_halbukey, a_s1, a_s2) values (1, 1, ?1, 1, ?2, ?3, 0, "
                                           "?4, ?5, -1, '', ?6)"_s,
                            {AutoDao::PackTemplate(title, t), QDate::fromString(next, Qt::ISODate).day(), next,
                             months, count, QString::number(monthly * months)},
                            key));
        return key;
    }

    // The balance of each account must equal the sum of its postings.
    void ExpectBalancesMatchPostings()
    {
        EXPECT_EQ(Sqlite(u"select count(*) from t_account a where abs(a.a_money - ("
                      "coalesce((select sum(t_money) from t_transfer where t_type=0 and t_to=a.a_key), 0) - "
                      "coalesce((select sum(t_money) from t_transfer where t_type=1 and t_from=a.a_key), 0) + "
                      "coalesce((select sum(t_money) from t_transfer where t_type=2 and t_to=a.a_key), 0) - "
                      "coalesce((select sum(t_money) from t_transfer where t_type=2 and t_from=a.a_key), 0))) > 1e-6"_s),
                  u"0"_s);
    }

    // Runs fn on the next modal dialog that comes up.
    static void OnNextModal(std::function<void(QWidget*)> fn) { sorami::test::OnNextModal(std::move(fn)); }

    static void Shot(QWidget* w, const QString& name)
    {
        const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots/schedules"_s;
        QDir().mkpath(dir);
        // Let the layout and the list's appended rows reach the window first.
        QApplication::processEvents();
        QApplication::processEvents();
        w->grab().save(dir + u'/' + name + u".png"_s);
    }

    std::unique_ptr<TempFolder> m_folder;
    QString m_path;
    std::unique_ptr<PinnedClock> clock;
    ScriptedMessageBox boxes;
    ScriptedShellContext<> shell;
    // The template editor answers from templateAnswer.
    ServiceScope services;
    QStringList notAvailable;
    // The template editor's answer: the text to hand back, empty for cancel.
    std::function<QString(const screens::ScheduledTemplateRequest&)> templateAnswer;
    QList<screens::ScheduledTemplateRequest> requests;
};

} // namespace sorami::test
