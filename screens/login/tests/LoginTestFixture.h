#pragma once
// Shared set-up of the login, password, co-user and options dialog tests:
// scripted message boxes and pickers, ledger files made in the private home,
// answers to nested modal dialogs, and screenshots under the build folder.

#include "testsupport/ModalWatch.h"
#include "screens/tests/ScriptedShellContext.h"
#include "screens/tests/ServiceScope.h"
#include "DB/SMDao.h"
#include "DB/UsersDao.h"
#include "core/Crypto.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

class LoginDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts in an empty data folder of its own, so users made
        // by one test are never seen by the next in the same process.
        m_dataFolder = std::make_unique<TempFolder>();
        SetDataFolder(m_dataFolder->path());
        services->desktop.ctrlDown = [] { return false; };
    }

    void TearDown() override
    {
        GetDB()->Close();
        SetDataFolder(QString());
        m_dataFolder.reset();
    }

    std::unique_ptr<TempFolder> m_dataFolder;

    // A user with a ledger file in the current generation's folder; closed.
    static bool MakeUser(const QString& id, const QString& password)
    {
        ScriptedMessageBox quiet; // default categories: yes
        const bool ok = GetDB()->CreateUserDb(id, HashPassword(password), false);
        GetDB()->Close();
        return ok;
    }

    static QString LedgerPath(const QString& id) { return SMDao::GetUserDbPath(id, true); }

    // Whether the password opens the user's file (judged by the file layer).
    static bool PasswordOpens(const QString& id, const QString& password)
    {
        ScriptedMessageBox quiet;
        const bool ok = GetDB()->OpenUserDb(id, HashUserPassword(id + password), HashPassword(password));
        GetDB()->Close();
        return ok;
    }

    // Runs fn on the next modal dialog that comes up (other than 'except').
    static void OnNextModal(std::function<void(QWidget*)> fn, QWidget* except = nullptr)
    {
        sorami::test::OnNextModal(std::move(fn), except);
    }

    // sqlite3's answer to one query on a file.
    static QString Sqlite(const QString& file, const QString& sql)
    {
        return sorami::test::SqliteAnswer(file, sql);
    }

    static void Shot(QWidget* w, const QString& name)
    {
        const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
        QDir().mkpath(dir);
        w->grab().save(dir + u'/' + name + u".png"_s);
    }

    ScriptedMessageBox boxes;
    // The services the dialogs ask for: the test's fakes, for this test only.
    ServiceScope services;
    // Pickers, menus and the desktop's "open", answered by the test.
    ScriptedShellContext<> shell;
};

} // namespace sorami::test
