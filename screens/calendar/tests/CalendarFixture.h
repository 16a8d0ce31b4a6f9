#pragma once
// Shared set-up of the calendar tests: a fresh ledger file opened as the
// program's connection, a pinned clock, scripted boxes, menus and pickers,
// answers to modal dialogs and screenshots under the build folder.

#include "screens/tests/FreshLedger.h"
#include "testsupport/ModalWatch.h"
#include "screens/tests/ServiceScope.h"
#include "screens/tests/ScriptedShellContext.h"

#include "DB/DayInfoDao.h"
#include "DB/SMDao.h"
#include "DB/Schema.h"
#include "calendar/DayInfo.h"
#include "core/DataFolder.h"
#include "core/Registry.h"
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

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<TempFolder>();
        SetDataFolder(m_folder->path());
        m_path = m_folder->file(u"ledger.db"_s);
        OpenFreshLedger(m_path);
        LoadBuiltinDayInfo();
        services->desktop.ctrlDown = [this] { return ctrlDown; };
        shell.notAvailableYet = [this](const QString& what) { notAvailable << what; };
    }

    void TearDown() override
    {
        GetDB()->Close();
        EXPECT_EQ(Sqlite(m_path, u"pragma integrity_check"_s), u"ok"_s);
        SetDataFolder(QString());
        m_folder.reset();
    }

    static void Exec(const QString& sql) { GetDB()->Connection().execDML(sql); }

    // A transaction straight into the table: type 0 income, 1 expense, 2 transfer.
    static void AddRow(const QString& date, int type, int property, double money, const QString& memo = QString(),
                       int card = 0)
    {
        GetDB()->Connection().execDML(
            u"insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype, "
                           "t_halbu, t_halburate, t_fee, t_card) values (?1, -1, ?2, -1, -1, ?3, ?4, ?5, 0, '', 0, ?6)"_s,
            {date, memo, money, type, property, card});
    }

    static QString Sqlite(const QString& file, const QString& sql)
    {
        return sorami::test::SqliteAnswer(file, sql);
    }

    // Runs fn on the next modal dialog that comes up.
    static void OnNextModal(std::function<void(QWidget*)> fn) { sorami::test::OnNextModal(std::move(fn)); }

    static void Shot(QWidget* w, const QString& name)
    {
        const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots/calendar"_s;
        QDir().mkpath(dir);
        w->grab().save(dir + u'/' + name + u".png"_s);
    }

    std::unique_ptr<TempFolder> m_folder;
    QString m_path;
    ScriptedMessageBox boxes;
    ScriptedShellContext<> shell;
    // The services the calendar asks for: fakes, or none (not available yet).
    ServiceScope services;
    QStringList notAvailable;
    bool ctrlDown = false;
};

} // namespace sorami::test
