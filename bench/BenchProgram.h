#pragma once
// The whole program as the benchmarks that drive its windows run it: a
// private home that is also its runtime folder, offscreen, the program's own
// services, every box answered yes/OK without a window; and the user's
// ledger, made once by sorami-genledger and kept for later runs.

#include "bench/BenchUtil.h"
#include "app/MainFrame.h"
#include "app/MessageBoxService.h"
#include "app/SoramiApp.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// Answers every box with yes/OK, without a window.
class BenchQuietBoxes : public sorami::IMessageBoxService {
public:
    int Show(const QString&, const QString&, unsigned type) override
    {
        return (type & 0xF) == sorami::MB_YESNO ? sorami::IDYES : sorami::IDOK;
    }
};

// Made first in main(); holds the home and the application for the run.
class BenchProgram {
public:
    BenchProgram(int& argc, char** argv) : m_app((EnterHome(m_home), argc), argv)
    {
        QApplication::setApplicationName(u"Sorami2"_s);
        sorami::app::InstallAppServices();
        sorami::SetMessageBoxService(&m_quiet);
        benchmark::Initialize(&argc, argv);
    }
    const QTemporaryDir& home() const { return m_home; }

private:
    static void EnterHome(const QTemporaryDir& home)
    {
        UsePrivateHome(home);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    }
    QTemporaryDir m_home{QDir::tempPath() + u"/sorami-bench-XXXXXX"_s};
    QApplication m_app;
    BenchQuietBoxes m_quiet;
};

// The ledger of user as the login finds it (<data folder>/UserDb_6/<user>.db),
// copied from kept, which sorami-genledger makes first when it is missing
// (seed 1, the password given). False when there is no ledger.
inline bool PlaceBenchLedger(const QString& kept, const QString& user, const QString& transactions,
                             const QString& password)
{
    if (!QFile::exists(kept)) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationDirPath() + u"/sorami-genledger"_s,
                {u"--out"_s, kept, u"--transactions"_s, transactions, u"--seed"_s, u"1"_s, u"--password"_s, password});
        if (!p.waitForFinished(3600000) || p.exitCode() != 0)
            return false;
    }
    const QString target = SMDao::GetUserDbPath(user, true);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (!QFile::copy(kept, target))
        return false;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// The first column of the first row of sql, as text.
inline QString BenchScalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    QString v;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return v;
}

// Ends the program's run as closing its main window does.
inline void BenchLogOut()
{
    if (sorami::app::CMainFrame* f = sorami::app::TheApp().mainFrame())
        f->close();
    sorami::app::TheApp().ExitInstance();
    sorami::app::ReleaseSingleInstance();
    QApplication::processEvents();
}
