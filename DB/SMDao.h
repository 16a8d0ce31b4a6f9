#pragma once
// The ledger file layer: the one open connection of the process (SMDao,
// reached through GetDB()) and the small functions every data-access class
// uses on it.
//
// Writing (a failure is reported and shown by the layer; callers test the bool):
//
//     if (!ExecDML(u"update t_account set a_name=? where a_key=?"_s, {name, key}))
//         return false;
//     int newKey = 0;
//     if (!ExecDML(u"insert into t_memo (tdate, title) values (?, ?)"_s, {date, title}, newKey))
//         return false;           // also when the new key does not fit an int
//
// Several statements, all or nothing (guards nest; no box is shown while a
// transaction is open: boxes raised inside wait until the outermost guard ends):
//
//     try {
//         DbTransaction tx;
//         GetDB()->Connection().execDML(sql1, {a});
//         GetDB()->Connection().execDML(sql2, {b});
//         tx.commit();
//     } catch (const SqlException& e) {
//         // tx has rolled back when we get here
//         ReportDbWriteError(u".\\DB\\AccountDao"_s, __LINE__, "AccountDao::Reorder", sql2, e);
//         return false;
//     }
//
// Reading (the caller catches and takes the database error path):
//
//     try {
//         SqlQuery q = ExecQuery(u"select a_key, a_name from t_account where a_kind=?"_s, {kind});
//         while (!q.eof()) { ...; q.nextRow(); }
//     } catch (const SqlException& e) {
//         ReportDbQueryError(u".\\DB\\AccountDao"_s, __LINE__, sql, e);   // report + "DB처리중 에러발생!" box
//         return false;
//     }
//
// Quiet lookups: QueryFirstRow (failures swallowed), QueryScalarText (optional
// "Select Error: " box). Every SQL text that is reported or shown has its
// password hashes and mobile keys blanked out (BlankSecrets).

#include "DB/LedgerLock.h"
#include "DB/SqlWrapper.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The logged-in user's id (the ledger file's name without ".db"); empty until
// the first login. Every database error report begins with it.
extern QString g_CurrentUserId;

class SMDao {
public:
    SMDao();
    ~SMDao();
    SMDao(const SMDao&) = delete;
    SMDao& operator=(const SMDao&) = delete;

    SqlDB& Connection() { return *m_db; }
    bool IsOpen() const { return m_db->isOpen(); }

    // One statement; on failure: error report, developer box, false (the
    // statement has not taken effect).
    bool DbExecute(const QString& sql);
    bool DbExecute(const QString& sql, const SqlParams& params);
    bool DbExecute(const QString& sql, const SqlParams& params, qint64& rowId);

    // Closes the connection; a failure is reported, never shown.
    void Close();

    // "\n\n<path>\n파일이 존재하지 않습니다..." when the ledger file has vanished, else "".
    QString GetMissingFileHint() const;

    const QString& GetLastError() const { return m_lastError; }
    void SetLastError(const QString& e) { m_lastError = e; }
    const QString& GetPath() const { return m_path; }
    void SetPath(const QString& path) { m_path = path; }

    // Brings the open file to schema version 6 in one transaction (see
    // DB/Schema.h). False: the file is unchanged and the caller must not go on
    // with it (the box has been shown).
    bool UpgradeDb();

    // Opening, creating and password checks of a user's file; defined with
    // the user-file code.
    bool _Open(const QString& path);
    // buildPath: where the file is made instead of <id>.db (a migration builds
    // under a name the user list ignores and renames it when it is complete).
    bool CreateUserDb(const QString& userId, const QString& passwordForm, bool migrating,
                      const QString& buildPath = QString());
    bool OpenUserDb(const QString& userId, const QString& legacyForm, const QString& currentForm);
    // Whether the last OpenUserDb failed on the password alone (every other
    // failure has already told the user why).
    bool LastOpenRefusedPassword() const { return m_refusedPassword; }
    bool CheckPassword(const QString& legacyForm, const QString& currentForm);
    bool ChangePassword(const QString& userId, const QString& legacyForm, const QString& currentForm,
                        const QString& newForm);

    // Where the files are (data folder layout): defined in DB/UserFiles.cpp.
    static QString GetUserDbFolder(bool currentGeneration);
    static QString GetUserDbPath(const QString& userId, bool currentGeneration);
    static QString GetDefaultBackupFolder();
    static QString GetBackupFolder();

    // Shows a box now, or, while a transaction is open on the connection,
    // once the outermost transaction has ended.
    void ShowBox(const QString& text, const QString& caption, unsigned type);

    // The ledger lock of path (see DB/LedgerLock.h): true when this process
    // may open it; false when another process has it open or its lock file
    // cannot be used (the user has been told). Released by Close().
    bool LockLedger(const QString& path);

private:
    void FlushBoxes();
    struct PendingBox {
        QString text;
        QString caption;
        unsigned type;
    };
    std::unique_ptr<SqlDB> m_db;
    LedgerLock m_lock;
    QString m_lastError;
    QString m_path;
    bool m_refusedPassword = false;
    QList<PendingBox> m_pending;
};

// The one instance, created on first use.
SMDao* GetDB();

// The message of a ledger that another copy of the program holds (no
// lockProblem), or whose lock file cannot be used (lockProblem says why,
// see LedgerLock::Problem).
QString LedgerInUseMessage(const QString& path, const QString& lockProblem = QString());

// Guard on GetDB()'s connection (see SqlTransaction). Throws SqlException
// when no file is open.
class DbTransaction : public SqlTransaction {
public:
    DbTransaction() : SqlTransaction(GetDB()->Connection()) {}
};

// --- writes ---------------------------------------------------------------
// rowId: the new row's key (pass {} for no parameters: there is deliberately no
// (sql, rowId) form, so that ExecDML(sql, {key}) always binds key); an insert whose key does not fit an int is taken
// back and reported (false, rowId 0).
bool ExecDML(const QString& sql);
bool ExecDML(const QString& sql, const SqlParams& params);
bool ExecDML(const QString& sql, const SqlParams& params, int& rowId);
bool ExecDML(const QString& sql, const SqlParams& params, qint64& rowId);

// --- reads ----------------------------------------------------------------
// Throws SqlException; the caller takes the database error path.
SqlQuery ExecQuery(const QString& sql);
SqlQuery ExecQuery(const QString& sql, const SqlParams& params);

// First row's first min(columns, maxCount) columns as texts (NULL gives "").
// No row or a failure: false, out untouched; nothing reported or shown.
bool QueryFirstRow(const QString& sql, QString* out, int maxCount);
bool QueryFirstRow(const QString& sql, const SqlParams& params, QString* out, int maxCount);
// First column of the first row ("" for NULL). No row: false. A failure:
// false, and with showError the box "Select Error: " + SQL.
bool QueryScalarText(const QString& sql, QString& out, bool showError);
bool QueryScalarText(const QString& sql, const SqlParams& params, QString& out, bool showError);

// --- error paths ----------------------------------------------------------
// source: the data-access class's path as reports name it, e.g. ".\DB\AccountDao".

// The database error path of reads: error report, then the information box
// "DB처리중 에러발생!\n\n<sql>\n\n<message><hint>".
void ReportDbQueryError(const QString& source, int line, const QString& sql, const SqlException& e);
// The path of failed writes: error report, then the developer box with
// detail "\n\n<sql>\n\n<message><hint>" (the plain disk-full box instead
// when the disk is full).
void ReportDbWriteError(const QString& source, int line, const char* func, const QString& sql,
                        const SqlException& e);
// Whether a failure is the disk (or the user's share of it) being full:
// SQLITE_FULL, or an I/O error whose system error is ENOSPC, EDQUOT or EFBIG.
bool IsDiskFull(const SqlException& e);
// For a disk-full failure: shows the plain box "디스크 공간이 부족하여 저장하지
// 못했습니다. ..." (once the outermost transaction has ended) and returns
// true; anything else: false, nothing shown.
bool ShowDiskFullBoxIfFull(const SqlException& e);
// One error report to the logging URL, msg "[<user>, DB]:"; text is blanked.
void SendDbErrorReport(const QString& source, int line, const QString& text);
// The developer box: caption "개발팀 확인", system-modal, error icon.
void ShowDeveloperBox(const QString& source, int line, const char* func, const QString& detail,
                      const QString& expr = u"!\"SQLException !\""_s);

// Copy of a text with password hashes and mobile keys blanked out: in a text
// that names t_version, t_users or googlekey every quoted literal that is not
// a plain number becomes '***'; anywhere, a quoted run of 32 or more hex
// digits does.
QString BlankSecrets(const QString& text);
