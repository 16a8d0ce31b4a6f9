/*
 * Runs SQL on the process's one ledger connection and turns a failed write into a stored last
 * error, a logged report, a box and a false result. The ExecDML and query functions go through the
 * single SMDao that GetDB() returns, and the write paths end in ReportDbWriteError. Boxes take one
 * route, ShowBox: while a transaction is open they wait in m_pending, and the handler set in the
 * constructor drains that list when a transaction ends. Report and SQL texts pass through
 * BlankSecrets before they are sent or shown. The ledger lock taken by LockLedger is held until
 * Close has closed the connection.
 */
#include "DB/SMDao.h"

#include "DB/DataChange.h"
#include "core/AppServices.h"
#include "core/SafeSave.h"
#include "qpx/Config.h"
#include "qpx/Log.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <climits>
#include <optional>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

QString g_CurrentUserId;

namespace {

const QString kSMDaoSource = u".\\DB\\SMDao"_s;
const QString kAppCaption = u"소라미2"_s;
const QString kDevCaption = u"개발팀 확인"_s;

// Error reports go to the product server's logging page.
QString LogUrl() { return qpx::ServerUrl(u"qpx/logging.php?proj=SM2"_s); }

} // namespace

// --- SMDao -----------------------------------------------------------------

SMDao::SMDao() : m_db(std::make_unique<SqlDB>())
{
    // Both handlers keep this object's address, which holds because SMDao can be neither copied
    // nor moved.
    m_db->setTransactionEndHandler([this] { FlushBoxes(); });
    // Changes collected inside guards are announced once the outermost one
    // has committed, and forgotten when it rolls back.
    m_db->setGuardEndHandler([this](int depth, bool committed) {
        DataChangeHub::Instance().guardEnded(depth, committed, m_db->inTransaction());
    });
}

SMDao::~SMDao() = default;

SMDao* GetDB()
{
    // Built on the first call; C++ guarantees one construction even if two threads arrive
    // together.
    static SMDao dao;
    return &dao;
}

void SMDao::ShowBox(const QString& text, const QString& caption, unsigned type)
{
    // Showing the box here would keep the transaction open for as long as the user leaves the box
    // standing.
    if (m_db->inTransaction()) {
        m_pending.append({text, caption, type});
        return;
    }
    // Boxes still waiting are older than this one, so they are shown first.
    FlushBoxes();
    sorami::ShowMessageBox(text, caption, type);
}

void SMDao::FlushBoxes()
{
    if (m_db->inTransaction())
        return;
    while (!m_pending.isEmpty()) {
        // Taken off the list before it is shown: if showing it leads back into this method, the
        // same box does not appear twice.
        const PendingBox box = m_pending.takeFirst();
        sorami::ShowMessageBox(box.text, box.caption, box.type);
    }
}

bool SMDao::DbExecute(const QString& sql)
{
    qint64 id = 0;
    return DbExecute(sql, SqlParams(), id);
}

bool SMDao::DbExecute(const QString& sql, const SqlParams& params)
{
    qint64 id = 0;
    return DbExecute(sql, params, id);
}

// rowId is written only after the statement has succeeded. On failure it keeps the caller's value,
// so the ExecDML overloads pass a local id and zero their own result first.
bool SMDao::DbExecute(const QString& sql, const SqlParams& params, qint64& rowId)
{
    try {
        m_db->execDML(sql, params);
        rowId = m_db->lastRowId();
        return true;
    } catch (const SqlException& e) {
        m_lastError = e.errorMessage();
        ReportDbWriteError(kSMDaoSource, __LINE__, "SMDao::DbExecute", sql, e);
        return false;
    }
}

void SMDao::Close()
{
    try {
        m_db->close();
    } catch (const SqlException& e) {
        SendDbErrorReport(kSMDaoSource, __LINE__,
                          u"%1%2"_s.arg(e.errorMessage(), GetMissingFileHint()));
    }
    // The lock goes only once the connection is really closed. After a failed close the file is
    // still in use here, and another process must not get it.
    if (!m_db->isOpen()) {
        m_lock.Release();
        FlushBoxes();
    }
}

// Success also covers a place where no lock file can be made. The two refusals set different last
// errors but share one box, whose wording depends only on whether Problem() is empty.
bool SMDao::LockLedger(const QString& path)
{
    switch (m_lock.Acquire(path)) {
    case LedgerLock::Result::Locked:
    case LedgerLock::Result::Unavailable: // no lock file can be made here: nothing can be written either
        return true;
    case LedgerLock::Result::Busy:
        m_lastError = u"%1 is open in another process"_s.arg(path);
        break;
    case LedgerLock::Result::Unusable:
        m_lastError = u"%1: the lock file cannot be used (%2)"_s.arg(path, m_lock.Problem());
        break;
    }
    ShowBox(LedgerInUseMessage(path, m_lock.Problem()), kAppCaption, sorami::MB_OK | sorami::MB_ICONWARNING);
    return false;
}

QString LedgerInUseMessage(const QString& path, const QString& lockProblem)
{
    if (lockProblem.isEmpty())
        return u"%1\n\n이 가계부 파일은 다른 소라미에서 이미 열려 있습니다.\n"
                              "그 소라미를 닫은 뒤 다시 열어 주세요."_s
            .arg(path);
    return u"%1\n\n이 가계부 파일이 다른 소라미에서 열려 있는지 확인할 수 없어 열지 않았습니다.\n\n"
                          "잠금 파일:\n%2\n(%3)\n\n"
                          "다른 소라미가 이 가계부를 쓰고 있지 않은지 확인한 뒤 잠금 파일을 지우고 다시 열어 주세요."_s
        .arg(path, LedgerLock::LockFilePath(path), lockProblem);
}

QString SMDao::GetMissingFileHint() const
{
    // With no path set there is nothing to look for. The hint starts with blank lines because
    // callers append it directly to an error message.
    if (m_path.isEmpty() || QFileInfo::exists(m_path))
        return QString();
    return u"\n\n%1\n파일이 존재하지 않습니다.\nUSB모드로 사용하는 경우 USB를 제거하지 마세요~"_s.arg(m_path);
}

// --- free functions ----------------------------------------------------------

bool ExecDML(const QString& sql) { return GetDB()->DbExecute(sql); }

bool ExecDML(const QString& sql, const SqlParams& params) { return GetDB()->DbExecute(sql, params); }

bool ExecDML(const QString& sql, const SqlParams& params, qint64& rowId)
{
    // Zeroed up front, so that a caller that ignores the result does not go on with an old key.
    rowId = 0;
    qint64 id = 0;
    if (!GetDB()->DbExecute(sql, params, id))
        return false;
    rowId = id;
    return true;
}

bool ExecDML(const QString& sql, const SqlParams& params, int& rowId)
{
    rowId = 0;
    SMDao* dao = GetDB();
    // The statement runs inside a savepoint so that a row whose key the
    // caller's int cannot hold is taken back instead of being kept under a
    // key nobody could address.
    std::optional<SqlTransaction> tx;
    // The guard is created in place so that an exception from its constructor is caught here,
    // while the guard itself outlives this block for the rollback or commit below.
    try {
        tx.emplace(dao->Connection());
    } catch (const SqlException& e) {
        dao->SetLastError(e.errorMessage());
        ReportDbWriteError(kSMDaoSource, __LINE__, "SMDao::DbExecute", sql, e);
        return false;
    }
    qint64 id = 0;
    if (!dao->DbExecute(sql, params, id)) {
        tx->rollback();
        return false;
    }
    // The key is tested as 64 bits before it is narrowed: 2147483648 is one above INT_MAX, so that
    // row is rolled back, whereas a plain cast would hand out a wrong key.
    if (id > INT_MAX || id < INT_MIN) {
        tx->rollback();
        const QString why =
            u"row id %1 does not fit a 32-bit key; the row was not stored"_s.arg(id);
        dao->SetLastError(why);
        SendDbErrorReport(kSMDaoSource, __LINE__, u"%1\n\n%2"_s.arg(sql, why));
        ShowDeveloperBox(kSMDaoSource, __LINE__, "SMDao::DbExecute", u"\n\n%1\n\n%2"_s.arg(sql, why));
        return false;
    }
    try {
        tx->commit();
    } catch (const SqlException& e) {
        dao->SetLastError(e.errorMessage());
        ReportDbWriteError(kSMDaoSource, __LINE__, "SMDao::DbExecute", sql, e);
        return false;
    }
    // Set only after the commit, so each failing path above leaves 0.
    rowId = int(id);
    return true;
}

SqlQuery ExecQuery(const QString& sql) { return GetDB()->Connection().execQuery(sql); }

SqlQuery ExecQuery(const QString& sql, const SqlParams& params)
{
    return GetDB()->Connection().execQuery(sql, params);
}

bool QueryFirstRow(const QString& sql, QString* out, int maxCount)
{
    return QueryFirstRow(sql, SqlParams(), out, maxCount);
}

bool QueryFirstRow(const QString& sql, const SqlParams& params, QString* out, int maxCount)
{
    try {
        SqlQuery q = GetDB()->Connection().execQuery(sql, params);
        if (q.eof())
            return false;
        // out needs room for this many texts, not for maxCount if the query has fewer columns:
        // with 3 columns and maxCount 5, out[3] and out[4] stay as they were.
        const int n = std::min(q.numFields(), maxCount);
        for (int i = 0; i < n; ++i)
            out[i] = q.getStringField(i, u""_s);
        return true;
    } catch (const SqlException&) {
        return false;
    }
}

bool QueryScalarText(const QString& sql, QString& out, bool showError)
{
    return QueryScalarText(sql, SqlParams(), out, showError);
}

bool QueryScalarText(const QString& sql, const SqlParams& params, QString& out, bool showError)
{
    try {
        SqlQuery q = GetDB()->Connection().execQuery(sql, params);
        if (q.eof() || q.numFields() < 1)
            return false;
        out = q.getStringField(0, u""_s);
        return true;
    } catch (const SqlException&) {
        if (showError)
            GetDB()->ShowBox(BlankSecrets(u"Select Error: "_s + sql), kAppCaption, sorami::MB_OK);
        return false;
    }
}

// --- error paths -------------------------------------------------------------

void SendDbErrorReport(const QString& source, int line, const QString& text)
{
    // Blanking happens here, so callers pass the raw SQL and message.
    qpx::SendLog(LogUrl(), u"Sorami.exe"_s, qpx::g_AppVersion, source, line, qpx::g_EnvironmentText,
                 u"[%1, %2]:"_s.arg(g_CurrentUserId, u"DB"_s), BlankSecrets(text));
}

// Only detail is blanked; the other arguments are shown as given, so SQL text belongs in detail.
void ShowDeveloperBox(const QString& source, int line, const char* func, const QString& detail, const QString& expr)
{
    const QString text = u"File:%1\nLine:%2\nFunc:%3<%4>\nExpr:%5\n\n"_s
                             .arg(source, QString::number(line), QString::fromUtf8(func),
                                  QString::number(long(::gettid())), expr) +
                         BlankSecrets(detail);
    GetDB()->ShowBox(text, kDevCaption, sorami::MB_SYSTEMMODAL | sorami::MB_ICONERROR);
}

void ReportDbQueryError(const QString& source, int line, const QString& sql, const SqlException& e)
{
    const QString hint = GetDB()->GetMissingFileHint();
    // One arg call fills all places in a single pass. With chained calls, a %2 inside the SQL, as
    // in a like pattern, would be taken for a place to fill.
    SendDbErrorReport(source, line, u"%1\n\n%2%3"_s.arg(sql, e.errorMessage(), hint));
    GetDB()->ShowBox(BlankSecrets(u"DB처리중 에러발생!\n\n%1\n\n%2%3"_s.arg(sql, e.errorMessage(), hint)),
                     kAppCaption, sorami::MB_ICONINFORMATION);
}

bool IsDiskFull(const SqlException& e)
{
    // The low byte is SQLite's primary code. An extended one such as SQLITE_IOERR_WRITE, 778 = 3 *
    // 256 + 10, comes down to 10, SQLITE_IOERR.
    const int code = e.errorCode() & 0xff;
    if (code == SQLITE_FULL)
        return true;
    if (code != SQLITE_IOERR)
        return false;
    if (sorami::IsDiskFullError(int(e.lastError())))
        return true;
    // The exception's own system error is tried first, since the connection's value may belong to
    // a later call. The handle is tested for null before it is asked.
    sqlite3* db = GetDB()->Connection().handle();
    return db && sorami::IsDiskFullError(sqlite3_system_errno(db));
}

bool ShowDiskFullBoxIfFull(const SqlException& e)
{
    if (!IsDiskFull(e))
        return false;
    GetDB()->ShowBox(sorami::DiskFullMessage(), kAppCaption, sorami::MB_OK | sorami::MB_ICONWARNING);
    return true;
}

void ReportDbWriteError(const QString& source, int line, const char* func, const QString& sql, const SqlException& e)
{
    const QString hint = GetDB()->GetMissingFileHint();
    // The report is sent for a full disk too; only the box differs.
    SendDbErrorReport(source, line, u"%1\n\n%2%3"_s.arg(sql, e.errorMessage(), hint));
    // A full disk is the user's to mend, not the developers': say it plainly.
    if (ShowDiskFullBoxIfFull(e))
        return;
    ShowDeveloperBox(source, line, func, u"\n\n%1\n\n%2%3"_s.arg(sql, e.errorMessage(), hint));
}

QString BlankSecrets(const QString& text)
{
    // A doubled quote belongs to the literal, so 'it''s' is matched as one piece.
    static const QRegularExpression literal(u"'(?:[^']|'')*'"_s);
    static const QRegularExpression sensitive(u"t_version|t_users|googlekey"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(u"^'[-+]?[0-9]+(\\.[0-9]+)?'$"_s);
    static const QRegularExpression longHex(u"^'[0-9A-Fa-f]{32,}'$"_s);
    const bool secretTable = sensitive.match(text).hasMatch();
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    auto it = literal.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(pos, m.capturedStart() - pos);
        const QString lit = m.captured();
        // A long hex run is blanked whatever the table, even if it is all decimal digits.
        // Otherwise the whole text decides: in "update t_users set x='abc', y='12'" the first
        // literal becomes '***' and '12' stays, while the same literals in a text without a listed
        // name both stay.
        const bool blank = longHex.match(lit).hasMatch() || (secretTable && !number.match(lit).hasMatch());
        out += blank ? u"'***'"_s : lit;
        pos = m.capturedEnd();
    }
    // What follows the last literal, or the whole text when there was none.
    out += QStringView(text).mid(pos);
    return out;
}
